// Elements and views the engine changes by itself are told what the hosts would have told
// them, from what the instance cached of the messages its hosts sent.
#include "Instance.h"
#include "TolqMessages.h"

namespace tolq::engine {

void Instance::RaiseToItsLevel(Diagram& level, Element& element) {
  for (int depth = 0; depth <= level.depth; ++depth) {
    BSTMESSAGE up{STDMSG_LEVELUP, nullptr, 0, nullptr};
    DeliverTo(level, element, 1, &up, sizeof up);
  }
}

void Instance::IntroduceToHosts(Diagram& level, Element& element) {
  BSTMESSAGE id{STDMSG_INSTANCEID, nullptr, 0, &id_};
  DeliverTo(level, element, 1, &id, sizeof id);
  BSTMESSAGE mode{STDMSG_DISPLAYMODE, nullptr, displayMode_, view0Window_};
  DeliverTo(level, element, 1, &mode, sizeof mode);
  if (!element.HasInput(2, FORMAT_GUIMESSAGE))
    return;
  for (int view = 0; view < 3; ++view) {
    GUIMESSAGE host{GUIMSG_HOSTWINDOW, nullptr, view, &viewWindows_[view]};
    DeliverTo(level, element, 2, &host, sizeof host);
  }
  for (int view = 0; view < 3; ++view) {
    GUIMESSAGE base{GUIMSG_BASETRANSFORM, nullptr, view, &baseTransforms_[view]};
    DeliverTo(level, element, 2, &base, sizeof base);
  }
  GUIMESSAGE attach{GUIMSG_ATTACHHOST, framePointer_, id_, graphicsHost_};
  DeliverTo(level, element, 2, &attach, sizeof attach);
}

void Instance::InvalidateViews() {
  for (HWND window : viewWindows_)
    if (window && IsWindow(window))
      InvalidateRect(window, nullptr, TRUE);
}

}  // namespace tolq::engine
