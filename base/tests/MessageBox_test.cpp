/*
 * A capture object stands in for the real message box while it lives: it records each call's text,
 * caption and flags and returns a button code. Captures nest, and the innermost living one gets
 * the calls.
 */
#include <gtest/gtest.h>

#include "MessageBox.h"
#include "testing/framework/MessageBoxCapture.h"

namespace {

using tolq::testing::MessageBoxCapture;

TEST(MessageBoxSeam, CaptureRecordsBoxesAndAnswersFromScript) {
  MessageBoxCapture capture(IDOK);
  capture.Script({IDNO, IDYES});
  EXPECT_EQ(tolq::ShowMessageBox(nullptr, "Datei speichern?", "Warnung", MB_YESNO), IDNO);
  EXPECT_EQ(tolq::ShowMessageBox(nullptr, "Noch einmal?", "Warnung", MB_YESNO), IDYES);
  // The two scripted answers are used up, so this box gets the constructor's IDOK.
  EXPECT_EQ(tolq::ShowMessageBox(nullptr, "Fertig", "Information", MB_OK), IDOK);
  ASSERT_EQ(capture.Boxes().size(), 3u);
  EXPECT_EQ(capture.Boxes()[0].text, "Datei speichern?");
  EXPECT_EQ(capture.Boxes()[2].caption, "Information");
  EXPECT_EQ(capture.Boxes()[1].flags, UINT(MB_YESNO));
}

TEST(MessageBoxSeam, InnerCaptureTakesOverAndGivesBack) {
  MessageBoxCapture outer(IDOK);
  {
    MessageBoxCapture inner(IDCANCEL);
    EXPECT_EQ(tolq::ShowMessageBox(nullptr, "innen", "Fehler", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(inner.Boxes().size(), 1u);
  }
  // The inner box never reached outer, whose count is therefore 1.
  EXPECT_EQ(tolq::ShowMessageBox(nullptr, "außen", "Fehler", MB_OKCANCEL), IDOK);
  EXPECT_EQ(outer.Boxes().size(), 1u);
}

}  // namespace
