// Finding the tool chains: each compiler number against a machine that has its registry
// values, the codes of what is missing, the .NET include list, the Hawk options, and the
// readings of the real registry and search path of the test prefix.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "testing/framework/CurrentDirectoryAside.h"
#include "testing/framework/EnvironmentAside.h"
#include "testing/framework/RegistryKeyAside.h"
#include "testing/framework/TempFolder.h"
#include "ToolChainFixtures.h"

namespace {

using namespace generator_fixtures;
using namespace toolchain_fixtures;
using namespace tolq::designer::compile;

// Checks the folders, options and result codes that CompilerDetection reports for a chosen
// compiler number. Most tests fill a FixedMachine with registry values, files or search path
// entries, give it to a CompilerDetection, choose a number with SetCompiler, call DetectCompiler
// and then read Results. The install helpers lay down a working tool chain, so that a test can
// take one part away and see which code comes back. A detection reads its machine when it is
// asked, so values changed after its construction count in the next call. The last three tests use
// SystemToolChainMachine instead, and therefore prepare real registry keys, environment variables
// and files first.
constexpr const char* kDevStudio42 = "SOFTWARE\\Microsoft\\Developer";
constexpr const char* kDevStudio50 = "SOFTWARE\\Microsoft\\DevStudio\\5.0";
constexpr const char* kDevStudio60 = "SOFTWARE\\Microsoft\\DevStudio\\6.0";
// Starts with a backslash because it is appended directly to a Developer Studio key. 4.2, 5.0 and
// 6.0 share this tail, while the .NET versions keep their list under VC_OBJECTS_PLATFORM_INFO.
constexpr const char* kPlatformDirs = "\\Build System\\Components\\Platforms\\Win32 (x86)\\Directories";
constexpr const char* kBorland = "SOFTWARE\\Borland\\Borland C++\\5.0";

// The version is the dotted text of the key, so "7.1" gives SOFTWARE\Microsoft\VisualStudio\7.1.
std::string VsKey(const std::string& version) { return "SOFTWARE\\Microsoft\\VisualStudio\\" + version; }

// For 4.2 the "Install Dirs" value is itself the compiler folder and there is no product folder.
// That is why the expected results have empty path folders and a clear productDirFound.
void InstallDevStudio42(FixedMachine& m) {
  m.Set(kMachine, std::string(kDevStudio42) + "\\Directories", "Install Dirs", "C:\\MSDEV\\BIN\\");
  m.Set(kMachine, std::string(kDevStudio42) + kPlatformDirs, "Include Dirs", "C:\\MSDEV\\INCLUDE");
  m.AddFile("C:\\MSDEV\\BIN\\cl.exe");
}

void InstallDevStudio50(FixedMachine& m) {
  m.Set(kMachine, std::string(kDevStudio50) + "\\Products\\Microsoft Visual C++", "ProductDir", "C:\\DS5\\VC");
  m.Set(kMachine, std::string(kDevStudio50) + "\\Directories", "Install Dirs", "C:\\DS5\\SharedIDE\\BIN");
  m.Set(kMachine, std::string(kDevStudio50) + kPlatformDirs, "Include Dirs", "C:\\DS5\\VC\\INCLUDE");
  m.AddFile("C:\\DS5\\VC\\bin\\cl.exe");
}

// The file is registered under productDir plus \bin\cl.exe without tidying the separator. A
// productDir that ends in a backslash therefore gives C:\VS\VC\\bin\cl.exe, the same doubled
// spelling that the expected compiler folders have.
void InstallVsNet(FixedMachine& m, const std::string& version, const std::string& productDir) {
  m.Set(kMachine, VsKey(version) + "\\Setup\\VC", "ProductDir", productDir);
  m.Set(kMachine, VsKey(version), "InstallDir", "C:\\VS\\Common7\\IDE\\");
  m.Set(kMachine, VsKey(version) + "\\VC\\VC_OBJECTS_PLATFORM_INFO\\Win32\\Directories", "Include Dirs",
        "$(VCInstallDir)include;$(FrameworkSDKDir)include;C:\\inc");
  m.AddFile(productDir + "\\bin\\cl.exe");
}

// Borland names its root folder and the compiler lies in BIN below it, so C:\BC5 leads to
// C:\BC5\BIN\. Both values are needed: without the include path the compiler counts as not found.
void InstallBorland(FixedMachine& m) {
  m.Set(kMachine, kBorland, "BCRoot Path", "C:\\BC5");
  m.Set(kMachine, kBorland, "Include Path", "C:\\BC5\\INCLUDE");
  m.AddFile("C:\\BC5\\BIN\\bcc32.exe");
}

// The record is zeroed first, so the bytes behind each text are zeros. Both texts must fit their
// fields together with the terminating zero, since strcpy does not check the length.
HawkProcessor Processor(const char* chip, const char* family) {
  HawkProcessor p{};
  std::strcpy(p.chip, chip);
  std::strcpy(p.family, family);
  return p;
}

// Each row gets a fresh machine with just one tool chain on it. That lets the inner loop also
// prove that its registry values do not make another compiler number look installed.
TEST(CompilerDetection, EachToolChainFoundFromItsRegistryValues) {
  struct Case {
    Compiler compiler;
    const char* compilerDir;
    const char* pathDirs;
    const char* includeDirs;
    bool productDir;
  };
  const Case cases[] = {
      {Compiler::kDevStudio42, "C:\\MSDEV\\BIN\\", "", "C:\\MSDEV\\INCLUDE", false},
      {Compiler::kBorland50, "C:\\BC5\\BIN\\", "", "C:\\BC5\\INCLUDE", false},
      {Compiler::kDevStudio50, "C:\\DS5\\VC\\bin\\", "C:\\DS5\\SharedIDE\\BIN", "C:\\DS5\\VC\\INCLUDE", true},
      {Compiler::kDevStudio60, "C:\\VC98\\bin\\", "C:\\Common\\MSDev98\\Bin", "C:\\VC98\\INCLUDE;C:\\VC98\\MFC\\INCLUDE",
       true},
      {Compiler::kVsNet2002, "C:\\VS\\VC\\\\bin\\", "C:\\VS\\Common7\\IDE\\", "C:\\VS\\VC\\include;C:\\inc", true},
      {Compiler::kVsNet2003, "C:\\VS\\VC\\\\bin\\", "C:\\VS\\Common7\\IDE\\", "C:\\VS\\VC\\include;C:\\inc", true},
      {Compiler::kVs2005, "C:\\VS\\VC\\\\bin\\", "C:\\VS\\Common7\\IDE\\", "C:\\VS\\VC\\include;C:\\inc", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.compiler));
    FixedMachine machine;
    switch (c.compiler) {
      case Compiler::kDevStudio42: InstallDevStudio42(machine); break;
      case Compiler::kBorland50: InstallBorland(machine); break;
      case Compiler::kDevStudio50: InstallDevStudio50(machine); break;
      // This helper takes the product folder as a parameter. It comes from the shared fixtures,
      // like InstallHawk, and puts the install and include folders under the user's root, which
      // the tests of missing values rely on.
      case Compiler::kDevStudio60: InstallDevStudio60(machine, "C:\\VC98"); break;
      case Compiler::kVsNet2002: InstallVsNet(machine, "7.0", "C:\\VS\\VC\\"); break;
      case Compiler::kVsNet2003: InstallVsNet(machine, "7.1", "C:\\VS\\VC\\"); break;
      default: InstallVsNet(machine, "8.0", "C:\\VS\\VC\\"); break;
    }
    CompilerDetection detection(machine);
    detection.SetCompiler(static_cast<std::int32_t>(c.compiler));
    // ASSERT rather than EXPECT, because the results compared below mean nothing after a failed
    // detection. It ends the whole test, so later rows are not tried.
    ASSERT_EQ(detection.DetectCompiler(), 0);
    EXPECT_EQ(detection.Results().compilerDir, c.compilerDir);
    EXPECT_EQ(detection.Results().pathDirs, c.pathDirs);
    EXPECT_EQ(detection.Results().includeDirs, c.includeDirs);
    EXPECT_EQ(detection.Results().productDirFound, c.productDir);
    EXPECT_TRUE(detection.IsIDEInstalled(static_cast<std::int32_t>(c.compiler)));
    for (std::int32_t other = kFirstCompiler; other <= kLastCompiler; ++other) {
      if (other != static_cast<std::int32_t>(c.compiler)) {
        EXPECT_FALSE(detection.IsIDEInstalled(other)) << other;
      }
    }
  }
}

// The MinGW cross compiler of the machine that Wine runs on, with its runner beside the designer.
void InstallMinGW(FixedMachine& m) {
  // The two halves are looked up in different ways: the runner through the Windows search path,
  // the compiler as a program of the host. The folder of the runner, C:\Tolq\, is what the results
  // later give as the compiler folder.
  m.PutOnSearchPath(kMinGWRunner, "C:\\Tolq\\TolqMinGW.exe");
  m.AddHostProgram(kMinGWCompiler, "Z:\\usr\\bin\\i686-w64-mingw32-g++");
}

// MinGW, where it is installed, stands in for a Microsoft or Borland tool chain that is not
// found; a tool chain that is found, a missing folder of a found one, the OS-9 tool chain and
// an unknown number keep their results; without MinGW a missing compiler stays -130.
TEST(CompilerDetection, MinGWStandsInForAMissingToolChain) {
  constexpr std::int32_t kMinGW = static_cast<std::int32_t>(Compiler::kMinGW);
  const struct {
    const char* what;
    std::int32_t compiler;
    std::function<void(FixedMachine&)> install;
    bool mingw;
    int code;
    // The number that Results must report after detection. It differs from the chosen compiler
    // only where MinGW has stepped in.
    std::int32_t toolChain;
  } cases[] = {
      {"6.0 missing", static_cast<std::int32_t>(Compiler::kDevStudio60), nullptr, true, 0, kMinGW},
      {"4.2 missing", static_cast<std::int32_t>(Compiler::kDevStudio42), nullptr, true, 0, kMinGW},
      {"Borland missing", static_cast<std::int32_t>(Compiler::kBorland50), nullptr, true, 0, kMinGW},
      {"2005 missing", static_cast<std::int32_t>(Compiler::kVs2005), nullptr, true, 0, kMinGW},
      {"MinGW chosen", kMinGW, nullptr, true, 0, kMinGW},
      {"6.0 found", static_cast<std::int32_t>(Compiler::kDevStudio60),
       [](FixedMachine& m) { InstallDevStudio60(m, "C:\\VC98"); }, true, 0,
       static_cast<std::int32_t>(Compiler::kDevStudio60)},
      {"6.0 without include folders", static_cast<std::int32_t>(Compiler::kDevStudio60),
       [](FixedMachine& m) {
         InstallDevStudio60(m, "C:\\VC98");
         // Only the include list goes, so the 6.0 compiler is still found. The result must be the
         // code of the missing list, as MinGW replaces an absent compiler and does not repair an
         // incomplete installation.
         m.Remove(kUser, std::string(kDevStudio60) + kPlatformDirs, "Include Dirs");
       },
       true, kIncludeDirsNotFound, static_cast<std::int32_t>(Compiler::kDevStudio60)},
      {"Hawk missing", static_cast<std::int32_t>(Compiler::kHawk), nullptr, true, kCompilerNotFound,
       static_cast<std::int32_t>(Compiler::kHawk)},
      {"unknown number", 10, nullptr, true, kCompilerNotFound, 10},
      {"6.0 missing, no MinGW", static_cast<std::int32_t>(Compiler::kDevStudio60), nullptr, false, kCompilerNotFound,
       static_cast<std::int32_t>(Compiler::kDevStudio60)},
      {"MinGW chosen, not installed", kMinGW, nullptr, false, kCompilerNotFound, kMinGW},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FixedMachine machine;
    // Rows without an installation hold an empty std::function, and calling that would throw.
    if (c.install)
      c.install(machine);
    if (c.mingw)
      InstallMinGW(machine);
    CompilerDetection detection(machine);
    detection.SetCompiler(c.compiler);
    EXPECT_EQ(detection.DetectCompiler(), c.code);
    EXPECT_EQ(detection.Results().toolChain, c.toolChain);
    // Asks for MinGW by its own number, so the answer depends on what is installed and not on the
    // compiler chosen or the outcome of the detection.
    EXPECT_EQ(detection.IsIDEInstalled(kMinGW), c.mingw);
    if (c.code == 0 && c.toolChain == kMinGW) {
      EXPECT_EQ(detection.Results().compilerDir, "C:\\Tolq\\");
      EXPECT_EQ(detection.Results().hostCompiler, "Z:\\usr\\bin\\i686-w64-mingw32-g++");
    }
  }
  // The runner alone is no tool chain, nor the compiler without its runner.
  FixedMachine runnerOnly;
  runnerOnly.PutOnSearchPath(kMinGWRunner, "C:\\Tolq\\TolqMinGW.exe");
  FixedMachine compilerOnly;
  compilerOnly.AddHostProgram(kMinGWCompiler, "Z:\\usr\\bin\\i686-w64-mingw32-g++");
  for (FixedMachine* machine : {&runnerOnly, &compilerOnly}) {
    CompilerDetection detection(*machine);
    detection.SetCompiler(static_cast<std::int32_t>(Compiler::kDevStudio60));
    EXPECT_EQ(detection.DetectCompiler(), kCompilerNotFound);
  }
}

// Number 4.2 tries the 5.0 keys first and reads its own only when that fails. With both installed
// the result is C:\DS5\VC\bin\, with 4.2 alone it is C:\MSDEV\BIN\.
TEST(CompilerDetection, DeveloperStudio42PrefersThe50ToolChain) {
  FixedMachine both;
  InstallDevStudio42(both);
  InstallDevStudio50(both);
  CompilerDetection detection(both);
  detection.SetCompiler(static_cast<std::int32_t>(Compiler::kDevStudio42));
  ASSERT_EQ(detection.DetectCompiler(), 0);
  EXPECT_EQ(detection.Results().compilerDir, "C:\\DS5\\VC\\bin\\");

  FixedMachine only42;
  InstallDevStudio42(only42);
  CompilerDetection older(only42);
  older.SetCompiler(static_cast<std::int32_t>(Compiler::kDevStudio42));
  ASSERT_EQ(older.DetectCompiler(), 0);
  EXPECT_EQ(older.Results().compilerDir, "C:\\MSDEV\\BIN\\");
  EXPECT_FALSE(older.Results().productDirFound) << "the failed 5.0 reading leaves the flag clear";
}

// Every row starts from a complete 6.0 installation and damages one thing, so the code can only
// come from that damage. The lambdas capture ds6 and include by reference, so these strings must
// outlive the table.
TEST(CompilerDetection, WhatIsMissingGivesItsCode) {
  const std::string ds6 = kDevStudio60;
  const std::string include = ds6 + kPlatformDirs;
  struct Case {
    const char* what;
    std::function<void(FixedMachine&)> damage;
    int code;
  };
  const Case cases[] = {
      {"no product folder", [&](FixedMachine& m) { m.Remove(kMachine, ds6 + "\\Products\\Microsoft Visual C++", "ProductDir"); },
       kCompilerNotFound},
      {"install folders only on the machine",
       [&](FixedMachine& m) {
         // Install folders are read from the user's root only, so the value moved to the machine's
         // root is not found. The include list behaves differently and does fall back to the
         // machine, as the check after the loop shows.
         m.Remove(kUser, ds6 + "\\Directories", "Install Dirs");
         m.Set(kMachine, ds6 + "\\Directories", "Install Dirs", "C:\\x");
       },
       kPathDirsNotFound},
      {"include list of 5200 characters", [&](FixedMachine& m) { m.Set(kUser, include, "Include Dirs", std::string(5200, 'i')); },
       kIncludeDirsNotFound},
      {"no include list", [&](FixedMachine& m) { m.Remove(kUser, include, "Include Dirs"); }, kIncludeDirsNotFound},
      {"product folder of 259 characters",
       [&](FixedMachine& m) {
         const std::string longDir = "C:\\" + std::string(256, 'p');
         m.Set(kMachine, ds6 + "\\Products\\Microsoft Visual C++", "ProductDir", longDir);
         m.AddFile(longDir + "\\bin\\cl.exe");
       },
       kCompilerNotFound},
      {"compiler not accessible",
       [&](FixedMachine& m) { m.Set(kMachine, ds6 + "\\Products\\Microsoft Visual C++", "ProductDir", "C:\\Elsewhere"); },
       kCompilerNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FixedMachine machine;
    InstallDevStudio60(machine, "C:\\VC98");
    c.damage(machine);
    CompilerDetection detection(machine);
    detection.SetCompiler(static_cast<std::int32_t>(Compiler::kDevStudio60));
    EXPECT_EQ(detection.DetectCompiler(), c.code);
  }
  FixedMachine inMachineOnly;
  InstallDevStudio60(inMachineOnly, "C:\\VC98");
  // The user's list is removed and another one set on the machine, so C:\machine in the results
  // can only come from the fallback.
  inMachineOnly.Remove(kUser, include, "Include Dirs");
  inMachineOnly.Set(kMachine, include, "Include Dirs", "C:\\machine");
  CompilerDetection userFirst(inMachineOnly);
  userFirst.SetCompiler(static_cast<std::int32_t>(Compiler::kDevStudio60));
  EXPECT_EQ(userFirst.DetectCompiler(), 0);
  EXPECT_EQ(userFirst.Results().includeDirs, "C:\\machine") << "the include list falls back to the machine's";

  FixedMachine nothing;
  // Numbers that name no tool chain give the same code as a missing compiler, whether they are
  // zero, negative or positive.
  for (std::int32_t number : {0, 9, -1}) {
    CompilerDetection detection(nothing);
    detection.SetCompiler(number);
    EXPECT_EQ(detection.DetectCompiler(), kCompilerNotFound) << number;
  }
  CompilerDetection borland(nothing);
  // Borland is installed after the detection was constructed, which works because the machine is
  // read at the call. Without the include path the code is that of a missing compiler, where 6.0
  // would report missing include folders.
  InstallBorland(nothing);
  nothing.Remove(kMachine, kBorland, "Include Path");
  borland.SetCompiler(static_cast<std::int32_t>(Compiler::kBorland50));
  EXPECT_EQ(borland.DetectCompiler(), kCompilerNotFound) << "Borland without include path";
}

// Rewriting goes entry by entry. An entry with a macro other than the VC folder disappears whole,
// so "$(X)y" leaves nothing, not "y". A "$(" without its closing bracket is no macro, so "a;$(;;b"
// comes back unchanged, empty entries included.
TEST(CompilerDetection, TheNetIncludeListKeepsTheVcFolderAndPlainFolders) {
  struct Case {
    const char* list;
    const char* vcDir;
    const char* expected;
  };
  const Case cases[] = {
      {"$(VCInstallDir)include;$(FrameworkSDKDir)x;C:\\inc", "C:\\VS\\VC\\", "C:\\VS\\VC\\include;C:\\inc"},
      {"", "C:\\VC\\", ""},
      {"a;$(;;b", "C:\\VC\\", "a;$(;;b"},
      {"$(X)y", "C:\\VC\\", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RewriteVsNetIncludeDirs(c.list, c.vcDir), c.expected) << c.list;
  const std::string longList = "$(VCInstallDir)" + std::string(5300, 'x');
  EXPECT_EQ(RewriteVsNetIncludeDirs(longList, "C:\\VC\\").size(), 5199u) << "cut to the buffer";

  FixedMachine machine;
  // Here the product folder has no backslash at its end, unlike in the table test. The include
  // entry must still come out as C:\VS\VC\include, not C:\VS\VCinclude.
  InstallVsNet(machine, "7.1", "C:\\VS\\VC");
  CompilerDetection detection(machine);
  detection.SetCompiler(static_cast<std::int32_t>(Compiler::kVsNet2003));
  ASSERT_EQ(detection.DetectCompiler(), 0);
  EXPECT_EQ(detection.Results().includeDirs, "C:\\VS\\VC\\include;C:\\inc") << "a VC folder with its backslash";

  // The user's profile file comes before the registry.
  machine.SetAppData("C:\\Users\\dev\\AppData");
  // The file is looked for below the application data folder under the version's own number. The
  // registry list is still in place, so a result without C:\inc shows that the file replaces that
  // list and is not merged with it.
  machine.SetProfile("C:\\Users\\dev\\AppData\\Microsoft\\VisualStudio\\7.1\\VCComponents.dat",
                     "VC\\VC_OBJECTS_PLATFORM_INFO\\Win32\\Directories", "Include Dirs", "$(VCInstallDir)user");
  ASSERT_EQ(detection.DetectCompiler(), 0);
  EXPECT_EQ(detection.Results().includeDirs, "C:\\VS\\VC\\user");
}

// The family is compared without regard to case and chooses the target: x86 gives OS9K, 68K gives
// OSK. The chip name passes through unchanged except for a Pentium of the x86 family, which
// becomes P5; with family 68K it stays "Pentium".
TEST(CompilerDetection, HawkOptionsFromTheProcessor) {
  FixedMachine machine;
  InstallHawk(machine, "c:\\mwos");
  struct Case {
    const char* chip;
    const char* family;
    int code;
    const char* target;
    const char* chipOption;
  };
  const Case cases[] = {
      {"pentium", "x86", 0, "OS9K", "P5"},     {"80386", "X86", 0, "OS9K", "80386"},
      {"68000", "68k", 0, "OSK", "68000"},     {"Pentium", "68K", 0, "OSK", "Pentium"},
      {"arm7", "ARM", kUnknownChipFamily, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chip);
    CompilerDetection detection(machine);
    detection.SetCompiler(static_cast<std::int32_t>(Compiler::kHawk));
    detection.SetHawkProcessor(Processor(c.chip, c.family));
    ASSERT_EQ(detection.DetectCompiler(), c.code);
    // Also checked for the ARM row, which fails: the installation folder is already in the results
    // when the chip family is refused.
    EXPECT_EQ(detection.Results().compilerDir, "C:\\MWOS") << "upper case, cut at \\DOS\\BIN";
    EXPECT_EQ(detection.Results().hawkTarget, c.target);
    EXPECT_EQ(detection.Results().hawkChip, c.chipOption);
  }
  // A processor record without terminating zeros is read within its fields.
  HawkProcessor full;
  // Fills both texts to their last byte, so a reader that looked for a terminating zero would run
  // past the fields. ReadHawk is called directly here, without choosing a compiler first.
  std::memset(&full, 'x', sizeof full);
  CompilerDetection detection(machine);
  detection.SetHawkProcessor(full);
  EXPECT_EQ(detection.ReadHawk(), kUnknownChipFamily);

  detection.SetHawkProcessor(Processor("68000", "68K"));
  // C:\MWOS has seven characters, so eight bytes are the smallest buffer that holds it with its
  // zero. A size of seven must give -1, a code different from that of a missing installation.
  char exact[8];
  EXPECT_EQ(detection.GetHawkInstallDir(exact, std::strlen("C:\\MWOS")), -1) << "no room for the zero";
  EXPECT_EQ(detection.GetHawkInstallDir(exact, sizeof exact), 0);
  EXPECT_STREQ(exact, "C:\\MWOS");
  FixedMachine noHawk;
  CompilerDetection missing(noHawk);
  EXPECT_EQ(missing.GetHawkInstallDir(exact, sizeof exact), kCompilerNotFound);
}

// The programs are added one at a time to show which question depends on which of them. The
// environment needs both xcc.exe and mwhawk.exe, and each chip family needs its own back end:
// be68k.exe for 68K, be386.exe for X86.
TEST(CompilerDetection, HawkPresenceByTheProgramsOnTheSearchPath) {
  FixedMachine machine;
  CompilerDetection detection(machine);
  const std::int32_t hawk = static_cast<std::int32_t>(Compiler::kHawk);
  EXPECT_FALSE(detection.IsIDEInstalled(hawk));
  machine.PutOnSearchPath("xcc.exe", "C:\\MWOS\\DOS\\BIN\\xcc.exe");
  EXPECT_FALSE(detection.IsIDEInstalled(hawk)) << "the compiler alone is not the environment";
  machine.PutOnSearchPath("mwhawk.exe", "C:\\MWOS\\DOS\\BIN\\mwhawk.exe");
  EXPECT_TRUE(detection.IsIDEInstalled(hawk));
  EXPECT_FALSE(detection.IsHawkBackendAvailable("68k"));
  machine.PutOnSearchPath("be68k.exe", "C:\\MWOS\\DOS\\BIN\\be68k.exe");
  EXPECT_TRUE(detection.IsHawkBackendAvailable("68K"));
  EXPECT_FALSE(detection.IsHawkBackendAvailable("X86"));
  machine.PutOnSearchPath("be386.exe", "C:\\MWOS\\DOS\\BIN\\be386.exe");
  EXPECT_TRUE(detection.IsHawkBackendAvailable("X86"));
  // ARM has no back end that could be found, whatever lies on the search path.
  EXPECT_FALSE(detection.IsHawkBackendAvailable("ARM"));
  EXPECT_FALSE(detection.IsIDEInstalled(0));
  EXPECT_FALSE(detection.IsIDEInstalled(9));
}

// The registry and search path of the test prefix: Developer Studio 6.0 as its keys name the
// stand-in compiler, the Hawk stand-ins found through PATH.
TEST(CompilerDetection, TheTestPrefixsRegistryAndSearchPath) {
  using tolq::testing::RegistryKeyAside;
  // Both roots are put aside before anything is written, since the test creates values of its own
  // under the 6.0 key in each of them.
  RegistryKeyAside machineKeys(HKEY_LOCAL_MACHINE, kDevStudio60);
  RegistryKeyAside userKeys(HKEY_CURRENT_USER, kDevStudio60);
  const std::string vc = StandinVcFolder();
  // Returns nothing because ASSERT_EQ leaves a function with a plain return, so a failure ends
  // this lambda and not the test. An existing key is opened rather than refused, which lets the
  // include list be written a second time.
  auto write = [](HKEY root, const std::string& key, const char* name, DWORD type, const std::string& text) {
    HKEY created = nullptr;
    ASSERT_EQ(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &created, nullptr), ERROR_SUCCESS);
    tolq::UniqueRegKey owned(created);
    // The registry counts the terminating zero of a string in its size, hence the one added to the
    // length.
    RegSetValueExA(created, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
  };
  write(HKEY_LOCAL_MACHINE, std::string(kDevStudio60) + "\\Products\\Microsoft Visual C++", "ProductDir", REG_SZ, vc);
  write(HKEY_CURRENT_USER, std::string(kDevStudio60) + "\\Directories", "Install Dirs", REG_EXPAND_SZ,
        "%TOLQ_DETECTION_TOOLS%\\Bin");
  // One character too many on purpose: 5200 and the zero exceed the buffer of 5200. The same
  // detection is then asked again after a short list has been written.
  write(HKEY_CURRENT_USER, std::string(kDevStudio60) + kPlatformDirs, "Include Dirs", REG_SZ, std::string(5200, 'i'));
  tolq::testing::EnvironmentAside tools("TOLQ_DETECTION_TOOLS", "C:\\Tools");

  CompilerDetection detection(SystemToolChainMachine());
  detection.SetCompiler(static_cast<std::int32_t>(Compiler::kDevStudio60));
  EXPECT_EQ(detection.DetectCompiler(), kIncludeDirsNotFound) << "5200 characters and the zero do not fit";
  write(HKEY_CURRENT_USER, std::string(kDevStudio60) + kPlatformDirs, "Include Dirs", REG_SZ, "C:\\inc");
  ASSERT_EQ(detection.DetectCompiler(), 0);
  EXPECT_EQ(detection.Results().compilerDir, vc + "\\bin\\");
  EXPECT_EQ(detection.Results().pathDirs, "C:\\Tools\\Bin") << "REG_EXPAND_SZ expanded";
  EXPECT_TRUE(detection.IsIDEInstalled(static_cast<std::int32_t>(Compiler::kDevStudio60)));

  const std::int32_t hawk = static_cast<std::int32_t>(Compiler::kHawk);
  tolq::testing::EnvironmentAside path("PATH", std::nullopt);
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, sizeof windows);
  // PATH is changed directly from here on, and the same detection object must notice it, because
  // the search path is read at each question. With only the Windows folder in it the Hawk programs
  // are not found.
  SetEnvironmentVariableA("PATH", windows);
  EXPECT_FALSE(detection.IsIDEInstalled(hawk));
  SetEnvironmentVariableA("PATH", (StandinHawkFolder() + "\\DOS\\BIN;" + windows).c_str());
  EXPECT_TRUE(detection.IsIDEInstalled(hawk));
  EXPECT_TRUE(detection.IsHawkBackendAvailable("x86"));
  detection.SetCompiler(hawk);
  detection.SetHawkProcessor(Processor("80386", "x86"));
  ASSERT_EQ(detection.DetectCompiler(), 0);
  std::string upper = StandinHawkFolder();
  // The detection returns the Hawk folder in upper case, so the expected folder is converted the
  // same way before comparing.
  CharUpperBuffA(upper.data(), static_cast<DWORD>(upper.size()));
  EXPECT_EQ(detection.Results().compilerDir, upper);

  std::string appData;
  EXPECT_TRUE(SystemToolChainMachine().LocalAppDataFolder(&appData)) << "shfolder.dll";
  EXPECT_FALSE(appData.empty());
}

// The OS-9 programs planted in the current directory (the folder of a description someone sent)
// are not found, nor through a relative PATH entry; the same programs in an absolute PATH
// folder are.
TEST(CompilerDetection, HawkProgramsAreNeverTakenFromTheCurrentDirectory) {
  tolq::testing::TempFolder planted("planted");
  // Two bytes are enough, since detection looks for the programs by name and does not run them.
  // The last part of this test finds these same files.
  for (const char* program : {"xcc.exe", "mwhawk.exe", "be386.exe", "be68k.exe"})
    WriteBytes(planted.Path(program), "MZ");
  // Declared after the folder and therefore destroyed before it, as Windows does not remove a
  // folder that is still a process's current directory.
  tolq::testing::CurrentDirectoryAside current(planted.Path());
  ASSERT_TRUE(current.Set());
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, sizeof windows);
  const std::int32_t hawk = static_cast<std::int32_t>(Compiler::kHawk);
  // The first path has no relative entry and covers the current directory that a Windows program
  // search can add by itself. The other two name relative folders openly, with "." and ".\" both
  // meaning the planted folder.
  const std::string paths[] = {windows, std::string(".;") + windows, std::string("planted;.\\;") + windows};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    tolq::testing::EnvironmentAside searchPath("PATH", path);
    CompilerDetection detection(SystemToolChainMachine());
    detection.SetCompiler(hawk);
    detection.SetHawkProcessor(Processor("80386", "x86"));
    EXPECT_EQ(detection.DetectCompiler(), kCompilerNotFound) << detection.Results().compilerDir;
    EXPECT_FALSE(detection.IsIDEInstalled(hawk));
    EXPECT_FALSE(detection.IsHawkBackendAvailable("x86"));
    EXPECT_FALSE(detection.IsHawkBackendAvailable("68k"));
  }
  // The planted folder is still the current directory, so the absolute entry in PATH is the only
  // thing that changes the outcome from not found to found.
  tolq::testing::EnvironmentAside searchPath("PATH", planted.Path() + ";" + windows);
  CompilerDetection detection(SystemToolChainMachine());
  detection.SetCompiler(hawk);
  detection.SetHawkProcessor(Processor("80386", "x86"));
  EXPECT_EQ(detection.DetectCompiler(), 0) << "an absolute PATH folder";
  EXPECT_TRUE(detection.IsHawkBackendAvailable("x86"));
}

// The registry scripts of the stand-in tool chains, imported into the test prefix as a tool
// chain's installation writes its keys: each reading finds the stand-in through them.
TEST(CompilerDetection, EachToolChainRegisteredByItsScriptIsFound) {
  struct Case {
    Compiler compiler;
    // The key below SOFTWARE that the tool chain's script fills, handed to RegisteredToolChain
    // together with the compiler.
    const char* top;
    const char* compilerDir;  // below the stand-in tools
  };
  const Case cases[] = {
      {Compiler::kDevStudio42, "Microsoft\\Developer", "\\vc\\bin\\"},
      {Compiler::kBorland50, "Borland\\Borland C++\\5.0", "\\bc\\BIN\\"},
      {Compiler::kDevStudio50, "Microsoft\\DevStudio\\5.0", "\\vc\\bin\\"},
      {Compiler::kDevStudio60, "Microsoft\\DevStudio\\6.0", "\\vc\\bin\\"},
      {Compiler::kVsNet2002, "Microsoft\\VisualStudio\\7.0", "\\vc\\\\bin\\"},
      {Compiler::kVsNet2003, "Microsoft\\VisualStudio\\7.1", "\\vc\\\\bin\\"},
      {Compiler::kVs2005, "Microsoft\\VisualStudio\\8.0", "\\vc\\\\bin\\"},
  };
  const std::string tools = WindowsPath(TOLQ_STANDIN_TOOLS);
  for (const Case& c : cases) {
    const int number = static_cast<int>(c.compiler);
    SCOPED_TRACE(number);
    // Lives for one round of the loop, and is created before the detection so that the keys are
    // there when DetectCompiler reads them.
    RegisteredToolChain registered(c.compiler, c.top);
    ASSERT_TRUE(registered.Imported());
    CompilerDetection detection(SystemToolChainMachine());
    detection.SetCompiler(number);
    ASSERT_EQ(detection.DetectCompiler(), 0);
    EXPECT_EQ(detection.Results().compilerDir, tools + c.compilerDir);
    EXPECT_TRUE(detection.IsIDEInstalled(number));
  }
}

}  // namespace
