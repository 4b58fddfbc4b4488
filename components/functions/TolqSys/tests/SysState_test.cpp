// State blocks of all fifteen types: written and read back unchanged, and damaged blocks
// read without reaching outside them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "framework/EngineServices.h"
#include "testing/framework/GuardedBuffer.h"
#include "SysFixture.h"
#include "SysLibrary.h"

namespace tolq::sys::testing {
namespace {

using tolq::testing::SavedState;

std::unique_ptr<CElemObjectBase> New(int type) {
  CElemObjectUnknown* element = nullptr;
  EXPECT_EQ(CreateSysElement(type, &element), S_OK);
  return std::unique_ptr<CElemObjectBase>(static_cast<CElemObjectBase*>(element));
}

// An input without a delivery around it (the handlers used here send nothing).
void Put(CElemObjectBase* element, int input, void* data) { element->MessageToElObj(nullptr, 0, input, data); }
void PutText(CElemObjectBase* element, int input, const std::string& text) {
  TextInput value(text);
  Put(element, input, value.data());
}

// Gives each type settings other than its defaults, where it has settings.
void Configure(int type, CElemObjectBase* element) {
  switch (type) {
    case kTypeFile:
      PutText(element, 4, "C:\\Gr\xF6\xDF" "e.txt");
      PutText(element, 5, "C:\\Ziel.txt");
      static_cast<CFile*>(element)->SetOverwrite(0);
      break;
    case kTypeDirectory: PutText(element, 3, "C:\\Ordner mit Leerzeichen"); break;
    case kTypeDirectoryNames: static_cast<CDirectoryNames*>(element)->SetSelection(9); break;
    case kTypeRegistry: {
      auto* registry = static_cast<CRegistry*>(element);
      registry->SetRoot(HKEY_CURRENT_USER);
      registry->SetAccess(KEY_READ | KEY_WRITE);
      PutText(element, 3, "Software\\TolqTest\\gibt es nicht");
      break;
    }
    case kTypeFileSearch: {
      PutText(element, 3, "C:\\Suche");
      PutText(element, 4, "*.txt");
      int32_t on = 1;
      Put(element, 6, &on);
      break;
    }
    case kTypeFileAttributes: PutText(element, 3, "C:\\a.txt"); break;
    case kTypeDriveAttributes: PutText(element, 3, "q:"); break;
    case kTypeCreateProcess: {
      PutText(element, 3, "C:\\Mein Programm\\x.exe");
      PutText(element, 4, "eins zwei");
      PutText(element, 5, "C:\\Arbeit");
      int32_t mode = 3;
      Put(element, 6, &mode);
      break;
    }
    case kTypeInsertFAttributes: static_cast<CInsertFAttributes*>(element)->SetFlags({1, 1, 0, 0, 1, 0, 1}); break;
    case kTypeHelp: PutText(element, 3, "C:\\Hilfe.hlp"); break;
    default: break;
  }
}

// The registry's path input reports on its output outside any delivery here: the message
// engine that the framework finds for it is let go after each test.
class SysState : public ::testing::Test {
 protected:
  void TearDown() override { tolq::ReleaseMessageEngine(); }
};

TEST_F(SysState, EveryTypeReadsBackWhatItWrote) {
  for (int type = 1; type <= kSysClassCount; ++type) {
    SCOPED_TRACE(type);
    auto written = New(type);
    Configure(type, written.get());
    const std::vector<BYTE> state = SavedState(*written);
    ASSERT_GT(state.size(), 20u);
    auto read = New(type);
    GuardedBuffer guarded(state);
    ASSERT_EQ(read->LoadState(guarded.data(), static_cast<int>(state.size())), 0);
    EXPECT_EQ(SavedState(*read), state);
    EXPECT_EQ(std::memcmp(&state[8], kSysVersion, kVersionSize), 0) << "the version record leads";
  }
}

// The first own record of a block: {length, bytes} after the head.
constexpr std::size_t kFirstRecord = 4;

// A block's head and its version record.
std::vector<BYTE> VersionedHead() {
  const int32_t head[2] = {-1, kVersionSize};
  std::vector<BYTE> block(sizeof head + kVersionSize);
  std::memcpy(block.data(), head, sizeof head);
  std::memcpy(block.data() + sizeof head, kSysVersion, kVersionSize);
  return block;
}

TEST_F(SysState, DamagedBlocksGiveDefaultsOrWhatTheyHold) {
  for (int type = 1; type <= kSysClassCount; ++type) {
    SCOPED_TRACE(type);
    auto configured = New(type);
    Configure(type, configured.get());
    const std::vector<BYTE> state = SavedState(*configured);
    const std::vector<BYTE> defaults = SavedState(*New(type));

    // Another version text: the defaults stay.
    std::vector<BYTE> otherVersion = state;
    otherVersion[kFirstRecord + 4 + 9] = '2';  // "Version 02.0000"
    {
      auto read = New(type);
      GuardedBuffer guarded(otherVersion);
      read->LoadState(guarded.data(), static_cast<int>(otherVersion.size()));
      EXPECT_EQ(SavedState(*read), defaults);
    }
    // Every truncation: nothing read outside the block, and the element still writes.
    for (std::size_t size = 0; size < state.size(); ++size) {
      std::vector<BYTE> cut(state.begin(), state.begin() + static_cast<std::ptrdiff_t>(size));
      auto read = New(type);
      GuardedBuffer guarded(cut);
      read->LoadState(size ? guarded.data() : nullptr, static_cast<int>(size));
      EXPECT_FALSE(SavedState(*read).empty());
    }
    // Own records of 3 bytes (shorter than a flag) and texts without a terminator.
    for (const std::vector<BYTE>& record : {std::vector<BYTE>{7, 0, 0}, std::vector<BYTE>{'a', 'b', 'c', 'd', 'e'}}) {
      std::vector<BYTE> block = VersionedHead();
      for (int i = 0; i < 8; ++i) {
        const int32_t length = static_cast<int32_t>(record.size());
        const BYTE* l = reinterpret_cast<const BYTE*>(&length);
        block.insert(block.end(), l, l + 4);
        block.insert(block.end(), record.begin(), record.end());
      }
      auto read = New(type);
      GuardedBuffer guarded(block);
      read->LoadState(guarded.data(), static_cast<int>(block.size()));
      EXPECT_FALSE(SavedState(*read).empty());
    }
  }
}

TEST_F(SysState, ShortRecordsLeaveTheFieldsAndUnterminatedTextsAreTakenWhole) {
  std::vector<BYTE> block = VersionedHead();
  auto append = [&](std::vector<BYTE> bytes) {
    const int32_t length = static_cast<int32_t>(bytes.size());
    const BYTE* l = reinterpret_cast<const BYTE*>(&length);
    block.insert(block.end(), l, l + 4);
    block.insert(block.end(), bytes.begin(), bytes.end());
  };
  append({'z', 'i', 'e', 'l'});  // target without its zero, at the block's end
  append({'q', 'u', 'e', 'l', 'l', 'e', 0});
  append({0, 0, 0});  // a 3-byte choice
  CFile file;
  GuardedBuffer guarded(block);
  file.LoadState(guarded.data(), static_cast<int>(block.size()));
  EXPECT_EQ(file.Target(), "ziel");
  EXPECT_EQ(file.Source(), "quelle");
  EXPECT_EQ(file.Overwrite(), 1);

  // A process block whose show mode is out of range, and a 300-character registry path.
  CCreateProcess process;
  std::vector<BYTE> processBlock(block.begin(), block.begin() + 8 + kVersionSize);
  block.swap(processBlock);
  append({'p', 0});
  append({0});
  append({});
  append({9, 0});
  GuardedBuffer processBytes(block);
  process.LoadState(processBytes.data(), static_cast<int>(block.size()));
  EXPECT_EQ(process.Program(), "p");
  EXPECT_EQ(process.Show(), kShowNormal);

  block.resize(8 + kVersionSize);
  append({1, 0, 0, 0x80});
  append(std::vector<BYTE>(300, 'k'));
  CRegistry registry;
  GuardedBuffer registryBytes(block);
  registry.LoadState(registryBytes.data(), static_cast<int>(block.size()));
  EXPECT_EQ(registry.Root(), HKEY_CURRENT_USER);
  EXPECT_EQ(registry.Path().size(), 259u);
}

}  // namespace
}  // namespace tolq::sys::testing
