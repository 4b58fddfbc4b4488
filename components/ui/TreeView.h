// The tree view on "SORVATreeView" ("Version 01.0003"): a hierarchy of texts whose nodes
// live in a CTree that outlives the control and fills it again whenever it is made.
// Items are addressed at run time by the control's item handles (Integer); the whole tree
// goes in and out as arrays of {parent path, text, parameter}, where a path lists the 1-based
// sibling positions from the top level down ("2.3": the third child of the second item),
// without a length limit.
// Inputs 7 AddItem {parent, String, parameter} (the new handle on output 3), 8 DeleteItem,
// 9 DeleteAllItems, 10 SelectItem, 11 GetItem, 12 SetItem {item, String, parameter}, 13
// SetItems (array), 14 GetItems (array on output 5). Output 4 {item, String, parameter}
// answers SelectItem and GetItem and reports the user's selections; SelectItem reports once.
// Every operation is silent while the control does not exist.
//
// Stored block: version, colour table, one content byte (1 when SaveContent is 1), the tree
// (one record) when that byte is 1, then the component block. Older blocks: "Version
// 01.0001" (no tree), "Version 01.0002" (no colour table).
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TreeData.h"
#include "UIComponent.h"

namespace tolq::ui {

inline constexpr char kTreeViewClass[] = "SORVATreeView";

enum TreeViewPropertyId : int {
  kPropHasButtons = 53,
  kPropHasLines = 54,
  kPropLinesAtRoot = 55,
  kPropTreeEditLabels = 222,
  kPropShowSelAlways = 332,
  kPropTreeSaveContent = 310,
  kPropTreeInsertMode = 311,
};

// Data of inputs 7 and 12 and of output 4.
struct TreeItemRecord {
  std::int32_t item;
  std::int32_t length;
  const char* text;
  std::int32_t parameter;
};
static_assert(sizeof(TreeItemRecord) == 16);

// One element of the arrays of inputs 13 and output 5.
struct TreePathRecord {
  std::int32_t parentLength;
  const char* parentPath;
  std::int32_t textLength;
  const char* text;
  std::int32_t parameter;
};
static_assert(sizeof(TreePathRecord) == 20);

// An array value: {dimensions, sizes, elements}.
struct ArrayValue {
  std::int32_t dimensions;
  std::int32_t* sizes;
  void* elements;
};
static_assert(sizeof(ArrayValue) == 12);

// The path of the child at 1-based `position` below the item of `parentPath` ("" top level).
std::string ChildPath(const std::string& parentPath, int position);

class CTreeView : public CUIComponent {
 public:
  CTreeView();
  ~CTreeView() override;

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;
  void OnCreateWindow() override;
  void ApplyProperty(int id, const VARIANT& value) override;
  HBRUSH GetBackgroundBrush(HDC dc) override;

  virtual void AddItem(HTREEITEM parent, const char* text, int parameter);
  virtual void DeleteItem(HTREEITEM item);
  virtual void DeleteAllItems();
  virtual void SelectItem(HTREEITEM item);
  virtual void GetItem(HTREEITEM item);
  virtual void SetItem(HTREEITEM item, const char* text, int parameter);
  virtual void SetItems(const ArrayValue* records);
  virtual void GetItems();

  void IN_AddItem(void* data);
  void IN_DeleteItem(void* data);
  void IN_DeleteAllItems(void* data);
  void IN_SelectItem(void* data);
  void IN_GetItem(void* data);
  void IN_SetItem(void* data);
  void IN_SetItems(void* data);
  void IN_GetItems(void* data);

  CTree& Root() { return *root_; }
  // Where new items go: TVI_FIRST, TVI_LAST or TVI_SORT (the property read modulo 2^32).
  HTREEITEM InsertMode() const;
  // The control (or page tree) emptied and filled from the data in its order.
  void RefillTree(HWND tree);

  // Page logic: the node added below the page tree's `hit` item (null: top level), edited,
  // deleted; the insert mode chosen on the page (TVI_SORT sorts every level at once).
  HTREEITEM AddPageNode(HWND tree, HTREEITEM hit, const std::string& text, int parameter);
  bool EditPageNode(HWND tree, HTREEITEM hit, const std::string& text, int parameter);
  bool DeletePageNode(HWND tree, HTREEITEM hit);
  void ChoosePageInsertMode(HWND tree, HTREEITEM mode);
  // The node dialog's parameter text: false for a text that is not a 32-bit number.
  static bool ParseNodeParameter(const char* text, int* parameter);

  static constexpr int kOutputNewItem = 3;
  static constexpr int kOutputItem = 4;
  static constexpr int kOutputItems = 5;

 protected:
  void AddPropertyPages(PROPSHEETPAGE** pages, int* count) override;
  void InitPropertyPage(HWND page) override;
  int OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override;
  int ApplyPropertyPage(HWND page) override;
  void SavePropertyBackup() override;
  void RestorePropertyBackup() override;
  void ReleasePropertyBackup() override;

 private:
  void SendItem(HTREEITEM item);
  // The node of an item the control knows; null otherwise.
  CTree* NodeOf(HWND tree, HTREEITEM item) const;
  bool KnowsItem(HWND tree, HTREEITEM item) const;

  std::unique_ptr<CTree> root_;
  std::unique_ptr<CTree> backup_;
  HWND pageTree_ = nullptr;
  bool selecting_ = false;  // SelectItem reports its item itself
  std::string standardTitle_, advancedTitle_;
};

}  // namespace tolq::ui
