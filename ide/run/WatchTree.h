// The watch tree of one open diagram: a tree control inside the debug window whose left
// column names each watch point of the running diagram and the parts of its value, and
// whose right column, drawn by the tree itself, shows the values. Compound values (arrays,
// structures, memory blocks, strings shown as bytes) become sub-trees.
//
// Values arrive as raw pointers in window messages; the tree reads them only through the
// guarded reader (WatchValues.h), and an unreadable value shows as such.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/Handles.h"
#include "engine/include/TolqEngine.h"
#include "ide/run/WatchValues.h"

// What an item shows in the value column (the numbers are kept in the watch state block).
enum class WatchKind : int32_t {
  kNone = -1,
  kDescription = 0,
  kBool = 1,
  kFloat = 2,
  kInteger = 3,
  kString = 4,
  kPulse = 5,
  kPointer = 19,
  kUnsigned = 20,
};
// A description item that also keeps a string (a String shown as bytes), in the state block.
inline constexpr int32_t kWatchKindStringDescription = -2;

// Images of the tree's image list.
enum WatchImage : int { kWatchImageLine = 0, kWatchImageWatch = 1, kWatchImageHalting = 2 };

// The value of one watch point in the state block (see WatchState.cpp).
struct WatchStateResult {
  int size;
  void* block;
};

class WatchTree {
 public:
  // Creates the tree control (hidden) inside the debug window.
  WatchTree(HWND debugWindow, HINSTANCE instance);
  ~WatchTree();
  WatchTree(const WatchTree&) = delete;
  WatchTree& operator=(const WatchTree&) = delete;

  HWND control() const { return tree_; }
  // The tree of a tree control, or null.
  static WatchTree* FromControl(HWND control);

  // A new watch: its top item, in the first free slot of the index table; the index.
  int AddWatch(int format, const char* name, EngineInstance* instance, int key, bool halt);
  // False for an index out of range or a free slot.
  bool SetWatchValue(int index, const void* value, int format, const char* name, bool halt);
  bool RemoveWatch(int index);
  bool SetStopMark(int index, bool halt);
  void SelectWatch(int index);
  void ResetWatchValues();
  void Relayout();
  // The debug window's other messages; −1 when the message is not for this tree.
  LRESULT HandleTreeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // The value text of an item as the value column shows it.
  std::string FormatWatchValue(HTREEITEM item) const;
  // The top item of a watch, or null.
  HTREEITEM WatchItem(int index) const;
  // The item's name (the tree control's text), at most 260 characters.
  std::string ItemName(HTREEITEM item) const;
  WatchKind ItemKind(HTREEITEM item) const;

  IntegerMode integerMode() const { return integerMode_; }
  StringMode stringMode() const { return stringMode_; }
  double splitRatio() const { return ratio_; }
  int splitPosition() const { return split_; }
  // Sets the ratio and re-lays out when it changes; a ratio outside 0..1 is ignored.
  void SetSplitRatio(double ratio);
  // Menu commands 181-186 and 191.
  bool OnMenuCommand(int command);

  // The watch state block of a watch: {4, null} for a refused index, {0, null} when it
  // cannot be allocated.
  WatchStateResult SaveWatchState(int index);
  // Rebuilds the watch from a block made by SaveWatchState; false, with the tree unchanged,
  // when the block is refused.
  bool RestoreWatchState(int index, int size, const void* block);
  static void FreeWatchState(void* block);

 private:
  struct ItemStore {
    WatchKind kind = WatchKind::kNone;
    std::optional<int32_t> integer;
    std::optional<std::string> string;  // own copy; its length is the kept length
    std::optional<double> floating;
    std::optional<double> pulses;
    std::optional<std::string> description;
    std::optional<int> key;  // top items only
  };
  struct ArrayHeader {
    int32_t dimensions = 0;
    std::vector<int32_t> sizes;
    const unsigned char* elements = nullptr;
  };

  // A new last child; `opened` (TVIS_EXPANDED | TVIS_EXPANDEDONCE, or 0) its expanded state.
  HTREEITEM InsertItem(HTREEITEM parent, const char* text, int image, UINT opened = 0);
  HTREEITEM AddWatchItem(HTREEITEM parent, const void* value, int format, const char* name, bool halt, int depth);
  // Sets an item from a value; the bytes the value took (the stride to the next member).
  int SetItemValue(HTREEITEM item, const void* value, int format, const char* name, bool halt, int depth);
  int SetStringValue(HTREEITEM item, const void* value);
  void SetMemoryDump(HTREEITEM item, const void* value);
  bool ReadArrayHeader(const void* value, int stride, bool flatten, ArrayHeader* header) const;
  void SetArrayValue(HTREEITEM item, const ArrayHeader& header, int elementFormat, int stride,
                     const std::string& prefix, bool halt, int depth);
  const unsigned char* BuildArrayLevel(size_t dimension, const std::string& prefix, HTREEITEM parent,
                                       const unsigned char* element, const ArrayHeader& header, int elementFormat,
                                       int stride, bool halt, int depth);
  int FormatByteSize(int format, int depth) const;
  const FormatDescA* Describe(int format) const;
  std::string FormatName(int format) const;
  std::string SizeText(const std::vector<int32_t>& sizes, size_t from) const;
  void MarkUnreadable(HTREEITEM item);
  void SetItemText(HTREEITEM item, const std::string& text);
  void SetDescription(HTREEITEM item, const std::string& text);
  void DeleteChildrenFrom(HTREEITEM first);
  void DeleteChildren(HTREEITEM parent);
  void DeleteItem(HTREEITEM item);
  void ForgetStores(HTREEITEM item);
  void InvalidateValue(HTREEITEM item);
  void TakeInstance(EngineInstance* instance);
  void Refresh();
  bool SlotInUse(int index) const;
  void CheckModeItems();
  void SetIntegerModeCommand(IntegerMode mode);
  void SetStringModeCommand(StringMode mode);
  void ResetPulses();
  std::string LoadedText(UINT id) const;

  LRESULT OnNotify(const NMHDR* header);
  void OnContextMenu();
  bool OnSplitterMouse(HWND window, UINT message, LPARAM lParam, bool ownWindow);
  // While a name is edited, the edit control repaints what of it lies within `update`.
  void InvalidateEditPart(const RECT& update);
  // The value column and the split line, within the tree's update region `update`.
  void Paint(HRGN update);
  static LRESULT CALLBACK TreeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND debugWindow_ = nullptr;
  HWND tree_ = nullptr;
  HINSTANCE instance_ = nullptr;
  WNDPROC treeProc_ = nullptr;
  tolq::UniqueMenu menu_;
  IntegerMode integerMode_ = IntegerMode::kDecimal;
  StringMode stringMode_ = StringMode::kText;
  std::map<HTREEITEM, ItemStore> stores_;
  std::vector<HTREEITEM> slots_;
  EngineInstance* engine_ = nullptr;
  double ratio_ = 0.5;
  int split_ = 0;
  bool dragging_ = false;
  RECT client_{};
  int selectionNotices_ = 2;
  HWND edit_ = nullptr;
  HTREEITEM selected_ = nullptr;
  std::string texts_[6];

  friend class WatchStateCodec;
};
