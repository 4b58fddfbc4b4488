// The stand-in view host for the list, range, list-view and tree-view controls: besides
// WM_COMMAND (UiFixture) it hands its children's WM_HSCROLL / WM_VSCROLL to the component as
// GUI message 42 and their WM_NOTIFY as GUI message 13 with the notification record, as
// the development environment's view windows do. Outputs are recorded with the records
// they carry: {String, index[, datum]} items, item arrays and 16-byte integer records.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/include/TolqMessages.h"
#include "UiFixture.h"
#include "framework/WindowMap.h"

namespace tolq::ui::testing {

// One item of an output: {String text, index[, datum]}.
struct SeenItem {
  std::string text;
  int index;
  int datum;
  bool operator==(const SeenItem& other) const {
    return text == other.text && index == other.index && datum == other.datum;
  }
};

struct Seen {
  int output;
  int size;
  std::string text;             // a String datum
  int value = 0;                // an Integer datum (1 for a pulse)
  std::vector<SeenItem> items;  // one item record, or the elements of an item array
  int dimensions = 0;           // of an item array
  std::vector<std::int32_t> words;  // the datum as 32-bit words
};

class ControlFixture : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    current_ = this;
    hostProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(host(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlFixture::ForwardingProc)));
    engine_.OnRouteOutput([this](SCPU*, int, int output, void* data, int size) {
      See(output, data, size);
      if (onOutput_)
        onOutput_(output, data, size);
    });
  }
  void TearDown() override {
    onOutput_ = nullptr;
    UiFixture::TearDown();
    current_ = nullptr;
  }

  std::vector<Seen> SeenOn(int output) const {
    std::vector<Seen> found;
    for (const Seen& seen : seen_)
      if (seen.output == output)
        found.push_back(seen);
    return found;
  }

  // The host scroll code of a scroll-bar code (as the development environment maps it).
  static int HostScrollCode(int code) {
    switch (code) {
      case SB_LINEUP: return 3;
      case SB_LINEDOWN: return 2;
      case SB_PAGEUP: return 5;
      case SB_PAGEDOWN: return 4;
      case SB_THUMBPOSITION: return 6;
      case SB_THUMBTRACK: return 7;
      case SB_TOP: return 8;
      case SB_BOTTOM: return 0;
      case SB_ENDSCROLL: return 1;
      default: return code;
    }
  }

  std::vector<Seen> seen_;
  std::map<int, int> arrayStrides_;  // outputs that carry item arrays, with their element size
  std::function<void(int, void*, int)> onOutput_;  // runs after each output was recorded

 private:
  static SeenItem ItemAt(const BYTE* bytes, int stride) {
    SeenItem item{};
    std::int32_t length = 0;
    const char* text = nullptr;
    std::memcpy(&length, bytes, 4);
    std::memcpy(&text, bytes + 4, 4);
    std::memcpy(&item.index, bytes + 8, 4);
    if (stride == 16)
      std::memcpy(&item.datum, bytes + 12, 4);
    if (text && length >= 0)
      item.text.assign(text, static_cast<std::size_t>(length));
    return item;
  }

  void See(int output, void* data, int size) {
    Seen seen{output, size, {}, 0, {}, 0, {}};
    const auto* bytes = static_cast<const BYTE*>(data);
    if (data == reinterpret_cast<void*>(1)) {
      seen.value = 1;  // a pulse
    } else if (auto stride = arrayStrides_.find(output); stride != arrayStrides_.end() && size == 12 && data) {
      std::int32_t* sizes = nullptr;
      const BYTE* elements = nullptr;
      std::memcpy(&seen.dimensions, bytes, 4);
      std::memcpy(&sizes, bytes + 4, 4);
      std::memcpy(&elements, bytes + 8, 4);
      for (int i = 0; sizes && elements && i < *sizes; ++i)
        seen.items.push_back(ItemAt(elements + i * stride->second, stride->second));
    } else if ((size == 12 || size == 16) && data) {
      seen.items.push_back(ItemAt(bytes, size));
    } else if (size == 8 && data) {
      const auto* datum = static_cast<const StringDatum*>(data);
      if (datum->text && datum->length >= 0)
        seen.text.assign(datum->text, static_cast<std::size_t>(datum->length));
    } else if (size == 4 && data) {
      seen.value = *static_cast<const int*>(data);
    }
    for (int at = 0; data && data != reinterpret_cast<void*>(1) && at + 4 <= size; at += 4) {
      std::int32_t word = 0;
      std::memcpy(&word, bytes + at, 4);
      seen.words.push_back(word);
    }
    seen_.push_back(seen);
  }

  static LRESULT CALLBACK ForwardingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ControlFixture* self = current_;
    if (self && (message == WM_HSCROLL || message == WM_VSCROLL) && lParam) {
      HWND control = reinterpret_cast<HWND>(lParam);
      if (auto* component = dynamic_cast<CUIComponent*>(HwndMapLookup(control))) {
        int position = HIWORD(wParam);
        if (LOWORD(wParam) != SB_THUMBTRACK) {
          const int held = GetScrollPos(control, SB_CTL);
          position = held != 0 ? held : HIWORD(wParam);
        }
        ScrollNotification scroll{HostScrollCode(LOWORD(wParam)), control, message == WM_VSCROLL ? 1 : 0, position};
        self->Gui(component, GUIMSG_FORWARD, SHELL_VIEW, &scroll);
        return 0;
      }
    }
    if (self && message == WM_NOTIFY && lParam) {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (auto* component = dynamic_cast<CUIComponent*>(HwndMapLookup(header->hwndFrom))) {
        ControlNotification notification{static_cast<std::int32_t>(header->code), header->hwndFrom, SHELL_VIEW,
                                         static_cast<std::int32_t>(header->idFrom), header};
        self->Gui(component, GUIMSG_COMMAND, SHELL_VIEW, &notification);
        return 0;
      }
    }
    return CallWindowProcA(self ? self->hostProc_ : DefWindowProcA, window, message, wParam, lParam);
  }

  static inline ControlFixture* current_ = nullptr;
  WNDPROC hostProc_ = nullptr;
};

}  // namespace tolq::ui::testing
