// The marked lists of the editing view: the connections, comments and diagram pins the user
// marked, updated from pick lists and published as window properties of the diagram view's
// window (their counts), where the development environment reads them.
#pragma once
#include <windows.h>

#include <optional>
#include <vector>

#include "PickGeometry.h"

namespace tolq::editor {

// Operations on a marked list (pick-list updates of connections, comments, diagram pins).
enum class MarkOperation { Toggle = 1, Add = 2, Remove = 3, Clear = 4 };

// A growable list of marked ids, updated from pick lists.
class MarkedList {
 public:
  // Applies `op` to the ids (codes) of the pick-list entries. With `onlySegment`, only the
  // leading entries of that segment count. `onUnmark` runs for every id a toggle
  // removes, before it is removed.
  template <class OnUnmark>
  void Apply(const PickList* picks, MarkOperation op, std::optional<int> onlySegment, OnUnmark onUnmark);
  void Assign(std::vector<int> ids) { ids_ = std::move(ids); }
  bool Contains(int id) const;
  int Count() const { return static_cast<int>(ids_.size()); }
  const std::vector<int>& Ids() const { return ids_; }

 private:
  void Remove(int id);
  std::vector<int> ids_;
};

// Names of the window properties that carry the marked counts.
inline constexpr const char* kMarkedComponentsProperty = "Sorva_Markierte_Bausteine";
inline constexpr const char* kMarkedPinsProperty = "Sorva_Markierte_EinAusgänge";
inline constexpr const char* kMarkedConnectionsProperty = "Sorva_Markierte_Verbindungen";
inline constexpr const char* kMarkedCommentsProperty = "Sorva_Markierte_Kommentare";

enum class MarkKind { Connections, Comments, DiagramPins };

// What the marked lists need from the editing view they serve.
class MarkedListsHost {
 public:
  // The window whose properties carry the counts (null: none yet).
  virtual HWND CountWindow() = 0;
  // A toggle took the connection `id` out of the marks: its area is drawn again.
  virtual void ConnectionUnmarked(int id) = 0;
  // The pick segment of the diagram's own pins: only its entries mark diagram pins.
  virtual int DiagramPinSegment() = 0;

 protected:
  ~MarkedListsHost() = default;
};

class MarkedLists {
 public:
  explicit MarkedLists(MarkedListsHost& host) : host_(host) {}
  MarkedLists(const MarkedLists&) = delete;
  MarkedLists& operator=(const MarkedLists&) = delete;

  const MarkedList& Connections() const { return connections_; }
  const MarkedList& Comments() const { return comments_; }
  const MarkedList& Pins() const { return pins_; }
  // Applies a pick-list update to a list and publishes its count.
  void Update(MarkKind kind, const PickList* picks, MarkOperation op);
  // Replaces a list's ids; its count is published with Publish.
  void Assign(MarkKind kind, std::vector<int> ids) { List(kind).Assign(std::move(ids)); }
  void Publish(MarkKind kind);
  // Takes the count properties off the window.
  void Withdraw();

 private:
  MarkedList& List(MarkKind kind);

  MarkedListsHost& host_;
  MarkedList connections_, comments_, pins_;
};

template <class OnUnmark>
void MarkedList::Apply(const PickList* picks, MarkOperation op, std::optional<int> onlySegment, OnUnmark onUnmark) {
  if (op == MarkOperation::Clear) {
    ids_.clear();
    return;
  }
  if (!picks || !picks->entries)
    return;
  for (int i = 0; i < picks->count; ++i) {
    const PickListEntry& entry = picks->entries[i];
    if (onlySegment && PickIdOf(entry) != *onlySegment)
      break;
    const int id = entry.code;
    switch (op) {
      case MarkOperation::Toggle:
        if (i > 0 && picks->entries[i - 1].code == id)
          break;   // another segment of the same connection
        if (Contains(id)) {
          onUnmark(id);
          Remove(id);
        } else {
          ids_.push_back(id);
        }
        break;
      case MarkOperation::Add:
        if (!Contains(id))
          ids_.push_back(id);
        break;
      case MarkOperation::Remove:
        Remove(id);
        break;
      default:
        break;
    }
  }
}

}  // namespace tolq::editor
