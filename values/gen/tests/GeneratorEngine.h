// The fixture of the generator tests: a real engine in the process, containers placed from
// their staged component files, recorders feeding their inputs and keeping their outputs,
// faces read back from the bitmap the generation service stored, states taken apart and
// loaded from guarded copies.
#pragma once
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/src/ClassTable.h"
#include "engine/src/Delivery.h"
#include "engine/src/DiagramFile.h"
#include "engine/src/EngineState.h"
#include "FaceReadBack.h"
#include "Formats.h"
#include "GenLibrary.h"
#include "GenRes.h"
#include "engine/src/Generation.h"
#include "testing/framework/GuardedBuffer.h"
#include "engine/src/Instance.h"
#include "framework/LibraryServer.h"
#include "testing/framework/MessageBoxCapture.h"
#include "PlacedGenerator.h"
#include "testing/framework/recording/LibraryInEngine.h"
#include "testing/framework/recording/RecorderWiring.h"
#include "testing/framework/recording/RecordingLibrary.h"
#include "testing/framework/SavedState.h"
#include "testing/framework/SheetDriver.h"
#include "engine/include/TolqMessages.h"

namespace {

using tolq::testing::StateImage;

using tolq::engine::Diagram;
using tolq::engine::Dispatcher;
using tolq::engine::Element;
using tolq::engine::Instance;
using tolq::testlib::RecordingElement;
namespace gen = tolq::gen;
using tolq::ArrayValue;
using tolq::StringValue;

using tolq::gen::testing::kGeneratorElementId;

[[maybe_unused]] std::string TempPath(const char* name) {
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  return std::string(folder) + name;
}

// What reached a sink, read while it was sent.
struct Arrival {
  int sink;
  std::vector<BYTE> inlinePart;  // the first bytes the data points at (none for a pulse)
  std::string text;              // for String values: the text its pointer names
  int size = 0;
  bool pulse = false;
};

class GeneratorEngine : public tolq::testlib::LibraryInEngine {
 public:
  GeneratorEngine() : LibraryInEngine(CLSID_TolqGen, "generators.wvr") {}

  // Places a container from its staged component file and introduces it as the hosts do.
  int Place(const char* file) { return tolq::gen::testing::PlaceGenerator(*instance, file); }
  // The instance id to every element, and the node record to the generator.
  void Attach(int component) { tolq::gen::testing::Attach(*instance, component); }
  void DeliverGui(int component, GUIMESSAGE* msg) { tolq::gen::testing::DeliverGui(*instance, component, msg); }
  template <class G>
  G& Generator(int component) {
    G* g = dynamic_cast<G*>(tolq::gen::testing::GeneratorObject(*instance, component));
    EXPECT_NE(g, nullptr) << typeid(G).name();
    return *g;
  }

  // Loads a state into the container's generator from a guarded copy.
  void LoadGenerator(int component, const std::vector<BYTE>& state) {
    GuardedBuffer guarded(state);
    Inner(component).Find(kGeneratorElementId)->library->LoadElement(guarded.data(), static_cast<int>(state.size()));
  }

  // The names and formats of the container's own inputs or outputs.
  using Pin = tolq::testlib::BoundaryPin;
  std::vector<Pin> Pins(int component, bool inputs) { return tolq::testlib::BoundaryPins(*instance, component, inputs); }
  // The face the generation stored: its size and its pixels.
  using Face = tolq::gen::testing::Face;
  Face FaceOf(int component) {
    const SymbolRecord* symbol = Inner(component).boundaryRecords.symbol();
    if (!symbol)
      return Face{};
    return tolq::gen::testing::ReadFace(symbol->bitmap, symbol->width, symbol->height);
  }

  // A sink on the container's own output k; `textValue` reads the text of a String.
  int Sink(int component, int k, int inlineBytes, bool textValue = false) {
    const int number = sinks++;
    const int id = AddRecorder([this, number, inlineBytes, textValue](RecordingElement&, SCPU*, int input, void* data,
                                                                      int size) {
      if (input != 3)
        return;
      Arrival a{};
      a.sink = number;
      a.size = size;
      a.pulse = IsImpuls(data, size);
      if (!a.pulse && data) {
        const auto* bytes = static_cast<const BYTE*>(data);
        a.inlinePart.assign(bytes, bytes + inlineBytes);
        if (textValue) {
          const auto* value = static_cast<const StringValue*>(data);
          if (value->text && value->length >= 0)
            a.text.assign(value->text, value->length);
        }
      }
      arrivals.push_back(a);
    });
    tolq::testlib::WireToRecorder(*instance, component, k, id);
    return id;
  }
  int WiresOnto(int component) {
    int n = 0;
    for (const auto& w : instance->top().wires)
      n += w.dstId == component ? 1 : 0;
    return n;
  }

  // Opens the generator's sheet from its context-menu command while the steps drive it.
  void RunSheet(int component, int command, std::deque<tolq::testing::SheetDriver::Step> steps) {
    tolq::testing::SheetDriver driver(std::move(steps));
    sheetDriver = &driver;
    tolq::testlib::ChooseMenuCommand(*instance, component, kGeneratorElementId, command);
    sheetDriver = nullptr;
  }
  tolq::testing::SheetDriver::Step OnPage(const char* caption, std::function<void(HWND page)> work) {
    return [this, caption, work] {
      sheetDriver->sheet = tolq::testing::FindThreadSheetTitled(caption);
      ASSERT_NE(sheetDriver->sheet, nullptr) << caption;
      work(PropSheet_GetCurrentPageHwnd(sheetDriver->sheet));
    };
  }
  tolq::testing::SheetDriver::Step Press(int button) {
    return [this, button] { PropSheet_PressButton(sheetDriver->sheet, button); };
  }
  static void Choose(HWND page, int combo, const char* name) {
    HWND box = GetDlgItem(page, combo);
    const LRESULT item = SendMessageA(box, CB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>(name));
    ASSERT_NE(item, CB_ERR) << name;
    SendMessageA(box, CB_SETCURSEL, item, 0);
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
  }
  static std::string Selected(HWND page, int combo) {
    char text[128] = {};
    GetDlgItemTextA(page, combo, text, sizeof text);
    return text;
  }

  int sinks = 0;
  std::vector<Arrival> arrivals;
  tolq::testing::SheetDriver* sheetDriver = nullptr;
};

template <class T>
std::vector<BYTE> Bytes(const T& value) {
  const auto* p = reinterpret_cast<const BYTE*>(&value);
  return std::vector<BYTE>(p, p + sizeof value);
}
int32_t WordOf(const Arrival& a) {
  int32_t word = 0;
  if (a.inlinePart.size() >= 4)
    std::memcpy(&word, a.inlinePart.data(), 4);
  return word;
}
double NumberOf(const Arrival& a) {
  double number = 0;
  if (a.inlinePart.size() >= 8)
    std::memcpy(&number, a.inlinePart.data(), 8);
  return number;
}

std::vector<BYTE> Version(const char* text) {
  std::vector<BYTE> v(16, 0);
  std::memcpy(v.data(), text, std::strlen(text));
  return v;
}
[[maybe_unused]] std::vector<BYTE> TextRecord(const char* text) { return std::vector<BYTE>(text, text + std::strlen(text) + 1); }
std::vector<BYTE> StateOf(CElemObjectUnknown& e) {
  void* buffer = nullptr;
  int length = 0;
  EXPECT_EQ(e.SaveState(&buffer, &length), 0);
  std::vector<BYTE> bytes(static_cast<BYTE*>(buffer), static_cast<BYTE*>(buffer) + length);
  CoTaskMemFree(buffer);
  return bytes;
}


}  // namespace
