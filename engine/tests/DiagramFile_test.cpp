// Diagram files: a saved instance loads back with the same levels, elements, state bytes,
// pins, wires, ids, user formats and editing records; the modified flag after Save and SaveCopy; application
// keys on open and load; and damaged files of every kind give a clear code and no instance.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "testing/framework/CommittedMemory.h"
#include "testing/framework/CostRatio.h"
#include "DiagramFile.h"
#include "DiagramImageBuilder.h"
#include "base/Handles.h"
#include "HeapUse.h"
#include "EngineFixture.h"
#include "EditingNodes.h"
#include "EngineState.h"
#include "ModelCopy.h"
#include "RecordsDescription.h"
#include "SystemServiceImpl.h"

namespace tolq::engine::testing {
namespace {

constexpr GUID kInnerType = {0x1B2C3D4E, 0x5F60, 0x4172, {0x83, 0x94, 0xA5, 0xB6, 0xC7, 0xD8, 0xE9, 0xFA}};

char* Text(const char* text) {
  char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
  std::strcpy(copy, text);
  return copy;
}

void DescribeTable(std::ostream& out, const PinTable& t, char* const* names) {
  out << " pins " << t.count << ":";
  for (int i = 0; i < t.count; ++i) {
    const PinRecord& p = t.pins[i];
    out << " [" << p.index << ' ' << p.flag << ' ' << p.present << ' ' << p.side << ' ' << p.x << ' ' << p.y << ' '
        << p.format << ' ' << (names && names[i] ? names[i] : "-") << ']';
  }
}

void DescribeDescriptor(std::ostream& out, const TypeDescriptor& d) {
  out << " flags " << d.flags << " style " << d.pinStyle << " name "
      << (d.names && d.names->name ? d.names->name : "-");
  DescribeTable(out, d.tableA, d.names ? d.names->tableANames : nullptr);
  DescribeTable(out, d.tableB, d.names ? d.names->tableBNames : nullptr);
}

void DescribeNode(std::ostream& out, const ComponentNode& n) {
  out << " at " << n.x << ',' << n.y << " rect " << n.rect.left << ',' << n.rect.top << ',' << n.rect.right << ','
      << n.rect.bottom << " rot " << n.rotation;
}

// Everything a file keeps of a level and its components, as text: two levels that describe
// alike were saved and loaded without loss.
void Describe(std::ostream& out, const Diagram& level) {
  out << "level " << level.number << " next " << level.nextId << " type " << level.typeId.Data1;
  DescribeNode(out, level.boundary);
  DescribeDescriptor(out, *level.boundaryRecords.descriptor());
  out << '\n';
  for (const auto& e : level.elements) {
    out << " element " << e->id << " identity " << e->identity << " kind " << e->kind;
    DescribeNode(out, e->record);
    if (e->kind == KIND_ELEMENTARY) {
      out << " class " << e->libraryClsid.Data1 << " type " << e->typeNumber << " state";
      for (BYTE b : e->state)
        out << ' ' << int(b);
      DescribeDescriptor(out, *e->records->descriptor());
      out << '\n';
    } else {
      out << '\n';
      Describe(out, *e->inner);
    }
  }
  for (const Wire& w : level.wires)
    out << " wire " << w.srcId << ':' << w.srcPin << " -> " << w.dstId << ':' << w.dstPin << " #" << w.order << '\n';
  out << " nodes";
  for (const ComponentNode* n = level.component.firstNode; n; n = n->next)
    out << ' ' << n->elementId;
  out << '\n';
  DescribeRecords(out, level);
}

std::string DescribeDiagram(Instance& instance) {
  std::ostringstream out;
  Describe(out, instance.top());
  return out.str();
}

class DiagramFileTest : public ServiceTest {
 protected:
  void TearDown() override {
    Process().applicationKey.clear();
    Process().programKeys.clear();
    ServiceTest::TearDown();
  }

  // Top: editor, a recorder, a component wired both ways. Inside: one input and one output
  // pin with names and places, a pass-through between them, another type GUID.
  void BuildTwoLevels() {
    AddEditor();
    const int a = AddRecorder();
    const int c = AddComponent();
    Diagram& top = instance->top();
    Diagram& inner = *top.Find(c)->inner;
    inner.typeId = kInnerType;
    const int in = instance->AddBoundaryPin(inner, false, FORMAT_INTEGER);
    const int out = instance->AddBoundaryPin(inner, true, FORMAT_INTEGER);
    OwnedRecords& pins = inner.boundaryRecords;
    pins.names()->tableBNames[in] = Text("Value");
    pins.names()->tableANames[out] = Text("Result");
    pins.names()->name = Text("Adder");
    pins.descriptor()->tableB.pins[in].y = 0.25;
    pins.descriptor()->tableA.pins[out].side = PINSIDE_BOTTOM;
    int f = 0;
    ASSERT_EQ(instance->AddElement(inner, testlib::CLSID_RecordingLibrary, testlib::kPassThrough, &f, nullptr), ENGINE_OK);
    ASSERT_EQ(instance->AddWire(inner, 0, in, f, testlib::kValueInput, nullptr), ENGINE_OK);
    ASSERT_EQ(instance->AddWire(inner, f, testlib::kValueOutput, 0, out, nullptr), ENGINE_OK);
    ASSERT_EQ(instance->ConnectWithInfo(a, 2, c, in, 7), ENGINE_OK);
    ASSERT_EQ(instance->Connect(a, 2, a, 3), ENGINE_OK);
    ASSERT_EQ(instance->Connect(c, out, a, 3), ENGINE_OK);
    Object(a).state = {1, 2, 3, 250};
    Object(f, &inner).state = {9};
    top.Find(a)->record.x = 120;
    top.Find(a)->record.rect = RECT{100, 80, 140, 120};
    top.Find(a)->records->descriptor()->tableA.pins[0].x = 0.5;

    const int members[] = {FORMAT_INTEGER, FORMAT_INTEGER};
    FormatDescB pair{};
    std::strcpy(pair.name, "Pair");
    pair.flags = FORMATFLAG_STRUCT;
    pair.memberCount = 2;
    pair.members = members;
    ASSERT_EQ(instance->RegisterFormat(&pair), FORMAT_USER_FIRST);
    // The last element goes again: the level's ids keep the gap.
    ASSERT_EQ(instance->RemoveElement(AddRecorder()), ENGINE_OK);
    AddEditingRecords(a, c);
  }

  // Every editing record a file keeps: vendor texts, comments, symbols and info texts, tab
  // positions, a node made for the component and a drawn connection to it.
  void AddEditingRecords(int a, int c) {
    const char* vendor[VENDOR_FIELD_COUNT] = {"Brantwick", nullptr, "50667", ""};
    instance->SetVendorData(vendor);
    CommentRecord model{};
    model.x = 5;
    model.y = 9;
    model.flags = COMMENTFLAG_RIGHT;
    std::strcpy(model.font.lfFaceName, "Arial");
    instance->SetComment(nullptr, "Notiz", &model, nullptr, 0);
    const std::vector<BYTE> image = TestBmp(2, 2, 4);
    instance->LoadSymbolState(image.data(), static_cast<int>(image.size()));
    instance->SetInfoText("Info");
    instance->SetTabPosition(1, 1, a, 2, 1);
    Diagram& top = instance->top();
    ComponentNode* node = MakeNodeFor(*top.Find(c));
    node->x = 200;
    node->rotation = 1;
    top.LinkNode(node);
    ConnectionNode* wire = service->NewConnectionNode(2);
    wire->points[0] = POINT{140, 100};
    wire->points[1] = POINT{170, 100};
    wire->source = &top.Find(a)->record;
    wire->target = node;
    wire->sourcePin = 1;
    wire->format = FORMAT_INTEGER;
    wire->junctionBits = 3;
    ASSERT_TRUE(ConnectionTails{}.Append(*wire->source, 1, wire));
  }
};

TEST_F(DiagramFileTest, SavedTwoLevelDiagramLoadsBackAlike) {
  BuildTwoLevels();
  const std::string path = TempPath("tolq_roundtrip.wvr");
  ASSERT_EQ(instance->Save(path.c_str()), ENGINE_OK);
  EXPECT_EQ(instance->IsModified(), 0);

  EngineInstance* loaded = nullptr;
  ASSERT_EQ(service->LoadDiagram(path.c_str(), &loaded), ENGINE_OK);
  ASSERT_NE(loaded, nullptr);
  auto& copy = *static_cast<Instance*>(loaded);
  EXPECT_EQ(DescribeDiagram(copy), DescribeDiagram(*instance));
  EXPECT_EQ(copy.IsModified(), 0);
  EXPECT_EQ(copy.top().nextId, 5);  // after the removed element
  // The libraries got their state bytes back; the user format kept its id.
  EXPECT_EQ(Object(2, &copy.top()).state, (std::vector<BYTE>{1, 2, 3, 250}));
  EXPECT_STREQ(copy.GetFormatName(FORMAT_USER_FIRST), "Pair");
  EXPECT_EQ(copy.GetComponent(2)->boundary->elementId, 0);
  loaded->Release();
  std::remove(path.c_str());
}

// A loaded level lists its elements in saved order, whatever order loading made them in;
// every one of them can be removed again.
TEST_F(DiagramFileTest, EveryElementOfALoadedDiagramCanBeRemoved) {
  BuildTwoLevels();
  const std::string path = TempPath("tolq_remove_loaded.wvr");
  ASSERT_EQ(instance->Save(path.c_str()), ENGINE_OK);
  EngineInstance* loaded = nullptr;
  ASSERT_EQ(service->LoadDiagram(path.c_str(), &loaded), ENGINE_OK);
  auto& copy = *static_cast<Instance*>(loaded);
  std::vector<int> ids;
  for (const auto& element : copy.top().elements)
    if (element->id != ENGINE_INSTANCE_PATH_EDITOR)
      ids.push_back(element->id);
  ASSERT_FALSE(ids.empty());
  for (int id : ids) {
    SCOPED_TRACE(id);
    EXPECT_EQ(copy.RemoveElementOf(copy.top(), id), ENGINE_OK);
    EXPECT_EQ(copy.top().Find(id), nullptr);
  }
  loaded->Release();
  std::remove(path.c_str());
}

TEST_F(DiagramFileTest, SaveClearsTheModifiedFlagAndSaveCopyDoesNot) {
  AddEditor();
  const int a = AddRecorder();
  const std::string path = TempPath("tolq_modified.wvr");
  ASSERT_EQ(instance->SaveCopy(path.c_str()), ENGINE_OK);
  EXPECT_EQ(instance->IsModified(), 1);
  ASSERT_EQ(instance->Save(path.c_str()), ENGINE_OK);
  EXPECT_EQ(instance->IsModified(), 0);
  Object(a).state = {4};  // the element changed since the save
  EXPECT_EQ(instance->IsModified(), 1);
  ASSERT_EQ(instance->SaveCopy(path.c_str()), ENGINE_OK);
  EXPECT_EQ(instance->IsModified(), 1);
  EXPECT_EQ(instance->Save(nullptr), ENGINE_E_FILE);
  // A save that could not write keeps the element's change unsaved.
  EXPECT_EQ(instance->Save(TempPath("tolq_no_such_folder\\diagram.wvr").c_str()), ENGINE_E_FILE);
  EXPECT_EQ(instance->IsModified(), 1);
  std::remove(path.c_str());
}

// Vendor texts set by the user change the diagram; the stamp a new diagram is made with does
// not, whether the diagram was changed before or not.
TEST_F(DiagramFileTest, VendorStampKeepsTheModifiedMark) {
  AddEditor();
  const std::string path = TempPath("tolq_vendor_stamp.wvr");
  struct Case {
    const char* what;
    bool changedBefore;
    bool stamp;
    int modified;
  };
  for (const Case& c : {Case{"set", false, false, 1}, Case{"stamped", false, true, 0},
                        Case{"stamped after a change", true, true, 1}}) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(instance->Save(path.c_str()), ENGINE_OK);
    if (c.changedBefore)
      instance->BeginModification();
    const char* texts[VENDOR_FIELD_COUNT] = {"Brantwick", nullptr, "50667"};
    texts[VENDOR_CREATIONDATE] = c.what;
    if (c.stamp)
      instance->StampVendorData(texts);
    else
      instance->SetVendorData(texts);
    EXPECT_EQ(instance->IsModified(), c.modified);
    const VendorRecord* vendor = instance->GetInfo()->root->descriptor->vendor;
    ASSERT_NE(vendor, nullptr);
    EXPECT_STREQ(vendor->texts[VENDOR_COMPANY], "Brantwick");
    EXPECT_STREQ(vendor->texts[VENDOR_CREATIONDATE], c.what);
    instance->EndModification();
  }
  std::remove(path.c_str());
}

// A diagram just made (stamped, sized) is taken as it stands: unchanged, as after a save,
// though nothing is written; later changes count again.
TEST_F(DiagramFileTest, TakenAsUnchangedTheDiagramCountsAsSavedWithoutWriting) {
  AddEditor();
  const int a = AddRecorder();
  const std::string path = TempPath("tolq_taken_as_unchanged.wvr");
  ASSERT_EQ(instance->Save(path.c_str()), ENGINE_OK);
  std::remove(path.c_str());
  tolq::UniqueBitmap stamp(CreateBitmap(34, 22, 1, 32, nullptr));
  instance->SetSymbolBitmap(stamp.get());
  Object(a).state = {4};  // an element changed as well, as the editor's size is by the stamp
  EXPECT_EQ(instance->IsModified(), 1);
  instance->TakeAsUnchanged();
  EXPECT_EQ(instance->IsModified(), 0);
  EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << "nothing written";
  Object(a).state = {5};
  EXPECT_EQ(instance->IsModified(), 1) << "a later change counts";
  instance->TakeAsUnchanged();
  instance->SetSymbolBitmap(stamp.get());
  EXPECT_EQ(instance->IsModified(), 1);
}

TEST_F(DiagramFileTest, ApplicationKeyDecidesWhetherOpenAccepts) {
  struct Case {
    const char* savedUnder;
    const char* current;
    const char* programKey;  // null: no list
    int open;
    int load;
  } cases[] = {
      {"", "Other", nullptr, ENGINE_OK, ENGINE_OK},         // files without a key always open
      {"Mine", "Mine", nullptr, ENGINE_OK, ENGINE_OK},
      {"Mine", "Other", nullptr, ENGINE_E_KEY, ENGINE_OK},  // may only be loaded or inserted
      {"Mine", "Other", "Mine", ENGINE_OK, ENGINE_OK},      // a key of the program's list
      {"Mine", "Other", "Third", ENGINE_E_KEY, ENGINE_OK},
  };
  AddEditor();
  const std::string path = TempPath("tolq_keys.wvr");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.savedUnder) + " / " + c.current);
    Process().applicationKey = c.savedUnder;
    Process().programKeys.clear();
    ASSERT_EQ(instance->Save(path.c_str()), ENGINE_OK);
    Process().applicationKey = c.current;
    if (c.programKey)
      Process().programKeys.push_back(c.programKey);
    const std::size_t before = Process().instances.size();
    for (int opening = 0; opening < 2; ++opening) {
      EngineInstance* loaded = reinterpret_cast<EngineInstance*>(1);
      const int rc = opening ? service->OpenDiagram(path.c_str(), &loaded) : service->LoadDiagram(path.c_str(), &loaded);
      EXPECT_EQ(rc, opening ? c.open : c.load);
      EXPECT_EQ(loaded != nullptr, rc == ENGINE_OK);
      if (loaded)
        loaded->Release();
      EXPECT_EQ(Process().instances.size(), before);
    }
  }
  std::remove(path.c_str());
}

// A program prepared with the marker and its size as the data offset; the diagram is
// appended by WriteToFile and found by the offset given at start or by the marker.
TEST_F(DiagramFileTest, ApplicationDataIsFoundByOffsetAndByMarker) {
  BuildTwoLevels();
  constexpr int kStubSize = 4096;
  std::vector<char> stub(kStubSize, 'x');
  char digits[16] = {};
  std::snprintf(digits, sizeof digits, "%08d", kStubSize);
  std::memcpy(stub.data() + 1000, kProgramMarker.data(), kProgramMarker.size());
  std::memcpy(stub.data() + 1000 + kProgramMarker.size(), digits, kMarkerDigits);
  const std::string program = TempPath("tolq_program.exe");
  std::ofstream(program, std::ios::binary).write(stub.data(), kStubSize);
  const std::string saved = TempPath("tolq_program.wvr");
  ASSERT_EQ(instance->Save(saved.c_str()), ENGINE_OK);  // snapshots as the loaded copy's
  std::remove(saved.c_str());
  ASSERT_EQ(instance->WriteToFile(program.c_str(), 0), ENGINE_OK);

  struct Case {
    const char* what;
    int startOffset;
    int expected;
  } cases[] = {
      {"by the marker", 0, ENGINE_OK},
      {"by the offset", kStubSize, ENGINE_OK},
      {"by a wrong offset", kStubSize + 8, ENGINE_E_FORMAT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int args[2] = {c.startOffset, 0};
    EngineInstance* loaded = nullptr;
    EXPECT_EQ(service->LoadApplication(program.c_str(), args, &loaded), c.expected);
    EXPECT_EQ(loaded != nullptr, c.expected == ENGINE_OK);
    if (loaded) {
      EXPECT_EQ(DescribeDiagram(*static_cast<Instance*>(loaded)), DescribeDiagram(*instance));
      loaded->Release();
    }
  }
  std::remove(program.c_str());
}

// An element whose library cannot be created or cannot make the element becomes a
// placeholder when the diagram is opened: the load goes on, the result and the log say so,
// messages to it are dropped, and saving the loaded diagram writes its state bytes (indeed
// the whole file) unchanged. Loading to run or insert refuses such a file.
TEST_F(DiagramFileTest, MissingLibrariesLeavePlaceholdersThatSaveTheirBytesUnchanged) {
  static constexpr GUID kUnregistered = {0x0BADC0DE, 0x1234, 0x4321, {1, 2, 3, 4, 5, 6, 7, 8}};
  struct Case {
    const char* what;
    void (*spoil)(Element&);
    const char* logged;
  } cases[] = {
      {"unknown library class", [](Element& e) { e.libraryClsid = kUnregistered; },
       "{0BADC0DE-1234-4321-0102-030405060708} 1"},
      {"the library cannot make the type", [](Element& e) { e.typeNumber = testlib::kFails; },
       "{6F0D7A53-2C41-4C8E-9E0B-5A1D2E7C9B31} 99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    instance->Release();
    instance = Instance::Create("placeholder.wvr");
    BuildTwoLevels();
    Element& spoiled = *instance->top().Find(2);
    c.spoil(spoiled);
    const std::string path = TempPath("tolq_placeholder.wvr");
    const std::string again = TempPath("tolq_placeholder_again.wvr");
    ASSERT_EQ(instance->Save(path.c_str()), ENGINE_OK);

    Log().clear();
    EngineInstance* loaded = nullptr;
    ASSERT_EQ(service->OpenDiagram(path.c_str(), &loaded), ENGINE_W_REPLACED);
    ASSERT_NE(loaded, nullptr);
    auto& copy = *static_cast<Instance*>(loaded);
    const Element& placeholder = *copy.top().Find(2);
    EXPECT_TRUE(placeholder.placeholder);
    EXPECT_FALSE(copy.top().Find(1)->placeholder);
    EXPECT_EQ(placeholder.state, (std::vector<BYTE>{1, 2, 3, 250}));
    EXPECT_EQ(DescribeDiagram(copy), DescribeDiagram(*instance));
    EXPECT_EQ(copy.IsModified(), 0);

    const LogRecord* log = copy.GetLog();
    ASSERT_EQ(log->count, 1);
    EXPECT_EQ(log->entries[0].kind, LOGKIND_ERROR);
    EXPECT_EQ(log->entries[0].a, 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(log->entries[0].b), c.logged);

    BSTMESSAGE m{5, nullptr, 0, nullptr};
    copy.SendToRoot(&m);
    for (const auto& d : Log())
      EXPECT_NE(d.path, (std::vector<int>{2})) << "a placeholder took a message";
    EXPECT_FALSE(Log().empty()) << "the other elements still take theirs";

    ASSERT_EQ(copy.Save(again.c_str()), ENGINE_OK);
    EXPECT_EQ(ReadAll(again), ReadAll(path));
    loaded->Release();

    // Loaded to run or to be inserted, a diagram or program is taken only complete.
    const std::size_t before = Process().instances.size();
    loaded = reinterpret_cast<EngineInstance*>(1);
    EXPECT_EQ(service->LoadDiagram(path.c_str(), &loaded), ENGINE_E_LIBRARY);
    EXPECT_EQ(loaded, nullptr);
    const std::string program = TempPath("tolq_placeholder.exe");
    std::ofstream(program, std::ios::binary).write("MZ", 2);
    ASSERT_EQ(instance->WriteToFile(program.c_str(), 0), ENGINE_OK);
    const int startArgs[2] = {2, 0};
    loaded = reinterpret_cast<EngineInstance*>(1);
    EXPECT_EQ(service->LoadApplication(program.c_str(), startArgs, &loaded), ENGINE_E_LIBRARY);
    EXPECT_EQ(loaded, nullptr);
    EXPECT_EQ(Process().instances.size(), before);
    std::remove(program.c_str());
    std::remove(path.c_str());
    std::remove(again.c_str());
  }
}

// Changes of a saved image and the code its load must give.
TEST_F(DiagramFileTest, EditedImagesGiveTheirCodes) {
  BuildTwoLevels();
  const std::string path = TempPath("tolq_edits.wvr");
  ASSERT_EQ(instance->Save(path.c_str()), ENGINE_OK);
  const std::vector<std::uint8_t> saved = ReadAll(path);
  std::remove(path.c_str());
  ASSERT_GT(saved.size(), sizeof(FileHeader));

  struct Case {
    const char* what;
    void (*edit)(std::vector<std::uint8_t>&);
    int expected;
  } cases[] = {
      {"unchanged", [](std::vector<std::uint8_t>&) {}, ENGINE_OK},
      {"unknown chunk at the end",
       [](std::vector<std::uint8_t>& image) {
         const ChunkHeader extra{ChunkTag("XTRA"), 4};
         const auto* bytes = reinterpret_cast<const std::uint8_t*>(&extra);
         image.insert(image.end(), bytes, bytes + sizeof extra);
         image.insert(image.end(), {1, 2, 3, 4});
         SealImage(image);
       },
       ENGINE_OK},
      {"newer version",
       [](std::vector<std::uint8_t>& image) {
         image[offsetof(FileHeader, version)] = static_cast<std::uint8_t>(kFileVersion + 1);
       },
       ENGINE_E_NEWER},
      {"one byte short", [](std::vector<std::uint8_t>& image) { image.pop_back(); }, ENGINE_E_FORMAT},
      {"a changed byte, not resealed", [](std::vector<std::uint8_t>& image) { image[image.size() / 2] ^= 0x10; },
       ENGINE_E_FORMAT},
      {"header only",
       [](std::vector<std::uint8_t>& image) {
         image.resize(sizeof(FileHeader));
         SealImage(image);
       },
       ENGINE_E_FORMAT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> image = saved;
    c.edit(image);
    Instance* loaded = nullptr;
    EXPECT_EQ(LoadDiagramImage(image, "edited.wvr", KeyCheck::kIgnoreKey, &loaded), c.expected);
    EXPECT_EQ(loaded != nullptr, c.expected == ENGINE_OK);
    if (loaded) {
      EXPECT_EQ(DescribeDiagram(*loaded), DescribeDiagram(*instance));
      loaded->Release();
    }
  }
}

// Truncations at every length and a flipped bit at every byte, each resealed so that the
// loader, not the checksum, has to notice: a clear code, and never an instance left over.
TEST_F(DiagramFileTest, DamagedImagesNeverCrashAndLeaveNoInstance) {
  BuildTwoLevels();
  const std::string path = TempPath("tolq_mutations.wvr");
  ASSERT_EQ(instance->Save(path.c_str()), ENGINE_OK);
  const std::vector<std::uint8_t> saved = ReadAll(path);
  std::remove(path.c_str());

  const std::size_t before = Process().instances.size();
  int loadedCount = 0, refused = 0;
  auto check = [&](const std::vector<std::uint8_t>& image) {
    Instance* loaded = nullptr;
    const int rc = LoadDiagramImage(image, "mutated.wvr", KeyCheck::kIgnoreKey, &loaded);
    const bool clear = rc == ENGINE_OK || rc == ENGINE_E_FORMAT || rc == ENGINE_E_NEWER || rc == ENGINE_E_LIBRARY;
    const bool withPlaceholders = rc == ENGINE_W_REPLACED;  // a changed class or type
    EXPECT_TRUE(clear || withPlaceholders) << "code " << rc;
    EXPECT_EQ(loaded != nullptr, rc == ENGINE_OK || withPlaceholders);
    if (loaded) {
      ++loadedCount;
      loaded->Release();
    } else {
      ++refused;
    }
    EXPECT_EQ(Process().instances.size(), before);
  };
  for (std::size_t length = sizeof(FileHeader); length < saved.size(); ++length) {
    std::vector<std::uint8_t> image(saved.begin(), saved.begin() + length);
    SealImage(image);
    check(image);
  }
  for (std::size_t at = sizeof(FileHeader); at < saved.size(); ++at) {
    for (const int bit : {static_cast<int>(at % 8), static_cast<int>(7 - at % 8)}) {
      std::vector<std::uint8_t> image = saved;
      image[at] ^= static_cast<std::uint8_t>(1u << bit);
      SealImage(image);
      check(image);
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(loadedCount, 0);  // bits of positions, names and states change only values
}


// ---------------------------------------------------------------------------------------
// Hostile files: each class of fault at its budget's limit and one past it, built field by
// field. Each gives its clear code, commits memory bounded by the file's size, leaves no
// instance behind, and the process goes on working (a new diagram saves and loads).
// ---------------------------------------------------------------------------------------
using Image = std::vector<std::uint8_t>;

Image Finished(ChunkWriter& out) { return out.Finish(); }

// A top level holding `pins` pins in table A of its boundary or of its one element.
Image PinTableImage(int pins, bool onElement) {
  ChunkWriter out(0, "");
  BeginLevel(out, 1, onElement ? 2 : 1, onElement ? 0 : pins);
  if (onElement)
    WriteElement(out, 1, 1, testlib::CLSID_RecordingLibrary, testlib::kRecorder, pins);
  return Finished(out);
}

// `levels` components, each holding one element with id `id` and next id `nextId`.
Image HighIdsInManyLevels(int levels, int id, int nextId) {
  ChunkWriter out(0, "");
  BeginLevel(out, 1, levels + 1);
  WriteOneElementLevels(out, levels, testlib::CLSID_RecordingLibrary, testlib::kRecorder, 1, id, nextId);
  return Finished(out);
}

// Components inside components, `depth` levels below the top.
Image NestedLevels(int depth) {
  ChunkWriter out(0, "");
  BeginLevel(out, 1, 2);
  for (int i = 0; i < depth; ++i) {
    BeginComponent(out, 1, i + 2);
    BeginLevel(out, i + 2, i + 1 < depth ? 2 : 1);
  }
  return Finished(out);
}

// Two recorders with `count` drawn connections on one output pin.
Image ConnectionsOnOnePin(int count) {
  ChunkWriter out(0, "");
  BeginLevel(out, 1, 3);
  WriteElement(out, 1, 1, testlib::CLSID_RecordingLibrary, testlib::kRecorder, 1, 1);
  WriteElement(out, 2, 2, testlib::CLSID_RecordingLibrary, testlib::kRecorder, 1, 1);
  WriteConnections(out, {1, 2}, 1, 2, count);
  return Finished(out);
}

Image FormatChain(int depth) {
  ChunkWriter out(0, "");
  WriteFormatChain(out, depth);
  BeginLevel(out, 1, 1);
  return Finished(out);
}

Image OneElement(const GUID& clsid, int type) {
  ChunkWriter out(0, "");
  BeginLevel(out, 1, 2);
  WriteElement(out, 1, 1, clsid, type);
  return Finished(out);
}

Image KeyedEmptyDiagram(const char* key) {
  ChunkWriter out(0, key);
  BeginLevel(out, 1, 1);
  return Finished(out);
}

// The key's length made to swallow the rest of the body: nothing of the diagram is left.
Image KeySwallowingTheBody() {
  Image image = KeyedEmptyDiagram("K");
  const std::uint32_t length = static_cast<std::uint32_t>(image.size() - sizeof(FileHeader) - 8);
  std::memcpy(image.data() + sizeof(FileHeader) + 4, &length, sizeof length);
  SealImage(image);
  return image;
}

Image NewerVersion() {
  Image image = KeyedEmptyDiagram("");
  const std::uint32_t version = kFileVersion + 1;
  std::memcpy(image.data() + offsetof(FileHeader, version), &version, sizeof version);
  return image;
}

Image MagicThenText() {
  const std::string text = "TOLQDGM1 ist hier nur der Anfang eines Textes, keine Datei.\r\n";
  return Image(text.begin(), text.end());
}

void WriteFile(const std::string& path, const Image& image) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());
}

TEST_F(DiagramFileTest, HostileFilesGiveClearCodesWithinTheirBudgets) {
  constexpr int kManyLevels = 300;
  constexpr int kConnections = 20000;
  struct Case {
    const char* what;
    Image image;
    int open;  // OpenDiagram (under a foreign application key)
    int load;  // LoadDiagram
  };
  const Case cases[] = {
      // Pin tables: a table holds kMaxPinCapacity pins.
      {"boundary pins at the limit", PinTableImage(kMaxPinCapacity, false), ENGINE_OK, ENGINE_OK},
      {"boundary pins one past", PinTableImage(kMaxPinCapacity + 1, false), ENGINE_E_FORMAT, ENGINE_E_FORMAT},
      {"element pins one past", PinTableImage(kMaxPinCapacity + 1, true), ENGINE_E_FORMAT, ENGINE_E_FORMAT},
      // Element ids: high ids cost nothing; the next id is bounded.
      {"highest ids in many levels", HighIdsInManyLevels(kManyLevels, kMaxElementId - 1, kMaxElementId), ENGINE_OK,
       ENGINE_OK},
      {"next id one past", HighIdsInManyLevels(1, 1, kMaxElementId + 1), ENGINE_E_FORMAT, ENGINE_E_FORMAT},
      // Nesting of components.
      {"nesting at the limit", NestedLevels(kMaxLevelNesting), ENGINE_OK, ENGINE_OK},
      {"nesting one past", NestedLevels(kMaxLevelNesting + 1), ENGINE_E_FORMAT, ENGINE_E_FORMAT},
      // Many records on one key: drawn connections on one pin load in linear time.
      {"connections on one pin", ConnectionsOnOnePin(kConnections), ENGINE_OK, ENGINE_OK},
      // Member chains of user formats.
      {"format chain at the limit", FormatChain(FormatCatalog::kMaxNesting), ENGINE_OK, ENGINE_OK},
      {"format chain one past", FormatChain(FormatCatalog::kMaxNesting + 1), ENGINE_E_FORMAT, ENGINE_E_FORMAT},
      // A library that refuses the type.
      {"type the library refuses", OneElement(testlib::CLSID_RecordingLibrary, testlib::kFails), ENGINE_W_REPLACED,
       ENGINE_E_LIBRARY},
      // The container first, then the version, then the structure, then the key.
      {"magic, then text", MagicThenText(), ENGINE_E_FORMAT, ENGINE_E_FORMAT},
      {"intact and newer", NewerVersion(), ENGINE_E_NEWER, ENGINE_E_NEWER},
      {"key swallowing the body", KeySwallowingTheBody(), ENGINE_E_FORMAT, ENGINE_E_FORMAT},
      {"sound body, foreign key", KeyedEmptyDiagram("Fremd"), ENGINE_E_KEY, ENGINE_OK},
  };
  Process().applicationKey = "Eigen";
  const std::string path = TempPath("tolq_hostile.wvr");
  const std::string healthy = TempPath("tolq_healthy.wvr");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(path, c.image);
    const std::size_t before = Process().instances.size();
    for (int opening = 0; opening < 2; ++opening) {
      const double heapBefore = HeapBytesInUse();
      EngineInstance* loaded = reinterpret_cast<EngineInstance*>(1);
      const int rc = opening ? service->OpenDiagram(path.c_str(), &loaded) : service->LoadDiagram(path.c_str(), &loaded);
      EXPECT_EQ(rc, opening ? c.open : c.load) << (opening ? "open" : "load");
      EXPECT_EQ(loaded != nullptr, EngineSucceeded(rc, opening == 1));
      // A level costs a few kilobytes of records however few bytes it takes in the file.
      EXPECT_LT(HeapBytesInUse() - heapBefore, 64.0 * c.image.size() + (4 << 20));
      if (loaded) {
        if (std::string(c.what) == "connections on one pin") {
          const ComponentNode& source = static_cast<Instance*>(loaded)->top().Find(1)->record;
          int count = 0;
          for (const ConnectionNode* w = source.outputLists[0]; w; w = w->next)
            EXPECT_EQ(w->junctionBits, count++) << "saved order";
          EXPECT_EQ(count, kConnections);
        }
        loaded->Release();
      }
      EXPECT_EQ(Process().instances.size(), before);
    }
    // Healthy afterwards: a new diagram saves and loads.
    EngineInstance* fresh = nullptr;
    ASSERT_EQ(service->NewDiagram(healthy.c_str(), &fresh), ENGINE_OK);
    ASSERT_EQ(fresh->Save(healthy.c_str()), ENGINE_OK);
    fresh->Release();
    EngineInstance* again = nullptr;
    EXPECT_EQ(service->LoadDiagram(healthy.c_str(), &again), ENGINE_OK);
    if (again)
      again->Release();
  }
  std::remove(path.c_str());
  std::remove(healthy.c_str());
}

// `count` elements side by side in the top level.
Image PlainElements(int count) {
  ChunkWriter out(0, "");
  BeginLevel(out, 1, count + 1);
  for (int i = 0; i < count; ++i)
    WriteElement(out, i + 1, i + 1, testlib::CLSID_RecordingLibrary, testlib::kRecorder);
  return Finished(out);
}

// A load and release of `image`, for CostRatio.
auto LoadOf(const Image& image) {
  return [&image] {
    Instance* loaded = nullptr;
    ASSERT_EQ(LoadDiagramImage(image, "cost.wvr", KeyCheck::kIgnoreKey, &loaded), ENGINE_OK);
    loaded->Release();
  };
}

// A component level costs what a few elements cost: a file of a thousand components of one
// element each loads in a small multiple of the time of a thousand elements in one level,
// and a file of more levels than a file may hold is refused before anything is built.
TEST_F(DiagramFileTest, AComponentLevelCostsAFewElements) {
  constexpr int kCount = 1000;
  const Image levels = HighIdsInManyLevels(kCount, 1, 2);
  const Image plain = PlainElements(kCount);
  constexpr double kMostRatio = 3.0;
  const double ratio = tolq::testing::CostRatio(kMostRatio, LoadOf(plain), LoadOf(levels));
  RecordProperty("cost_ratio", std::to_string(ratio));
  EXPECT_LT(ratio, kMostRatio);

  const std::size_t before = Process().instances.size();
  Instance* loaded = nullptr;
  // The top level and kMaxLevels components.
  EXPECT_EQ(LoadDiagramImage(HighIdsInManyLevels(kMaxLevels, 1, 2), "levels.wvr", KeyCheck::kIgnoreKey, &loaded),
            ENGINE_E_FORMAT);
  EXPECT_EQ(loaded, nullptr);
  EXPECT_EQ(Process().instances.size(), before);
}

// What a loaded diagram of many component levels commits is given back when it is released:
// four rounds of loading and releasing leave the process as large as one did.
TEST_F(DiagramFileTest, ReleasedLevelsGiveTheirMemoryBack) {
  const Image levels = HighIdsInManyLevels(100, 1, 2);
  double afterFirst = 0;
  for (int round = 1; round <= 4; ++round) {
    Instance* loaded = nullptr;
    ASSERT_EQ(LoadDiagramImage(levels, "levels.wvr", KeyCheck::kIgnoreKey, &loaded), ENGINE_OK);
    loaded->Release();
    if (round == 1)
      afterFirst = tolq::testing::CommittedBytes();
  }
  const double afterLast = tolq::testing::CommittedBytes();
  ASSERT_GT(afterFirst, 0.0);
  EXPECT_LT(afterLast - afterFirst, 512.0 * 1024) << "committed after the first round " << afterFirst
                                                  << " bytes, after the fourth " << afterLast;
}

// A format's names are looked up and listed in time linear in their number: one format of
// 10,000 names loads in about the time of ten formats of 1,000 names each (a lookup or list
// rebuilt for each name would make it ten times as long), and keeps them in their saved order.
TEST_F(DiagramFileTest, AFormatOfManyNamesLoadsInLinearTime) {
  auto formatsOfNames = [](int formats, int namesEach) {
    ChunkWriter out(0, "");
    WriteEnumerations(out, formats, namesEach);
    BeginLevel(out, 1, 1);
    return Finished(out);
  };
  // The same names in both files, so that both outgrow the caches alike: only how they are
  // grouped differs.
  constexpr int kRounds = 7;
  const Image spread = formatsOfNames(10, 1000);
  const Image many = formatsOfNames(1, 10000);
  constexpr double kMostRatio = 3.0;
  const double ratio = tolq::testing::CostRatio(kMostRatio, LoadOf(spread), LoadOf(many), kRounds);
  RecordProperty("cost_ratio", std::to_string(ratio));
  EXPECT_LT(ratio, kMostRatio);

  Instance* loaded = nullptr;
  ASSERT_EQ(LoadDiagramImage(many, "names.wvr", KeyCheck::kIgnoreKey, &loaded), ENGINE_OK);
  int count = 0;
  FormatListEntry8* entries = nullptr;
  loaded->GetFormatList(&count, &entries);
  ASSERT_EQ(count, FORMAT_LAST_BUILTIN + 10000);
  EXPECT_STREQ(entries[FORMAT_LAST_BUILTIN].name, "Wert0_0");
  EXPECT_STREQ(entries[count - 1].name, "Wert0_9999");
  EXPECT_EQ(entries[count - 1].id, FORMAT_USER_FIRST);
  loaded->Release();
}

// Importing the deepest format of a chain (what pasting between diagrams does) nests no
// deeper than the catalogue allows, and gives the same chain in the target.
TEST_F(DiagramFileTest, DeepestFormatOfAChainImports) {
  Instance* loaded = nullptr;
  ASSERT_EQ(LoadDiagramImage(FormatChain(FormatCatalog::kMaxNesting), "chain.wvr", KeyCheck::kIgnoreKey, &loaded),
            ENGINE_OK);
  const int deepest = FORMAT_USER_FIRST + FormatCatalog::kMaxNesting - 1;
  EXPECT_EQ(loaded->CopyConnectionFormat(deepest, instance), deepest);
  EXPECT_STREQ(instance->GetFormatName(deepest), ("Glied" + std::to_string(FormatCatalog::kMaxNesting - 1)).c_str());
  loaded->Release();
}

// Inserting an element file whose element the library refuses gives the placeholder
// warning, as opening it does, and never the library's own HRESULT.
TEST_F(DiagramFileTest, ElementFileWithARefusedTypeInsertsAPlaceholder) {
  static constexpr GUID kUnregistered = {0x0BADC0DE, 0x1234, 0x4321, {1, 2, 3, 4, 5, 6, 7, 8}};
  struct Case {
    const char* what;
    GUID clsid;
    int type;
  } cases[] = {
      {"type refused", testlib::CLSID_RecordingLibrary, testlib::kFails},
      {"library missing", kUnregistered, testlib::kRecorder},
  };
  AddEditor();
  const std::string path = TempPath("tolq_refused.gec");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(path, OneElement(c.clsid, c.type));
    int d[3] = {};
    int identity = 0;
    ASSERT_EQ(instance->LoadElementFile(path.c_str(), d, &identity), ENGINE_W_REPLACED);
    const Element* component = instance->top().Find(d[0]);
    ASSERT_NE(component, nullptr);
    ASSERT_EQ(component->kind, KIND_DIAGRAM);
    EXPECT_TRUE(component->inner->Find(1)->placeholder);
  }
  std::remove(path.c_str());
}

}  // namespace
}  // namespace tolq::engine::testing
