// Names a description takes from its file and gives its frame and its export.
#include <gtest/gtest.h>

#include "DocumentNames.h"
#include "MemorySettings.h"

namespace {

using namespace tolq::designer;

TEST(DocumentNames, TitlesAndNamesFromPaths) {
  MemorySettings settings;
  CDllDesc doc(&settings);
  ASSERT_TRUE(doc.Init("NONAME", "NONAME_SRC"));
  // Without a document the title is the bare program name; with one, a dash and the document's
  // file follow. As long as no path has been taken, that file is the name plus .mdd.
  EXPECT_EQ(DesignerTitle("Modan Designer", nullptr), "Modan Designer");
  EXPECT_EQ(DesignerTitle("Modan Designer", &doc), "Modan Designer - NONAME.mdd");

  // Zeroed so that the marks read below come from TakeNameFromPath and not from Init.
  doc.state = 0;
  doc.regenFlags = 0;
  TakeNameFromPath(doc, "C:\\p\\Lib.mdd");
  EXPECT_EQ(doc.name, "Lib");
  EXPECT_EQ(doc.defaultDir, "C:\\p\\Lib_SRC");
  EXPECT_EQ(doc.regenFlags, kRegenLibrary);
  EXPECT_EQ(doc.state, kDocChanged) << "a new name is a change";
  EXPECT_EQ(DesignerTitle("Modan Designer", &doc), "Modan Designer - C:\\p\\Lib.mdd");

  // Cleared again, or the marks of the first call would hide whether the second one set any.
  doc.state = 0;
  doc.regenFlags = 0;
  TakeNameFromPath(doc, "C:\\p\\Lib.mdd");
  EXPECT_EQ(doc.state, 0u) << "the same path changes nothing";
  EXPECT_EQ(doc.regenFlags, 0u);
}

TEST(DocumentNames, UsablePaths) {
  // Blanks, digits, underscores and a server share pass; the umlaut byte, the hyphen and the
  // forward slash each get a path refused.
  const struct {
    const char* path;
    bool usable;
  } cases[] = {
      {"C:\\Projekte\\Lib_1.mdd", true}, {"C:\\mit Blank\\Lib.mdd", true}, {"C:\\\xc4.mdd", false},
      {"C:\\a-b.mdd", false},            {"\\\\server\\x.mdd", true},      {"C:/x.mdd", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsUsableDocumentPath(c.path), c.usable) << c.path;
}

TEST(DocumentNames, ExportOfTwoClassesHasFiveLines) {
  MemorySettings settings;
  CDllDesc doc(&settings);
  ASSERT_TRUE(doc.Init("Lib", "C:\\Lib_SRC"));
  doc.dllData.comment = "Bemerkung ";
  CElemDesc* a = doc.NewClass(doc.FindClass(kClassElemObject), 1);
  a->className = "CZaehler";
  a->componentName = "Zähler";
  CElemDesc* b = doc.NewClass(a, 2);
  b->className = "CZaehler2";
  b->baseId = 99;  // a base not found leaves its column empty
  // One line for the comment and name, a blank one, the heading and two classes. CElemObject,
  // though found in the document, shows up as a base but gets no line.
  EXPECT_EQ(ExportNamesText(doc),
            "Bemerkung Lib\r\n\r\n"
            "Klassenname\tKomponentenname\tBasisklasse\r\n"
            "CZaehler\tZähler\tCElemObject\r\n"
            "CZaehler2\t\t\r\n");
}

}  // namespace
