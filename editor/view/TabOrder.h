// The tab order of the window components in the user-interface view: the user clicks the
// control windows in their new order (each shows a badge with its place), and the order of
// the panel container's children is handed to the engine as the tab order.
#pragma once
#include <windows.h>

#include <vector>

#include "engine/include/TolqEngine.h"

namespace tolq::editor {

// What the tab order needs from the editing view it serves.
class TabOrderHost {
 public:
  // The container window of the panels in the user-interface view, and that view's window.
  virtual HWND PanelContainer() = 0;
  virtual HWND InterfaceWindow() = 0;
  virtual EngineInstance* TabInstance() = 0;
  // Asks every component with a control window for its place; each answers at once with
  // Collect.
  virtual void AskControlPlaces() = 0;
  // The components draw (or renew) their badges.
  virtual void ShowBadges() = 0;
  // Before the mode starts (the view's selection goes), once it runs, and when the last
  // window has its place.
  virtual void TabOrderStarting() = 0;
  virtual void TabOrderStarted() = 0;
  virtual void TabOrderEnded() = 0;

 protected:
  ~TabOrderHost() = default;
};

class TabOrder {
 public:
  explicit TabOrder(TabOrderHost& host) : host_(host) {}
  TabOrder(const TabOrder&) = delete;
  TabOrder& operator=(const TabOrder&) = delete;

  // Starts the mode: every window component shows its badge, the container goes to the
  // bottom so that the badges can be clicked.
  void Begin();
  // A click of the mode at `p` (the view's logical point): the window under it takes the
  // next place; after the last one the mode ends and the order is applied.
  // Returns true when the mode ended.
  bool Click(POINT p);
  // Asks the components for their control windows' places and hands that order to the
  // engine as the tab order.
  void Apply();
  // A component's answer to the question of Apply: its record (beginning with its element
  // id) and its place.
  void Collect(const int* record, int order) { entries_.push_back(Entry{record, order}); }

 private:
  struct Entry {
    const int* record;
    int order;
  };
  TabOrderHost& host_;
  std::vector<Entry> entries_;
  int windowCount_ = 0;
  int counter_ = 0;
};

}  // namespace tolq::editor
