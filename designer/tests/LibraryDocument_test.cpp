// The library description: what a new one holds, its folders, library, vendor and processor
// data, class chains and the import of data types.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "DesignerServices.h"
#include "DllDesc.h"
#include "DllDescFile.h"
#include "MemorySettings.h"
#include "testing/framework/TempFolder.h"

namespace {

using tolq::testing::TempFolder;

using namespace tolq::designer;

// The document is given a pointer to the settings, so they must outlive it. The second argument of
// Init becomes the default folder, returned for folders that are not set.
std::unique_ptr<CDllDesc> NewDocument(MemorySettings& settings) {
  auto doc = std::make_unique<CDllDesc>(&settings);
  EXPECT_TRUE(doc->Init("NONAME", "NONAME_SRC"));
  return doc;
}

TEST(LibraryDocument, ANewDocumentHoldsTheStandardRecords) {
  MemorySettings settings;
  auto doc = NewDocument(settings);
  EXPECT_EQ(doc->types.Count(), 27);
  EXPECT_EQ(doc->classes.Count(), 5);
  // The five standard classes have the ids -1 to -5, so the first class of a user gets 1. User
  // types start at 257, however few standard types there are.
  EXPECT_EQ(doc->NextClassId(), 1);
  EXPECT_EQ(doc->NextTypeId(), 257);
  EXPECT_EQ(doc->GetStepCount(), 35);
  EXPECT_EQ(doc->dllData.compiler, 1) << "no stored compiler";
  EXPECT_EQ(doc->dllData.options, 0x50u);
  EXPECT_EQ(doc->state, kDocNew);
  EXPECT_EQ(doc->regenFlags, 0x12u);
  EXPECT_EQ(doc->applicationKey, "Tolqide");

  EXPECT_EQ(doc->FindType(20)->storedId, 3) << "unsigned int goes to the engine as Integer";
  EXPECT_EQ(doc->FindType(1)->formatFlags, 0x37u) << "Bool outside the internal mode";

  // Each derived standard class carries its bases' references, with the pin names.
  const struct {
    // Class -2 has three references, and the classes -3 to -5 have two more each, which makes
    // five.
    std::int32_t id;
    int refs;
  } classes[] = {{-1, 0}, {-2, 3}, {-3, 5}, {-4, 5}, {-5, 5}};
  for (const auto& c : classes) {
    const CElemDesc* cls = doc->FindClass(c.id);
    ASSERT_NE(cls, nullptr) << c.id;
    EXPECT_EQ(cls->funcRefs.Count(), c.refs) << c.id;
    EXPECT_EQ(cls->flags, 0x0du) << c.id;
  }
  // FindFuncRef takes the function id and then the id of the class that function belongs to. Class
  // -5 is asked here for functions of its bases -2 and -3.
  const CFuncRef* reset = doc->FindClass(-5)->FindFuncRef(-1, -2);
  ASSERT_NE(reset, nullptr);
  EXPECT_EQ(reset->inputName, "OnReset");
  EXPECT_EQ(doc->FindClass(-5)->FindFuncRef(-5, -3)->outputName, "OUT_GUIMessage");
  EXPECT_TRUE(doc->IsElementClass(*doc->FindClass(-3)));
  EXPECT_FALSE(doc->IsElementClass(*doc->FindClass(-4)));

  // Set after the first document was made, because a new document takes its defaults from the
  // settings when it is created.
  settings.SetNumber("", "InternalUse", 2);
  settings.SetNumber("Build", "Compiler", 5);
  auto internal = NewDocument(settings);
  // The internal mode adds the bit 0x08: 0x37 becomes 0x3f.
  EXPECT_EQ(internal->FindType(1)->formatFlags, 0x3fu) << "Bool in the internal mode";
  EXPECT_EQ(internal->dllData.compiler, 5);
}

TEST(LibraryDocument, RelativePaths) {
  MemorySettings settings;
  auto doc = NewDocument(settings);
  // Written straight into the table, since SetFolder would also try to carry files over from the
  // previous folder.
  doc->folders[static_cast<int>(CDllDesc::Folder::kProject)] = "C:\\Proj\\F";
  // With 0x40 set, a path inside the project folder is shortened, whatever its letter case, and
  // the folder itself becomes ".". "C:\Proj\Fother" begins with the same characters but is a
  // different folder, so it stays whole. With 0x10 alone nothing is shortened.
  const struct {
    std::uint32_t options;
    const char* path;
    const char* relative;
  } cases[] = {
      {0x40, "c:\\PROJ\\f", "."},
      {0x40, "C:\\Proj\\F\\sub\\x", "sub\\x"},
      {0x40, "C:\\Proj\\Fother", "C:\\Proj\\Fother"},
      {0x40, "D:\\x", "D:\\x"},
      {0x10, "C:\\Proj\\F\\sub\\x", "C:\\Proj\\F\\sub\\x"},
  };
  for (const auto& c : cases) {
    doc->dllData.options = c.options;
    EXPECT_EQ(doc->MakeRelativePath(c.path), c.relative) << c.path << " with options " << c.options;
  }
}

TEST(LibraryDocument, LibraryDataMarksByWhatChanged) {
  // Each case changes one field and names the marks expected on a user class and on the library. A
  // new compiler affects the sources and the library files, the instance option just the component
  // files, and a comment neither of them.
  const struct {
    const char* what;
    void (*change)(CDllData&);
    std::uint32_t userClassMarks;
    std::uint32_t regen;
  } cases[] = {
      {"compiler", [](CDllData& d) { d.compiler = 3; }, kClassSources, kRegenLibrary},
      {"one instance per library", [](CDllData& d) { d.options ^= kOptionOneInstancePerLibrary; },
       kClassComponentFile, 0},
      {"MFC dialogs", [](CDllData& d) { d.options ^= kOptionMfcDialogs; }, 0, kRegenLibrary},
      {"comment", [](CDllData& d) { d.comment = "Bemerkung"; }, 0, 0},
      {"relative paths", [](CDllData& d) { d.options ^= kOptionRelativePaths; }, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemorySettings settings;
    // Each case gets its own document, so marks set by one cannot satisfy the next.
    auto doc = NewDocument(settings);
    CElemDesc* cls = doc->NewClass(doc->FindClass(-2), 1);
    // A new document starts out marked, with regenFlags at 0x12 and state at kDocNew, so all marks
    // are cleared to show just those that SetDllData sets.
    doc->state = 0;
    doc->regenFlags = 0;
    cls->flags = 0;
    // The change is made on a copy, because SetDllData finds out what to mark by comparing the new
    // data with the document's own.
    CDllData data = doc->dllData;
    c.change(data);
    EXPECT_EQ(doc->SetDllData(data), 0);
    EXPECT_TRUE(doc->dllData.Equals(data));
    // The document counts as changed in all five cases, even where nothing has to be generated
    // again.
    EXPECT_EQ(doc->state, kDocChanged);
    EXPECT_EQ(cls->flags, c.userClassMarks);
    EXPECT_EQ(doc->regenFlags, c.regen);
    EXPECT_EQ(doc->FindClass(-2)->flags, 0x0du) << "standard classes keep their flags";
  }
}

TEST(LibraryDocument, ProcessorAndVendorData) {
  MemorySettings settings;
  settings.SetText("Vendor", "Name", "Brantwick");
  // A default that is too long is dropped as a whole and not cut, so the city below is empty.
  settings.SetText("Vendor", "City", std::string(150, 'x'));  // longer than a default may be
  auto doc = NewDocument(settings);
  EXPECT_EQ(doc->vendor.Text(VendorText::kName), "Brantwick");
  EXPECT_EQ(doc->vendor.Text(VendorText::kCity), "");

  for (const char* name : {"a", "b", "c"})
    doc->processors.Add(name, "68k");
  doc->processors.Add("a", "68k");
  EXPECT_EQ(doc->processors.Count(), 3) << "an entry equal to one there is not added";
  CProcessorList wanted;
  wanted.Add("d", "ppc");
  doc->state = 0;
  doc->regenFlags = 0;
  // The new list replaces the old one and is not merged with it: a, b and c go and d alone
  // remains.
  doc->SetProcessorList(wanted);
  ASSERT_EQ(doc->processors.Count(), 1);
  EXPECT_EQ(doc->processors.Item(0)->name, "d");
  EXPECT_EQ(doc->regenFlags, kRegenLibrary);
  EXPECT_EQ(doc->state, 0u) << "the processor list leaves the changed state alone";

  CElemDesc* cls = doc->NewClass(doc->FindClass(-2), 1);
  cls->flags = 0;
  CVendorData vendor = doc->vendor;
  EXPECT_EQ(doc->SetVendorData(vendor), 0);
  EXPECT_EQ(cls->flags, 0u) << "nothing changed";
  // The copy is edited, not the document's own vendor data, so SetVendorData has a difference to
  // find. The call before it passed equal data and left the class unmarked.
  vendor.texts[static_cast<int>(VendorText::kRemark)] = "neu";
  doc->SetVendorData(vendor);
  EXPECT_EQ(cls->flags, kClassComponentFile) << "every component file carries the vendor";

  vendor.StoreDefaults(&settings);
  std::string stored;
  EXPECT_TRUE(settings.ReadText("Vendor", "Name", 100, &stored));
  EXPECT_EQ(stored, "Brantwick");
  // The stamp is an array of text pointers, here made from the document's vendor data: entry 0 is
  // the name, entry 13 the remark just set, and the entries 9 and 11 hold the same text.
  const auto& stamp = doc->vendor.MakeStampRecord();
  EXPECT_STREQ(stamp[0], "Brantwick");
  EXPECT_STREQ(stamp[13], "neu");
  EXPECT_STREQ(stamp[9], stamp[11]);
}

TEST(LibraryDocument, ClassChains) {
  MemorySettings settings;
  auto doc = NewDocument(settings);
  // The tree has a on the standard class -3, b and d on a, and c on b.
  CElemDesc* a = doc->NewClass(doc->FindClass(-3), 1);
  CElemDesc* b = doc->NewClass(a, 2);
  CElemDesc* c = doc->NewClass(b, 3);
  CElemDesc* d = doc->NewClass(a, 4);
  std::vector<CElemDesc*> list;
  doc->CollectDerivedClasses(1, list);
  EXPECT_EQ(list, (std::vector<CElemDesc*>{b, c, d})) << "depth first";
  list.clear();
  // The chain of class 2 runs from the root through its bases to itself and on to its derived
  // classes. Class 4 is missing from it because it is a sibling that merely shares the base 1.
  ASSERT_TRUE(doc->CollectClassChain(2, list));
  std::vector<std::int32_t> ids;
  for (const CElemDesc* cls : list)
    ids.push_back(cls->id);
  EXPECT_EQ(ids, (std::vector<std::int32_t>{-1, -2, -3, 1, 2, 3}));
  // StandardBaseOf climbs from c over b and a until it meets a standard class.
  EXPECT_EQ(doc->StandardBaseOf(*c), -3);
  EXPECT_TRUE(doc->IsElementClass(*c));
  // User classes count 23 steps each on top of the fixed 35: 4 * 23 + 35 = 127.
  EXPECT_EQ(doc->GetStepCount(), 4 * 23 + 35);
  list.clear();
  // No class has the id 99, which is reported as false.
  EXPECT_FALSE(doc->CollectBaseClasses(99, list));
}

TEST(LibraryDocument, ImportedTypesGetNewIdsAndFreeNames) {
  MemorySettings settings;
  auto source = NewDocument(settings);
  CTypDesc* point = source->NewType(257);
  point->typeName = "Punkt";
  point->members.Append(new CTypMemberDesc(1, 3, "x", ""));
  CTypDesc* list = source->NewType(258);
  list->typeName = "Liste";
  // Liste refers to itself by its own id 258 and to Punkt by 257, so both kinds of reference have
  // to be renumbered on import.
  list->members.Append(new CTypMemberDesc(1, 258, "next", ""));
  list->members.Append(new CTypMemberDesc(2, 257, "p", ""));
  const std::vector<std::uint8_t> file = WriteDocumentImage(*source);

  auto doc = NewDocument(settings);
  // The target already has a type with the id 257 and the name "Punkt", so the imported Punkt
  // collides in both. It gets the id 258 and a prefixed name, while Liste moves from 258 to 259
  // and keeps its name.
  doc->NewType(257)->typeName = "Punkt";
  doc->state = 0;
  ASSERT_EQ(doc->ImportTypes(file), 0);
  const CTypDesc* imported = doc->FindType(258);
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(imported->typeName, "___impPunkt");
  const CTypDesc* second = doc->FindType(259);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->typeName, "Liste");
  const auto* next = static_cast<const CTypMemberDesc*>(second->members.First());
  // The old id of Liste equals the new id of Punkt, so each reference may be translated just once:
  // "next" goes from 258 to 259 and "p" from 257 to 258. Translating "p" a second time would make
  // it 259, which is Liste.
  EXPECT_EQ(next->typeOrValue, 259) << "its own id follows it";
  EXPECT_EQ(static_cast<const CTypMemberDesc*>(second->members.Next(next))->typeOrValue, 258)
      << "a member naming another imported type follows it, not the document's type of its old id";
  EXPECT_EQ(doc->state, kDocChanged);

  const std::vector<std::uint8_t> damaged = {1, 2, 3};
  EXPECT_EQ(doc->ImportTypes(damaged), -4);
  // The 27 standard types, the document's own Punkt and the two imported types.
  EXPECT_EQ(doc->types.Count(), 27 + 3) << "a failed import adds nothing";
}

TEST(LibraryDocument, FolderSettersCarryGeneratedFilesWithoutOverwriting) {
  TempFolder temp;
  const std::string old = temp.Path("alt"), fresh = temp.Path("neu\\tief");
  ASSERT_TRUE(CreateDirectoryA(old.c_str(), nullptr));
  MemorySettings settings;
  auto doc = NewDocument(settings);
  CElemDesc* cls = doc->NewClass(doc->FindClass(-2), 1);
  // The code file name makes Zaehler.cpp one of the generated files that SetFolder carries along,
  // besides the library's own User.cpp.
  cls->codeFileName = "Zaehler";
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before a folder is changed.
  std::ofstream(old + "\\User.cpp") << "alt";
  std::ofstream(old + "\\Zaehler.cpp") << "alt";

  // SetFolder returns the length of the folder it has stored.
  EXPECT_EQ(doc->SetFolder(CDllDesc::Folder::kSource, old), static_cast<int>(old.size()));
  doc->regenFlags = 0;
  // The new folder is made; a file there already stays as it is.
  ASSERT_TRUE(tolq::designer::CreateDirectoryPath(fresh));
  std::ofstream(fresh + "\\User.cpp") << "fremd";
  doc->SetFolder(CDllDesc::Folder::kSource, fresh);
  // User.cpp exists in both folders, so the one already in the new folder wins. Zaehler.cpp was
  // missing there and is carried over.
  EXPECT_EQ(temp.Read("neu\\tief\\User.cpp"), "fremd");
  EXPECT_EQ(temp.Read("neu\\tief\\Zaehler.cpp"), "alt");
  EXPECT_EQ(doc->GetFolder(CDllDesc::Folder::kSource), fresh);
  EXPECT_EQ(doc->GetFolder(CDllDesc::Folder::kHeader), "NONAME_SRC") << "empty: the default folder";
  EXPECT_EQ(doc->regenFlags, kRegenLibrary);
  doc->regenFlags = 0;
  doc->SetFolder(CDllDesc::Folder::kComponent, temp.Path("wvr"));
  EXPECT_EQ(doc->regenFlags, 0u) << "the component folder is no library file";
}

TEST(LibraryDocument, FolderSettersCarryNoFileNamedOutsideTheFolder) {
  TempFolder temp;
  const std::string old = temp.Path("alt\\unten"), fresh = temp.Path("neu\\unten");
  ASSERT_TRUE(tolq::designer::CreateDirectoryPath(old));
  std::ofstream(temp.Path("alt\\Geheim.wvr")) << "fremd";
  std::ofstream(temp.Path("alt\\Geheim.cpp")) << "fremd";
  MemorySettings settings;
  auto doc = NewDocument(settings);
  CElemDesc* cls = doc->NewClass(doc->FindClass(-2), 1);
  cls->codeFileName = "..\\Geheim";
  cls->componentFileName = "..\\Geheim";
  doc->SetFolder(CDllDesc::Folder::kComponent, old);
  doc->SetFolder(CDllDesc::Folder::kSource, old);

  doc->SetFolder(CDllDesc::Folder::kComponent, fresh);
  doc->SetFolder(CDllDesc::Folder::kSource, fresh);
  EXPECT_EQ(GetFileAttributesA(temp.Path("neu\\Geheim.wvr").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA(temp.Path("neu\\Geheim.cpp").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(LibraryDocument, Os9SettingsOfEveryProcessor) {
  MemorySettings settings;
  auto doc = NewDocument(settings);
  int lookups = 0;
  // The comma expression counts the call and then returns 0, which stands for a tool chain that
  // was found.
  auto lookup = [&](const ProcessorEntry&) { return ++lookups, 0; };
  EXPECT_EQ(doc->CheckOs9Settings(lookup), 0) << "no processor";
  EXPECT_EQ(lookups, 0);
  // The standard classes CElemObject and CElemObjectUI are element classes: every document
  // with a processor is checked.
  doc->processors.Add("PPC", "ppc");
  // The lookup succeeds, so the check goes on to the settings of the processor: -200 while
  // ICodeFileDir is missing, then -201 while LibDir is.
  EXPECT_EQ(doc->CheckOs9Settings(lookup), -200);
  settings.SetText("OS\\OS9\\ppc", "ICodeFileDir", "C:\\os9");
  EXPECT_EQ(doc->CheckOs9Settings(lookup), -201);
  settings.SetText("OS\\OS9\\ppc", "LibDir", "C:\\os9\\lib");
  EXPECT_EQ(doc->CheckOs9Settings(lookup), 0);
  // One lookup for each of the three checks made with a processor. Those that ended in -200 and
  // -201 count too, so the lookup comes before the folder settings.
  EXPECT_EQ(lookups, 3);
  // A failing lookup ends the check, and its own code is passed on unchanged.
  EXPECT_EQ(doc->CheckOs9Settings([](const ProcessorEntry&) { return -130; }), -130);
}

}  // namespace
