/*
 * Checks the German texts for database error codes and the ways they reach a user. A code is
 * turned into its text, and the message box joins that text with a detail. The texts a driver
 * reports are joined by lines, and the texts of an error record are cut by length. The boxes are
 * captured rather than shown, so caption, flags and text can be compared.
 */
#include <gtest/gtest.h>

#include <string>

#include "DBError.h"
#include "testing/framework/MessageBoxCapture.h"

namespace {

using namespace tolq::db;
using tolq::testing::MessageBoxCapture;

// The last three codes have no text and must give an empty string, on which the box relies to fall
// back to the detail.
TEST(DBError, EveryCodeHasItsGermanText) {
  struct Case {
    int32_t code;
    const char* text;
  } cases[] = {
      {DBE_OUT_OF_MEMORY, "Kein freier Speicherplatz verfügbar."},
      {DBE_DATA_LAYER, "Ein Fehler in der Datenbankschicht ist aufgetreten.\nFehlertext:\n"},
      {DBE_NO_TABLE, "Es ist keine Tabelle ausgewählt"},
      {DBE_NO_COMMAND, "Es wurde kein Kommando angegeben"},
      {DBE_TOO_FEW_FILTERS, "Nicht genügend Filterausdrücke angegeben"},
      {DBE_FILTER_TYPE_MISMATCH, "Datentypen von eingegebenen Konstanten passen nicht."},
      {DBE_FILTER_NUMBER, "Fehler beim Verarbeiten einer Zahl"},
      {DBE_FILTER_STRING, "Fehler beim Verarbeiten eines Strings"},
      {DBE_FILTER_DATE, "Fehler beim Verarbeiten einer Datumsangabe"},
      {DBE_FILTER_EXPRESSION, "Der eingegebene Ausdruck kann nicht verarbeitet werden."},
      {0, ""},
      {99, ""},
      {50005, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetErrorText(c.code), c.text) << c.code;
  // The texts are in code page 1252: one byte for "ä".
  EXPECT_EQ(GetErrorText(DBE_NO_TABLE).size(), 31u);
}

// The text of DBE_DATA_LAYER already ends in a line break and the box adds its own, hence the
// empty line before the detail. A code without text shows the detail alone, with no break in
// front; with neither, a general sentence appears. A null detail counts as an empty one.
TEST(DBError, BoxShowsTheCodesTextALineBreakAndTheDetail) {
  struct Case {
    int32_t code;
    const char* detail;
    const char* shown;
  } cases[] = {
      {DBE_NO_TABLE, "", "Es ist keine Tabelle ausgewählt"},
      {DBE_NO_TABLE, nullptr, "Es ist keine Tabelle ausgewählt"},
      {DBE_DATA_LAYER, "[SQLite]no such table: fehlt (1)",
       "Ein Fehler in der Datenbankschicht ist aufgetreten.\nFehlertext:\n\n[SQLite]no such table: fehlt (1)"},
      {4711, "nur das Detail", "nur das Detail"},
      {4711, "", "Beim Zugriff auf die Datenbank ist ein Fehler aufgetreten."},
  };
  MessageBoxCapture capture;
  for (const Case& c : cases)
    ShowDatabaseError(c.code, c.detail);
  // Must stop the test on a mismatch, since the loop below indexes the boxes by case.
  ASSERT_EQ(capture.Boxes().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(capture.Boxes()[i].text, cases[i].shown);
    EXPECT_EQ(capture.Boxes()[i].caption, "Fehler");
    EXPECT_EQ(capture.Boxes()[i].flags, UINT(MB_OK | MB_ICONINFORMATION));
  }
}

TEST(DBError, DescriptionJoinsTheDriversTextsByLines) {
  // The break stands between texts and not after the last one, so an error without texts gives an
  // empty string.
  DataError error("42P01", 7, {"ERROR: relation \"fehlt\" does not exist;", "Error while executing the query"});
  EXPECT_EQ(GetErrorDescription(error), "ERROR: relation \"fehlt\" does not exist;\nError while executing the query");
  EXPECT_EQ(GetErrorDescription(DataError("HY000", 0, {})), "");
}

TEST(DBError, RecordTextEndsAtItsLengthOrItsZero) {
  // The zero at index 7 hides "Rest". Length 40 runs past the 13 bytes of the array, so reading
  // must end at that zero; length 3 ends earlier and gives "Tab". A negative length or a null
  // pointer gives an empty string.
  char text[] = "Tabelle\0Rest";
  struct Case {
    tolq::StringValue value;
    const char* expected;
  } cases[] = {
      {{7, text}, "Tabelle"},  {{3, text}, "Tab"},     {{40, text}, "Tabelle"},
      {{-1, text}, ""},        {{5, nullptr}, ""},     {{0, text}, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RecordText(c.value), c.expected) << c.value.length;
  DBErrorRecord record{DBE_NO_TABLE, {5, text}, {0, nullptr}};
  EXPECT_EQ(RecordText(record.source), "Tabel");
  EXPECT_EQ(RecordText(record.text), "");
}

}  // namespace
