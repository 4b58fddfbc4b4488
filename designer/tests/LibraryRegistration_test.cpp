// The registration pass after a generation run: its order, a component file that is not
// written, what becomes of a class's file before its symbol is needed, and the registry and
// library calls of the running system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ComponentFiles.h"
#include "GeneratorFixtures.h"
#include "LibraryRegistration.h"
#include "testing/framework/RegistryKeyAside.h"
#include "testing/framework/TempFolder.h"
#include "standins/ServerStandIn.h"

namespace {

using namespace generator_fixtures;
using namespace tolq::designer::compile;

// Records the pass's calls in one list.
class PassLog : public ComponentFileWriter, public RegisteredLibraries {
 public:
  // The call is recorded before its result is chosen, so a file that fails still appears in the
  // list. `failing` is compared with the bare component file name, without folder or extension;
  // left empty, it matches no class that has a name.
  int WriteComponentFile(CDllDesc&, CElemDesc& cls, UpdateMode) override {
    calls.push_back("write " + cls.componentFileName);
    return cls.componentFileName == failing ? -3 : 0;
  }
  // A query leaves no entry in `calls`, so the expected lists hold actions only. The GUID is
  // ignored: whatever the document's GUID is, the answer is `registered`, and an empty string
  // stands for a library that is not registered.
  std::string PathOf(const GUID&) override { return registered; }
  // The attempt is recorded even when `loads` is false; that is why the case that is not loadable
  // still expects the unregister entry. One flag answers for both exports, so the log cannot have
  // the first call succeed and the second fail.
  bool CallExport(const std::string& path, const char* name) override {
    calls.push_back(std::string(name) + " " + path);
    return loads;
  }

  std::string registered = "C:\\Demo\\Demo.dll";
  bool loads = true;
  std::string failing;
  std::vector<std::string> calls;
};

TEST(LibraryRegistration, UnregisterWriteEveryComponentFileRegisterAgain) {
  DemoLibrary lib;
  lib.AddClass(kClassElemObject, "CErste");
  lib.AddClass(kClassElemObject, "CZweite");
  struct Case {
    const char* what;
    std::string registered;
    bool loads;
    std::string failing;
    int code;
    std::vector<std::string> calls;
  };
  // Whole call lists are compared, so a missing, extra or swapped call fails the case. With
  // `Erste` failing the pass stops before `Zweite`, yet the register call still follows; with a
  // library that cannot be loaded, the failed unregister call drops the register call but leaves
  // the writes and the code 0 as they were.
  const Case cases[] = {
      {"registered",
       "C:\\Demo\\Demo.dll",
       true,
       "",
       0,
       {"DllUnregisterServer C:\\Demo\\Demo.dll", "write Erste", "write Zweite", "DllRegisterServer C:\\Demo\\Demo.dll"}},
      {"a component file not written: registered again all the same",
       "C:\\Demo\\Demo.dll",
       true,
       "Erste",
       kComponentFileNotWritten,
       {"DllUnregisterServer C:\\Demo\\Demo.dll", "write Erste", "DllRegisterServer C:\\Demo\\Demo.dll"}},
      {"not registered", "", true, "", 0, {"write Erste", "write Zweite"}},
      {"registered but not loadable",
       "C:\\Demo\\Demo.dll",
       false,
       "",
       0,
       {"DllUnregisterServer C:\\Demo\\Demo.dll", "write Erste", "write Zweite"}},
  };
  for (const Case& c : cases) {
    PassLog log;
    log.registered = c.registered;
    log.loads = c.loads;
    log.failing = c.failing;
    // The one log is passed both as the writer and as the libraries; two separate objects would
    // lose the order between writes and export calls. The null question is no obstacle here
    // because Demo.dll counts as the project's own.
    EXPECT_EQ(RegisterGeneratedDll(lib.Doc(), UpdateMode::kFull, log, log, nullptr, nullptr), c.code) << c.what;
    EXPECT_EQ(log.calls, c.calls) << c.what;
  }
}

// Only the project's own library is unregistered and registered again without a question: one
// in the project or object folder (or below), or one named as the project's library. Any other
// the document's GUID names is named in a question, and left alone unless the user says yes.
TEST(LibraryRegistration, ALibraryThatIsNotTheProjectsOwnIsActedOnOnlyWhenTheUserSaysSo) {
  DemoLibrary lib;
  lib.AddClass(kClassElemObject, "CErste");
  lib.Doc().folders[static_cast<int>(CDllDesc::Folder::kProject)] = lib.Path("Projekt");
  lib.Doc().folders[static_cast<int>(CDllDesc::Folder::kObject)] = lib.Path("Objekte");
  struct Case {
    std::string registered;
    bool asked;
    bool answer;
    bool acted;
  };
  // Several rows would fool a plain text comparison: Projekt\..\Fremd.dll starts with the project
  // folder but resolves to its parent, ProjektAnders merely shares the folder's first letters, and
  // Demo.dll.bak starts with the library's name. PROJEKT and DEMO.DLL show that letter case makes
  // no difference.
  const Case cases[] = {
      {lib.Path("Projekt\\Release\\Zaehler.dll"), false, false, true},
      {lib.Path("Objekte\\Zaehler.dll"), false, false, true},
      {lib.Path("PROJEKT\\x.dll"), false, false, true},
      {"C:\\Woanders\\DEMO.DLL", false, false, true},
      {lib.Path("Projekt\\..\\Fremd.dll"), true, false, false},
      {lib.Path("ProjektAnders\\Fremd.dll"), true, false, false},
      {"C:\\windows\\system32\\shell32.dll", true, false, false},
      {"C:\\windows\\system32\\shell32.dll", true, true, true},
      {"Demo.dll.bak", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.registered + (c.answer ? " yes" : ""));
    PassLog log;
    log.registered = c.registered;
    std::vector<std::string> asked;
    const auto question = [&](const std::string& path) {
      asked.push_back(path);
      return c.answer;
    };
    EXPECT_EQ(RegisterGeneratedDll(lib.Doc(), UpdateMode::kFull, log, log, nullptr, question), 0);
    // The question must be put once, with the registered path passed on unchanged, and not at all
    // for the project's own library.
    EXPECT_EQ(asked, c.asked ? std::vector<std::string>{c.registered} : std::vector<std::string>{});
    std::vector<std::string> calls = {"write Erste"};
    if (c.acted)
      calls = {"DllUnregisterServer " + c.registered, "write Erste", "DllRegisterServer " + c.registered};
    EXPECT_EQ(log.calls, calls);
  }
  PassLog log;
  log.registered = "C:\\windows\\system32\\shell32.dll";
  RegisterGeneratedDll(lib.Doc(), UpdateMode::kFull, log, log, nullptr, nullptr);
  EXPECT_EQ(log.calls, std::vector<std::string>{"write Erste"}) << "without a question: left alone";
}

// An abstract class's file is deleted; an unchanged class's existing file is left alone in an
// update run; everything else is built. Each decision is logged after the file's path.
TEST(LibraryRegistration, WhatBecomesOfAComponentFileBeforeItsSymbol) {
  constexpr const char* kAbstractLine = "abstrakt definiert";
  constexpr const char* kUnchangedLine = "nicht verändert";
  constexpr const char* kOldBytes = "alte Modan";
  struct Case {
    const char* what;
    std::uint32_t flags;
    bool onlyIfChanged;
    bool fileThere;
    ComponentFileStep step;
    bool fileAfter;
    const char* logged;  // the line after the path; null: none
  };
  // Abstract outranks the other conditions: it gives kDeleted even when the class is marked with
  // kClassComponentFile or has no file to delete. For the other classes kUnchanged needs three
  // things at once: an update run, no mark and an existing file. The last row expects no file
  // afterwards because the preparation does not create one itself.
  const Case cases[] = {
      {"abstract, its file there", kClassAbstract, true, true, ComponentFileStep::kDeleted, false, kAbstractLine},
      {"abstract, no file", kClassAbstract | kClassComponentFile, false, false, ComponentFileStep::kDeleted, false,
       kAbstractLine},
      {"unchanged in an update run", 0, true, true, ComponentFileStep::kUnchanged, true, kUnchangedLine},
      {"unchanged in a full run", 0, false, true, ComponentFileStep::kBuild, true, nullptr},
      {"marked in an update run", kClassComponentFile, true, true, ComponentFileStep::kBuild, true, nullptr},
      {"unchanged but its file missing", 0, true, false, ComponentFileStep::kBuild, false, nullptr},
  };
  for (const Case& c : cases) {
    // A new library per case, so that the class, its flags and the settings do not carry over into
    // the next one.
    DemoLibrary lib;
    lib.settings.SetNumber("", "Logging", 1);
    lib.settings.SetText("", "LogFile", lib.Path("Log.txt"));
    CElemDesc* cls = lib.AddClass(kClassElemObject, "CZaehler");
    cls->flags = c.flags;
    const std::string path = ComponentFilePath(lib.Doc(), *cls);
    EXPECT_EQ(path, lib.Doc().GetFolder(CDllDesc::Folder::kComponent) + "\\Zaehler.wvr") << c.what;
    if (c.fileThere)
      WriteBytes(path, kOldBytes);
    DesignerLog log(&lib.settings, lib.Path("ModanSys"));
    EXPECT_EQ(PrepareComponentFile(lib.Doc(), *cls, c.onlyIfChanged, log), c.step) << c.what;
    EXPECT_EQ(GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES, c.fileAfter) << c.what;
    if (c.fileAfter) {
      EXPECT_EQ(ReadBytes(path), kOldBytes) << c.what << ": the file untouched";
    }
    const std::string logText = lib.Read("Log.txt");
    EXPECT_NE(logText.find("Erzeuge Modan " + path), std::string::npos) << c.what << "\n" << logText;
    if (c.logged) {
      EXPECT_NE(logText.find(c.logged), std::string::npos) << c.what << "\n" << logText;
    } else {
      // The first line break being the last two characters proves a single line: a text of 40
      // characters must have it at position 38. An empty log fails too, as find then returns npos,
      // which is not the wrapped value of 0 - 2.
      EXPECT_EQ(logText.find("\r\n"), logText.size() - 2) << c.what << ": only the path\n" << logText;
    }
  }

  DemoLibrary lib;
  DesignerLog log(&lib.settings, lib.Path("ModanSys"));
  EXPECT_EQ(PrepareComponentFile(lib.Doc(), *lib.Doc().FindClass(kClassElemObject), false, log),
            ComponentFileStep::kNothing)
      << "a standard base class has no file";
}

// A component file name is a plain file name in the component folder: one that names a folder
// or drive is refused before anything is written or deleted, also for an abstract class, whose
// file would otherwise be deleted.
TEST(LibraryRegistration, AComponentFileNameThatLeavesTheComponentFolderIsRefused) {
  DemoLibrary lib;
  lib.Doc().folders[static_cast<int>(CDllDesc::Folder::kComponent)] = lib.Path("Modans");
  ASSERT_TRUE(CreateDirectoryA(lib.Path("Modans").c_str(), nullptr));
  constexpr const char* kOldBytes = "fremde Datei";
  // The file lies one level above the component folder, where the name ..\fremd with the extension
  // .wvr appended would lead: Modans\..\fremd.wvr is this very path.
  const std::string victim = lib.Path("fremd.wvr");
  const std::string names[] = {"..\\fremd", lib.Path("fremd"), "../fremd", "C:fremd", "Unter\\fremd", ".", ".."};
  for (const std::string& name : names) {
    for (std::uint32_t flags : {kClassAbstract, kClassComponentFile}) {
      SCOPED_TRACE(name + (flags == kClassAbstract ? " abstract" : " marked"));
      // Written anew in each round, so that a file lost in one round is not missing in the next
      // and blamed on the wrong name.
      WriteBytes(victim, kOldBytes);
      CElemDesc* cls = lib.AddClass(kClassElemObject, "CFremd");
      cls->componentFileName = name;
      cls->flags = flags;
      DesignerLog log(&lib.settings, lib.Path("ModanSys"));
      EXPECT_EQ(PrepareComponentFile(lib.Doc(), *cls, false, log), ComponentFileStep::kRefused);
      EXPECT_EQ(ReadBytes(victim), kOldBytes) << "nothing deleted";
      lib.Doc().RemoveClass(cls);
    }
  }
  CElemDesc* cls = lib.AddClass(kClassElemObject, "CZaehler");
  DesignerLog log(&lib.settings, lib.Path("ModanSys"));
  EXPECT_EQ(PrepareComponentFile(lib.Doc(), *cls, false, log), ComponentFileStep::kBuild) << "a plain name";
}

TEST(LibraryRegistration, TheRunningSystemsRegistryAndLibraries) {
  // Nearly all fields have leading zeros in their registry form: 0x0001 must appear as 0001 and
  // the byte 0x03 as 03. A lookup that drops the padding would search for a different key and
  // return an empty path.
  const GUID clsid = {0x0badc0de, 0x0001, 0x0002, {0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a}};
  const std::string key = "CLSID\\{0BADC0DE-0001-0002-0304-05060708090A}";
  tolq::testing::RegistryKeyAside aside(HKEY_CLASSES_ROOT, key);
  RegisteredLibraries& libraries = SystemRegisteredLibraries();
  EXPECT_EQ(libraries.PathOf(clsid), "");
  HKEY created = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, (key + "\\InprocServer32").c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                            &created, nullptr),
            ERROR_SUCCESS);
  const char path[] = "C:\\Demo\\Demo.dll";
  // `sizeof path` counts the terminating zero, which the data of a REG_SZ value has to include;
  // strlen would leave it out.
  RegSetValueExA(created, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path), sizeof path);
  RegCloseKey(created);
  EXPECT_EQ(libraries.PathOf(clsid), path) << "the leading zeros of the GUID kept";
  EXPECT_FALSE(libraries.CallExport(path, "DllRegisterServer")) << "a library that does not load";
  EXPECT_TRUE(libraries.CallExport("kernel32.dll", "DllRegisterServer")) << "a library without the export";
}

// A description whose GUID names a server of someone else, registered on this machine: unasked,
// the pass never loads it and leaves it registered; said yes, it is unregistered and registered
// again, also when a component file fails.
TEST(LibraryRegistration, AnotherRegisteredServerIsNeverLoadedUnasked) {
  tolq::testing::RegistryKeyAside aside(HKEY_CLASSES_ROOT, kServerStandInKey);
  tolq::testing::TempFolder server("server");
  const std::string path = server.Path("Fremd.dll");
  ASSERT_TRUE(CopyFileA(WindowsPath(TOLQ_SERVER_STANDIN).c_str(), path.c_str(), FALSE));
  HKEY created = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, (std::string(kServerStandInKey) + "\\InprocServer32").c_str(), 0,
                            nullptr, 0, KEY_WRITE, nullptr, &created, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(created, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                 static_cast<DWORD>(path.size() + 1));
  RegCloseKey(created);
  RegisteredLibraries& libraries = SystemRegisteredLibraries();
  // If the lookup did not find the copy, the checks that nothing was touched would pass for the
  // wrong reason, so the test stops here.
  ASSERT_EQ(libraries.PathOf(kServerStandInClsid), path);

  DemoLibrary lib;
  lib.AddClass(kClassElemObject, "CErste");
  lib.Doc().projectGuid = kServerStandInClsid;
  // Here the log serves as the writer alone; the export calls go to the real system libraries, so
  // `calls` holds no DllUnregisterServer or DllRegisterServer entries.
  PassLog writer;
  std::vector<std::string> asked;
  const auto no = [&asked](const std::string& named) {
    asked.push_back(named);
    return false;
  };
  EXPECT_EQ(RegisterGeneratedDll(lib.Doc(), UpdateMode::kFull, writer, libraries, nullptr, no), 0);
  EXPECT_EQ(asked, std::vector<std::string>{path});
  EXPECT_EQ(writer.calls, std::vector<std::string>{"write Erste"});
  // Loading alone already writes `geladen` to the server's log, so a missing log file proves more
  // than that no export was called.
  EXPECT_EQ(GetFileAttributesA(server.Path(kServerStandInLog).c_str()), INVALID_FILE_ATTRIBUTES)
      << "loaded: " << server.Read(kServerStandInLog);
  EXPECT_EQ(libraries.PathOf(kServerStandInClsid), path) << "still registered";

  writer.failing = "Erste";
  const auto yes = [](const std::string&) { return true; };
  EXPECT_EQ(RegisterGeneratedDll(lib.Doc(), UpdateMode::kFull, writer, libraries, nullptr, yes),
            kComponentFileNotWritten);
  // The word `geladen` stands before each export's line, so the library is loaded for one call,
  // released, and loaded again for the next. Between the two lies the failed write.
  EXPECT_EQ(server.Read(kServerStandInLog), "geladen\r\nDllUnregisterServer\r\ngeladen\r\nDllRegisterServer\r\n");
  EXPECT_EQ(libraries.PathOf(kServerStandInClsid), path) << "registered again after the failed component file";
}

}  // namespace
