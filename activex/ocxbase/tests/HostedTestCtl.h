// What the tests of the hosting base share: the test control's state record and its second
// build that a test registers and unregisters itself, values for the control, what its window
// shows, and a saved element state taken apart into the records of its control properties.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <olectl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ElemObjectUIOcx.h"
#include "base/Handles.h"
#include "TestCtlDescription.h"
#include "TestCtlState.h"

namespace tolq::testing {

// The state record of the test control as COM loaded it into this process (it loads the
// same module).
inline tolq::testctl::State* TestCtlState() {
  const HMODULE module = LoadLibraryA(StagedPath(kTestCtlPath).c_str());
  const auto accessor = reinterpret_cast<tolq::testctl::StateAccessor>(
      reinterpret_cast<void*>(GetProcAddress(module, tolq::testctl::kStateExport)));
  return accessor ? accessor() : nullptr;
}

inline VARIANT Long(LONG v) {
  VARIANT out;
  VariantInit(&out);
  out.vt = VT_I4;
  out.lVal = v;
  return out;
}

// A text value; a null text gives a null string.
inline VARIANT Text(const wchar_t* text) {
  VARIANT out;
  VariantInit(&out);
  out.vt = VT_BSTR;
  out.bstrVal = text ? SysAllocString(text) : nullptr;
  return out;
}

// The window's own visibility, whatever its parent's.
inline bool Shown(HWND window) { return (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) != 0; }

inline std::string WindowText(HWND window) {
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// The second build of the test control, registered by the test itself and gone again.
class GoneControl {
 public:
  GoneControl() : module_(LoadLibraryA(StagedPath(kTestCtlGonePath).c_str())) {
    register_ = Entry("DllRegisterServer");
    unregister_ = Entry("DllUnregisterServer");
    const auto accessor = reinterpret_cast<tolq::testctl::StateAccessor>(
        reinterpret_cast<void*>(GetProcAddress(module_.get(), tolq::testctl::kStateExport)));
    state_ = accessor ? accessor() : nullptr;
  }
  ~GoneControl() {
    if (registered_ && unregister_)
      unregister_();
  }
  GoneControl(const GoneControl&) = delete;
  GoneControl& operator=(const GoneControl&) = delete;

  bool Ready() const { return register_ && unregister_ && state_; }
  tolq::testctl::State* state() const { return state_; }
  HRESULT Register() {
    registered_ = true;
    return register_();
  }
  HRESULT Unregister() {
    registered_ = false;
    return unregister_();
  }

 private:
  using EntryPoint = HRESULT(STDAPICALLTYPE*)();
  EntryPoint Entry(const char* name) {
    return reinterpret_cast<EntryPoint>(reinterpret_cast<void*>(GetProcAddress(module_.get(), name)));
  }
  tolq::UniqueModule module_;
  EntryPoint register_ = nullptr;
  EntryPoint unregister_ = nullptr;
  tolq::testctl::State* state_ = nullptr;
  bool registered_ = false;
};

// Makes the test control save the object properties of `objects` (a bit per ObjectProperty)
// besides the plain ones, each with a value of its own.
inline void PersistEveryKind(tolq::testctl::State* state, int objects) {
  state->switches.persistObjects = objects;
  state->objects = {};
  state->objects.fontWeight = 700;
  state->objects.fontItalic = 1;
  state->objects.fontUnderline = 1;
  state->objects.fontStrike = 1;
  state->objects.fontCharset = 204;  // RUSSIAN_CHARSET
  state->objects.metafileWidth = 2000;
  state->objects.metafileHeight = 1000;
  std::memcpy(state->objects.streamBytes, "Strom-01", 8);
  std::memcpy(state->objects.persistedBytes, "Objekt-2", 8);
  state->objects.innerValue = 77;
  state->persisted = {0x41, -3, 1.5f, -2.25, {{123456, 0}}, 40000.5, VARIANT_TRUE, E_FAIL};
}

// Forgets what the control holds and found, so that the next control's load shows.
inline void ForgetEveryKind(tolq::testctl::State* state) {
  state->value = 0;
  state->persisted = {};
  state->loaded = {};
}

// The next control loaded what PersistEveryKind made the control save.
inline void ExpectEveryKindBack(const tolq::testctl::State& state) {
  using namespace tolq::testctl;
  EXPECT_EQ(state.persisted.byteValue, 0x41);
  EXPECT_EQ(state.persisted.shortValue, -3);
  EXPECT_EQ(state.persisted.single, 1.5f);
  EXPECT_EQ(state.persisted.dbl, -2.25);
  EXPECT_EQ(state.persisted.money.int64, 123456);
  EXPECT_EQ(state.persisted.date, 40000.5);
  EXPECT_EQ(state.persisted.flag, VARIANT_TRUE);
  EXPECT_EQ(state.persisted.error, E_FAIL);
  const ObjectsLoaded& loaded = state.loaded;
  EXPECT_EQ(loaded.font, 1);
  EXPECT_EQ(loaded.fontWeight, 700);
  EXPECT_TRUE(loaded.fontBold);
  EXPECT_TRUE(loaded.fontItalic);
  EXPECT_TRUE(loaded.fontUnderline);
  EXPECT_TRUE(loaded.fontStrike);
  EXPECT_EQ(loaded.fontCharset, 204);
  EXPECT_EQ(loaded.pictureType[kBitmap256Property], PICTYPE_BITMAP);
  EXPECT_EQ(loaded.paletteEntries[kBitmap256Property], 256);
  EXPECT_EQ(loaded.pictureType[kBitmap16Property], PICTYPE_BITMAP);
  EXPECT_EQ(loaded.paletteEntries[kBitmap16Property], 0);
  EXPECT_EQ(loaded.pictureType[kIconProperty], PICTYPE_ICON);
  EXPECT_EQ(loaded.iconColour[kIconProperty], 1);
  EXPECT_EQ(loaded.pictureType[kMonoIconProperty], PICTYPE_ICON);
  EXPECT_EQ(loaded.iconColour[kMonoIconProperty], 0);
  EXPECT_EQ(loaded.pictureType[kMetafileProperty], PICTYPE_METAFILE);
  EXPECT_EQ(loaded.width[kMetafileProperty], 2000);
  EXPECT_EQ(loaded.height[kMetafileProperty], 1000);
  EXPECT_EQ(loaded.pictureType[kEnhMetafileProperty], PICTYPE_ENHMETAFILE);
  EXPECT_EQ(loaded.streamLength, 8);
  EXPECT_EQ(std::memcmp(loaded.streamBytes, "Strom-01", 8), 0);
  EXPECT_EQ(loaded.persistedLoads, 1);
  EXPECT_EQ(std::memcmp(loaded.persistedBytes, "Objekt-2", 8), 0);
  EXPECT_EQ(loaded.innerLoads, 1);
  EXPECT_EQ(loaded.innerValue, 77) << "the nested Value, told apart inside the nested load";
}

// A saved element state of the hosting base taken apart: the records of section -4 (which
// the base writes first) and the bytes after them; put together again by Bytes().
struct OcxState {
  std::vector<std::vector<BYTE>> records;
  std::vector<BYTE> rest;

  static OcxState Of(const std::vector<BYTE>& state) {
    OcxState out;
    size_t at = kStart;  // head and the section marker
    while (at + 4 <= state.size()) {
      int32_t length = 0;
      std::memcpy(&length, state.data() + at, 4);
      if (length < 0 || static_cast<size_t>(length) > state.size() - at - 4)
        break;
      out.records.emplace_back(state.begin() + at + 4, state.begin() + at + 4 + length);
      at += 4 + length;
    }
    out.rest.assign(state.begin() + std::min(at, state.size()), state.end());
    return out;
  }
  std::vector<BYTE> Bytes() const {
    const int32_t start[3] = {-1, -1, tolq::ax::kSectionOcxProperties};
    std::vector<BYTE> out(reinterpret_cast<const BYTE*>(start), reinterpret_cast<const BYTE*>(start) + kStart);
    for (const auto& record : records) {
      const int32_t length = static_cast<int32_t>(record.size());
      const BYTE* word = reinterpret_cast<const BYTE*>(&length);
      out.insert(out.end(), word, word + 4);
      out.insert(out.end(), record.begin(), record.end());
    }
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
  }
  // The state with one record replaced.
  std::vector<BYTE> With(size_t index, const std::vector<BYTE>& replacement) const {
    OcxState damaged = *this;
    damaged.records.at(index) = replacement;
    return damaged.Bytes();
  }

 private:
  static constexpr size_t kStart = 12;
};

}  // namespace tolq::testing
