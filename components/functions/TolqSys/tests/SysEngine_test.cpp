// TolqSys in a real engine: every component placed from its element file, wired to
// recorders that feed its inputs and keep its outputs, and saved and reopened.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/src/Delivery.h"
#include "engine/src/DiagramFile.h"
#include "engine/src/EngineState.h"
#include "engine/src/Generation.h"
#include "testing/framework/InProcessEngine.h"
#include "engine/src/Instance.h"
#include "framework/LibraryServer.h"
#include "testing/framework/recording/LibraryInEngine.h"
#include "testing/framework/recording/RecorderWiring.h"
#include "testing/framework/recording/RecordingLibrary.h"
#include "SysElements.h"
#include "SysFixture.h"
#include "SysLibrary.h"

namespace tolq::sys::testing {
namespace {

using tolq::engine::Diagram;
using tolq::engine::Element;
using tolq::engine::Instance;
using tolq::testlib::RecordingElement;

// Ordered by type number: type n stands at index n - 1. The name is also part of the element
// file's name, so type 1 is placed from "TolqSys_CFile.gec". The two tables below use the same
// order, and a new type needs an entry in all three.
const char* const kClasses[kSysClassCount] = {
    "CFile",          "CDirectory",       "CDirectoryNames",     "CRegistry",      "CFileSearch",
    "CEnvironmentVariable", "CFileAttributes", "CDriveAttributes", "CKonvertFAttributes", "CCreateProcess",
    "CInsertFAttributes", "CDriveLogical", "CEnumEnvironment",  "CHelp",          "CCommandLine"};
// Own inputs and outputs per type (the catalogue).
constexpr int kOwnPins[kSysClassCount][2] = {{5, 1}, {5, 2}, {3, 1}, {8, 4}, {4, 1}, {4, 2}, {7, 6}, {5, 4},
                                              {1, 8}, {5, 3}, {1, 1}, {1, 1}, {1, 1}, {3, 0}, {1, 1}};

// The own input that takes a stored text, per type (0: none).
constexpr int kStoredTextInput[kSysClassCount] = {2, 1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 0, 0, 1, 0};

// One value received by a recorder. For a text, number holds the length as it was sent, which need
// not be the size of the stored text. For an array only texts is filled.
struct Seen {
  int sink;
  int32_t number = 0;
  std::string text;
  std::vector<std::string> texts;
};

// A test places a component, gets sources for its inputs and attaches sinks to its outputs, and
// then drives it with PutText, Put and Pulse. All sinks append to the one list seen, so its order
// is the order of sending across all outputs, and the tests check values by position.
class SysEngine : public tolq::testlib::LibraryInEngine {
 protected:
  SysEngine() : LibraryInEngine(CLSID_TolqSys, "sys.wvr") {}
  // Places the type's element file as the palette does.
  int Place(int type) { return PlaceFile(std::string("TolqSys_") + kClasses[type - 1] + ".gec"); }
  const Element* SysElement(int component) { return ElementOf(component); }
  enum class As { kNumber, kText, kTexts };
  // A recorder on the component's own output k.
  void Sink(int component, int k, As as) {
    // Sinks are numbered from 0 in the order of these calls, across all components of a test.
    // Clearing seen does not restart the count, so the tests must keep the order of their Sink
    // calls in step with the numbers they expect.
    const int number = sinks_++;
    const int id = AddRecorder([this, number, as](RecordingElement&, SCPU*, int input, void* data, int) {
      if (input != 3 || !data)
        return;
      Seen s;
      s.sink = number;
      if (as == As::kNumber) {
        std::memcpy(&s.number, data, 4);
      } else if (as == As::kText) {
        // The characters are copied up to the terminator, while the length is taken over
        // unchecked, so a test can see when the two differ. A null text is kept as an empty one.
        const auto* v = static_cast<const WireString*>(data);
        s.number = v->length;
        s.text = v->text ? v->text : "";
      } else {
        struct {
          int32_t dimensions;
          const int32_t* count;
          const WireString* elements;
        } array{};
        // The header is copied out first; its count pointer then gives the number of texts to
        // read.
        std::memcpy(&array, data, sizeof array);
        for (int i = 0; i < *array.count; ++i)
          s.texts.emplace_back(array.elements[i].text);
      }
      seen.push_back(s);
    });
    tolq::testlib::WireToRecorder(*instance, component, k, id);
  }
  // The length excludes the terminator. The record and its characters are locals, so they are
  // valid only until Put returns.
  void PutText(int source, const std::string& text) {
    std::string copy(text);
    WireString value{static_cast<int32_t>(copy.size()), copy.c_str()};
    Put(source, &value);
  }
  // The pointer is merely non-null and points at nothing readable. Use it only for inputs that
  // react to the arrival of a value and do not read it.
  void Pulse(int source) { Put(source, reinterpret_cast<void*>(1)); }

  int sinks_ = 0;
  std::vector<Seen> seen;
};

TEST_F(SysEngine, EveryElementFilePlacesItsComponentWithItsPins) {
  for (int type = 1; type <= kSysClassCount; ++type) {
    SCOPED_TRACE(kClasses[type - 1]);
    const int component = Place(type);
    ASSERT_NE(SysElement(component), nullptr);
    // The inputs are counted in tableB and the outputs in tableA, so column 0 of kOwnPins belongs
    // to tableB. CFile, for example, must show 5 and 1.
    const auto* descriptor = Inner(component).boundaryRecords.descriptor();
    EXPECT_EQ(tolq::engine::OwnPinCount(descriptor->tableB), kOwnPins[type - 1][0]);
    EXPECT_EQ(tolq::engine::OwnPinCount(descriptor->tableA), kOwnPins[type - 1][1]);
  }
}

TEST_F(SysEngine, SavedDiagramGivesEveryElementItsStateBytesBack) {
  std::vector<int> components;
  std::vector<std::vector<BYTE>> before;
  for (int type = 1; type <= kSysClassCount; ++type) {
    const int component = Place(type);
    components.push_back(component);
    const int input = kStoredTextInput[type - 1];
    // The drive component needs a text it accepts as a drive, since a path would only clear its
    // root. Types with 0 in the table are saved with their initial state.
    if (input)
      PutText(Source(component, input), type == kTypeDriveAttributes ? "q:" : "C:\\Gr\xF6\xDF" "e Pr\xFC" "fung");
  }
  // The bytes are taken only after every input has been fed, so they hold the stored texts that
  // the file has to bring back.
  for (int component : components)
    before.push_back(tolq::testlib::SavedElementState(*SysElement(component)));

  // The instance is passed by address and stands for the reopened diagram afterwards. Elements and
  // objects must be looked up again by their component number; pointers from before must not be
  // used.
  tolq::testlib::SaveAndReopen(&instance, "tolqsys_zustand.wvr");
  for (std::size_t i = 0; i < components.size(); ++i) {
    SCOPED_TRACE(kClasses[i]);
    const Element* e = SysElement(components[i]);
    ASSERT_NE(e, nullptr);
    // Two checks: the loaded bytes equal those from before, and the reopened component writes the
    // same bytes when asked for its state again.
    EXPECT_EQ(e->state, before[i]);
    EXPECT_EQ(tolq::testlib::SavedElementState(*e), before[i]);
  }
  // The bytes must also mean the same: the target was not set and stays empty, the source keeps
  // its umlauts, and "q:" comes back as the full root.
  EXPECT_EQ(Object<CFile>(components[kTypeFile - 1])->Target(), "");
  EXPECT_EQ(Object<CFile>(components[kTypeFile - 1])->Source(), "C:\\Gr\xF6\xDF" "e Pr\xFC" "fung");
  EXPECT_EQ(Object<CDriveAttributes>(components[kTypeDriveAttributes - 1])->Root(), "q:\\");
}

TEST_F(SysEngine, FileDiagramCopiesMeasuresAndSearches) {
  TempFolder temp;
  // The literal is split after the escapes because the "e" and the "f" that follow are hex digits
  // and would otherwise be read as part of the character code.
  const std::string source = temp / "Gr\xF6\xDF" "e Pr\xFC" "fung.txt";
  const std::string target = temp / "Kopie \xC4.txt";
  WriteFileText(source, "neu");
  WriteFileText(target, "alt");
  const std::string folder = temp / "Ordner mit Leerzeichen";
  CreateDirectoryA(folder.c_str(), nullptr);
  CreateDirectoryA((folder + "\\innen").c_str(), nullptr);
  WriteFileText(folder + "\\a.txt", "");
  WriteFileText(folder + "\\innen\\b.txt", "");
  WriteFileText(folder + "\\innen\\c.dat", "");

  const int file = Place(kTypeFile);
  const int copy = Source(file, 1), from = Source(file, 2), to = Source(file, 3), remove = Source(file, 4),
            move = Source(file, 5);
  Sink(file, 1, As::kNumber);  // sink 0
  const int attributes = Place(kTypeFileAttributes);
  const int path = Source(attributes, 1), size = Source(attributes, 3);
  Sink(attributes, 2, As::kNumber);  // sink 1: size
  Sink(attributes, 3, As::kNumber);  // sink 2: result
  const int search = Place(kTypeFileSearch);
  const int directory = Source(search, 1), mask = Source(search, 2), run = Source(search, 3),
            subdirectories = Source(search, 4);
  Sink(search, 1, As::kTexts);  // sink 3

  PutText(from, source);
  PutText(to, target);
  Pulse(copy);  // the default keeps the target
  EXPECT_EQ(ReadFileText(target), "alt");
  // The setting is changed on the live object between two equal pulses, so it alone explains the
  // different outcome.
  Object<CFile>(file)->SetOverwrite(0);
  Pulse(copy);
  EXPECT_EQ(ReadFileText(target), "neu");
  PutText(from, temp / "fehlt.txt");
  Pulse(move);
  {
    // Share mode 0 keeps others from opening or deleting the file while the handle is open. The
    // inner block ends the lock before the next steps.
    tolq::UniqueFile lock(CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    PutText(from, target);
    Pulse(remove);
    EXPECT_TRUE(Exists(target));
    PutText(path, target);
    Pulse(size);
  }
  WriteFileText(temp / "leer.txt", "");
  PutText(path, temp / "leer.txt");
  Pulse(size);
  PutText(directory, folder);
  PutText(mask, "*.txt");
  int32_t on = 1;
  Put(subdirectories, &on);
  Pulse(run);

  // The locked file and the empty one both answer 0 on the result alone.
  ASSERT_EQ(seen.size(), 7u);
  // In order: copy refused, copy done, move of a missing file, delete of the locked file, size of
  // the locked file, size of the empty file. Sink 1 is absent because neither size request sends a
  // size.
  const std::pair<int, int32_t> numbers[] = {{0, 0}, {0, 1}, {0, 0}, {0, 0}, {2, 0}, {2, 0}};
  for (std::size_t i = 0; i < std::size(numbers); ++i) {
    EXPECT_EQ(seen[i].sink, numbers[i].first) << i;
    EXPECT_EQ(seen[i].number, numbers[i].second) << i;
  }
  EXPECT_EQ(seen[6].sink, 3);
  std::vector<std::string> found = seen[6].texts;
  // The order in which files are found is up to the file system, so the list is sorted before
  // comparing.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{folder + "\\a.txt", folder + "\\innen\\b.txt"}));
}

TEST_F(SysEngine, SystemDiagramRunsRegistryEnvironmentAndDrives) {
  const std::string key = "Software\\TolqTest\\" + std::to_string(GetCurrentProcessId()) + "-engine";
  HKEY created = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr),
            ERROR_SUCCESS);
  // The handle is not needed further, because the component gets the key as a path text.
  RegCloseKey(created);

  const int registry = Place(kTypeRegistry);
  Object<CRegistry>(registry)->SetRoot(HKEY_CURRENT_USER);
  Object<CRegistry>(registry)->SetAccess(KEY_READ | KEY_WRITE);
  const int keyPath = Source(registry, 1), read = Source(registry, 2), write = Source(registry, 6);
  Sink(registry, 1, As::kText);    // sink 0
  Sink(registry, 4, As::kNumber);  // sink 1
  PutText(keyPath, key);
  std::string name = "wert", data = "12ab";
  RegistryValueRecord record{{4, name.c_str()}, 1, {4, data.c_str()}};
  Put(write, &record);
  PutText(read, "wert");
  // Cleaning up before the first assertion leaves no key behind when one fails. The second call
  // removes the parent only when it has no other subkeys, so the key of another running test
  // process survives.
  RegDeleteTreeA(HKEY_CURRENT_USER, key.c_str());
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\TolqTest");
  ASSERT_EQ(seen.size(), 4u);
  // The reading's answer is the last pair: the text, then the result.
  EXPECT_EQ(seen[2].sink, 0);
  EXPECT_EQ(seen[2].text, "12");
  // The length sent is 256 although the text ends after "12". The sink's separate copy of the
  // length makes this visible.
  EXPECT_EQ(seen[2].number, 256);
  EXPECT_EQ(seen[3].number, 1);
  seen.clear();

  const int drive = Place(kTypeDriveAttributes);
  const int letter = Source(drive, 1), free = Source(drive, 2), type = Source(drive, 3);
  Sink(drive, 1, As::kNumber);  // sink 2
  Sink(drive, 2, As::kText);    // sink 3
  Sink(drive, 4, As::kNumber);  // sink 4
  PutText(letter, "q");
  Pulse(free);
  Pulse(type);
  PutText(letter, "r:\\");
  Pulse(free);
  // Free space and type of Q: give a value and a result each, and R: gives only its 0, which makes
  // five. The sinks are 2 to 4 because the registry took 0 and 1.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].sink, 2);
  EXPECT_GT(seen[0].number, 0);
  EXPECT_EQ(seen[2].text, "Lokales Laufwerk");
  EXPECT_EQ(seen[4].sink, 4);
  EXPECT_EQ(seen[4].number, 0);

  seen.clear();
  const int line = Place(kTypeCommandLine);
  const int pulse = Source(line, 1);
  Sink(line, 1, As::kTexts);
  Pulse(pulse);
  ASSERT_EQ(seen.size(), 1u);
  // The engine runs inside the test process, so the component must report this program's own
  // command line.
  EXPECT_EQ(seen[0].texts, SplitCommandLine(GetCommandLineA()));
}

}  // namespace
}  // namespace tolq::sys::testing
