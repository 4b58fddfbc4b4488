// Shared pieces of the editor tests: byte images of state buffers and an element fixture
// with a recording message engine.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/EngineServices.h"
#include "testing/framework/FakeEngine.h"
#include "testing/framework/SavedState.h"

namespace tolq::editor::testing {

using Bytes = std::vector<BYTE>;

// The texts of one column of a list view, line by line.
inline std::vector<std::string> ListViewColumn(HWND list, int column) {
  std::vector<std::string> texts;
  const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[2048] = {};
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, i, reinterpret_cast<LPARAM>(&item));
    texts.push_back(text);
  }
  return texts;
}

inline void PutWord(Bytes& out, int32_t word) {
  const BYTE* p = reinterpret_cast<const BYTE*>(&word);
  out.insert(out.end(), p, p + 4);
}

inline void PutRecord(Bytes& out, const void* data, int length) {
  PutWord(out, length);
  const BYTE* p = static_cast<const BYTE*>(data);
  out.insert(out.end(), p, p + length);
}

// A 32-byte raster record {text, four words}.
inline Bytes RasterRecordBytes(const char* text, int32_t sx, int32_t sy, int32_t cx, int32_t cy) {
  Bytes record(16, 0);
  std::memcpy(record.data(), text, std::min<size_t>(std::strlen(text), 15));
  for (int32_t w : {sx, sy, cx, cy})
    PutWord(record, w);
  return record;
}

using ::tolq::testing::SavedState;

// The slots an engine object was called through in order, leaving out reference counting.
inline std::vector<int> CalledSlots(const tolq::testing::FakeObject& object) {
  std::vector<int> slots;
  for (const auto& call : object.Calls())
    if (call.slot != tolq::testing::FakeEngineInstance::kAddRef &&
        call.slot != tolq::testing::FakeEngineInstance::kRelease)
      slots.push_back(call.slot);
  return slots;
}

// An element fixture whose outputs reach a fake message engine.
class WithEngine : public ::testing::Test {
 protected:
  void TearDown() override {
    ReleaseMessageEngine();
    ReleaseSystemService();
  }
  tolq::testing::FakeMessageEngine engine_;
  tolq::testing::ScopedClassRegistration registration_{CLSID_MessageEngine, &engine_};
  SCPU* context_ = engine_.MakeContext({3, 4});
};

// A BMP file image of 2 x 2 pixels: red, green on top; blue, yellow below.
inline std::vector<BYTE> FourColourBmp() {
  const BYTE rows[] = {0xFF, 0, 0,    0, 0xFF, 0xFF, 0, 0,    // bottom: blue, yellow
                       0, 0, 0xFF,    0, 0xFF, 0,    0, 0};   // top: red, green
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + sizeof rows;
  info.biSize = sizeof info;
  info.biWidth = info.biHeight = 2;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biSizeImage = sizeof rows;
  std::vector<BYTE> image(reinterpret_cast<BYTE*>(&file), reinterpret_cast<BYTE*>(&file) + sizeof file);
  image.insert(image.end(), reinterpret_cast<BYTE*>(&info), reinterpret_cast<BYTE*>(&info) + sizeof info);
  image.insert(image.end(), rows, rows + sizeof rows);
  return image;
}

}  // namespace tolq::editor::testing
