// The stand-in host of the UiFixture for components that own no control window (message
// boxes, file dialog, colour chooser, ...), and the drivers of the modal dialogs they open.
#pragma once
#include <windows.h>
#include <prsht.h>

#include <cstring>
#include <memory>
#include <type_traits>
#include <string>
#include <vector>

#include "testing/framework/DialogDriver.h"
#include "framework/ElemObjectUI.h"
#include "UiFixture.h"

namespace tolq::ui::testing {

class DialogComponentFixture : public UiFixture {
 protected:
  using UiFixture::Text;
  using DialogDriver = ::tolq::testing::DialogDriver;

  void TearDown() override {
    elements_.clear();
    UiFixture::TearDown();
  }

  // An element with views placed in view 1 of the host (or a plain element).
  template <class C>
  C* Make(int runMode = 1) {
    auto owned = std::make_unique<C>();
    C* element = owned.get();
    elements_.push_back(std::move(owned));
    if constexpr (std::is_base_of_v<CElemObjectUI, C>) {
      HWND window = host();
      GuiTo(element, GUIMSG_HOSTWINDOW, SHELL_VIEW, &window);
    }
    StandardTo(element, STDMSG_LEVELUP);
    StandardTo(element, STDMSG_DISPLAYMODE, runMode, host());
    if constexpr (std::is_base_of_v<CElemObjectUI, C>)
      GuiTo(element, GUIMSG_ATTACHHOST, 0, registry_.Get());
    outputs_.clear();
    return element;
  }

  void Deliver(CElemObjectBase* element, int input, void* data) {
    element->MessageToElObj(context_, kElementId, input, data);
  }
  void GuiTo(CElemObjectBase* element, int message, int view = 0, void* vpParam = nullptr, void* sender = nullptr) {
    GUIMESSAGE msg{message, sender, view, vpParam};
    Deliver(element, kInputGui, &msg);
  }
  void StandardTo(CElemObjectBase* element, int message, int intParam = 0, void* vpParam = nullptr) {
    BSTMESSAGE msg{message, nullptr, intParam, vpParam};
    Deliver(element, kInputStandard, &msg);
  }
  void Pulse(CElemObjectBase* element, int input) { Deliver(element, input, reinterpret_cast<void*>(1)); }
  void Text(CElemObjectBase* element, int input, const char* text) {
    StringDatum datum{text ? static_cast<std::int32_t>(std::strlen(text)) : 0, text};
    Deliver(element, input, &datum);
  }
  void Integer(CElemObjectBase* element, int input, int value) { Deliver(element, input, &value); }
  // The context-menu command "Eigenschaften" (GUI message 30 with 40001), handed back with
  // the element as sender as the editor does.
  void PropertiesCommand(CElemObjectBase* element) {
    int command = kPropertiesCommand;
    GuiTo(element, GUIMSG_MENUSELECT, 0, &command, element->Self());
  }

  // "output=value" or "output=text" of every output, in order.
  std::string Sent() const {
    std::string sent;
    for (const SentOutput& output : outputs_)
      sent += (sent.empty() ? "" : " ") + std::to_string(output.output) + "=" +
              (output.size == 8 ? output.text : std::to_string(output.value));
    return sent;
  }

  // Appends one state record {length, bytes} to a hand-made state block.
  static void AppendRecord(std::vector<BYTE>* bytes, const void* data, int length) {
    bytes->insert(bytes->end(), reinterpret_cast<const BYTE*>(&length), reinterpret_cast<const BYTE*>(&length) + 4);
    if (length > 0)
      bytes->insert(bytes->end(), static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + length);
  }

  // The page shown by a property sheet.
  static HWND CurrentPage(HWND sheet) {
    return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
  }
  static void PressSheetButton(HWND sheet, int button) { PostMessageA(sheet, PSM_PRESSBUTTON, button, 0); }
  static void Click(HWND page, int control) {
    SendMessageA(GetDlgItem(page, control), BM_CLICK, 0, 0);
  }

  std::vector<std::unique_ptr<CElemObjectBase>> elements_;
};

}  // namespace tolq::ui::testing
