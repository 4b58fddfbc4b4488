/*
 * Shows watched values in a tree control whose left part holds item names and whose right part,
 * beyond a movable split line, holds values painted by this code. A new value enters through
 * AddWatch or SetWatchValue, is copied out of guarded memory by SetItemValue and its helpers, and
 * is kept per item in stores_; text is made from that store when a row is painted. Structures,
 * arrays and memory dumps become child items, which are reused on the next value so that the tree
 * keeps its shape. The store of an item must go before the item itself does, because the control
 * is asked for the children to forget. Relayout computes the client area and split position that
 * painting and mouse handling rely on.
 */
#include "ide/run/WatchTree.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "framework/Module.h"
#include "engine/include/TolqMessages.h"
#include "ide/core/IdeRes.h"

namespace {

constexpr int kImageSize = 16;
// Nesting of user formats followed at most (a format that contains itself ends here).
constexpr int kMaxFormatDepth = 16;
// Members of one structure followed at most.
constexpr int kMaxMembers = 4096;
// Dimensions of one array at most.
constexpr int kMaxDimensions = 32;
// The order must match TextIndex below: the constructor loads these ids into texts_ by position,
// and the enumerators are the indexes used to read them.
constexpr UINT kTextIds[6] = {IDS_WATCH_SIZE, IDS_WATCH_UNREADABLE, IDS_WATCH_PULSES,
                              IDS_WATCH_MEMORY, IDS_WATCH_EMPTY,      IDS_WATCH_MEMBERS};
enum TextIndex { kTextSize, kTextUnreadable, kTextPulses, kTextMemory, kTextEmpty, kTextMembers };

// Window procedures receive just a window handle, so this map leads from a tree control back to
// its object. A function-local static is built on first use.
std::map<HWND, WatchTree*>& Trees() {
  static std::map<HWND, WatchTree*> trees;
  return trees;
}

// The image list and the dotted line shared by every tree, made on first use.
struct SharedImages {
  HIMAGELIST list = nullptr;
  tolq::UniqueBitmap dottedLine;
  int dottedHeight = 0;
};
SharedImages& Shared() {
  static SharedImages shared;
  return shared;
}

// Returns the one image list, made by the first caller. Images get their index in the order they
// are added, and items refer to them by that index, so the order of the sources must not change.
// White in the bitmaps becomes the window background and black in the line bitmap the grey text
// colour.
HIMAGELIST SharedImageList(HINSTANCE instance) {
  SharedImages& shared = Shared();
  if (shared.list)
    return shared.list;
  shared.list = ImageList_Create(kImageSize, kImageSize, ILC_COLOR24 | ILC_MASK, 3, 0);
  if (!shared.list)
    return nullptr;
  const COLORREF background = GetSysColor(COLOR_WINDOW);
  const COLORREF line = GetSysColor(COLOR_GRAYTEXT);
  COLORMAP lineMap[2] = {{RGB(255, 255, 255), background}, {RGB(0, 0, 0), line}};
  COLORMAP glassesMap[1] = {{RGB(255, 255, 255), background}};
  struct Source {
    int id;
    COLORMAP* map;
    int count;
  };
  for (const Source& source : {Source{IDB_WATCH_LINE, lineMap, 2}, Source{IDB_WATCH_GLASSES, glassesMap, 1},
                               Source{IDB_WATCH_GLASSES_HALT, glassesMap, 1}}) {
    tolq::UniqueBitmap bitmap(CreateMappedBitmap(instance, source.id, 0, source.map, source.count));
    ImageList_Add(shared.list, bitmap.get(), nullptr);
  }
  return shared.list;
}

// Formats into a fixed buffer; vsnprintf cuts longer output and still ends it with a zero. Some
// formats are texts loaded from resources, so their placeholders must agree in type and number
// with the arguments passed at the call.
std::string Printed(const char* format, ...) {
  char text[kMaxValueText + 64];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

}  // namespace

// The control is created with no size and gets one at the first Relayout. If creation fails, tree_
// stays null and the object is left without a registered window.
WatchTree::WatchTree(HWND debugWindow, HINSTANCE instance) : debugWindow_(debugWindow), instance_(instance) {
  for (int i = 0; i < 6; ++i)
    texts_[i] = LoadedText(kTextIds[i]);
  menu_.reset(LoadMenuA(instance, MAKEINTRESOURCEA(IDM_WATCH_CONTEXT)));
  tree_ = CreateWindowExA(0, WC_TREEVIEWA, "Quelle",
                          WS_CHILD | WS_CLIPCHILDREN | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                              TVS_EDITLABELS | TVS_SHOWSELALWAYS,
                          0, 0, 0, 0, debugWindow, nullptr, instance, nullptr);
  if (!tree_)
    return;
  SendMessageA(tree_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(ANSI_FIXED_FONT)), FALSE);
  SendMessageA(tree_, TVM_SETLINECOLOR, 0, GetSysColor(COLOR_GRAYTEXT));
  SendMessageA(tree_, TVM_SETBKCOLOR, 0, GetSysColor(COLOR_WINDOW));
  if (HIMAGELIST images = SharedImageList(instance)) {
    TreeView_SetImageList(tree_, images, TVSIL_NORMAL);
    TreeView_SetImageList(tree_, images, TVSIL_STATE);
  }
  // The map entry comes before the window procedure is replaced, since TreeProc looks the object
  // up there and would hand messages to DefWindowProc without it.
  Trees()[tree_] = this;
  treeProc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(tree_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchTree::TreeProc)));
}

WatchTree::~WatchTree() {
  if (tree_) {
    Trees().erase(tree_);
    DestroyWindow(tree_);
  }
  stores_.clear();
  slots_.clear();
  // Gives back the one reference taken in TakeInstance.
  if (engine_)
    engine_->Release();
}

// Returns null for a window that is not registered, or no longer is.
WatchTree* WatchTree::FromControl(HWND control) {
  auto found = Trees().find(control);
  return found == Trees().end() ? nullptr : found->second;
}

std::string WatchTree::LoadedText(UINT id) const { return tolq::LoadText(id); }

// ---------------------------------------------------------------------------------------
// Watches
// ---------------------------------------------------------------------------------------

void WatchTree::TakeInstance(EngineInstance* instance) {
  // The same instance again costs no reference: the object holds exactly one, however many watches
  // are added with it.
  if (instance == engine_)
    return;
  // The new reference is taken before the old one is given up, so the new instance survives even
  // if the old one was what kept it alive.
  if (instance)
    instance->AddRef();
  if (engine_)
    engine_->Release();
  engine_ = instance;
}

void WatchTree::Refresh() {
  if (engine_)
    engine_->Refresh();
}

// A null entry in slots_ is a free slot left by a removed watch, so being within the range is not
// enough.
bool WatchTree::SlotInUse(int index) const {
  return index >= 0 && index < static_cast<int>(slots_.size()) && slots_[index] != nullptr;
}

HTREEITEM WatchTree::WatchItem(int index) const { return SlotInUse(index) ? slots_[index] : nullptr; }

// Returns the watch's index, the lowest free slot or a new one at the end: with slots {A, null, C}
// the new watch gets 1, with {A, B} it gets 2. On failure it returns −1 and slots_ is unchanged.
// The item starts with a null value; real ones come through SetWatchValue.
int WatchTree::AddWatch(int format, const char* name, EngineInstance* instance, int key, bool halt) {
  TakeInstance(instance);
  auto free = std::find(slots_.begin(), slots_.end(), nullptr);
  const int index = static_cast<int>(free - slots_.begin());
  HTREEITEM item = AddWatchItem(TVI_ROOT, nullptr, format, name, halt, 0);
  if (!item)
    return -1;
  if (free == slots_.end())
    slots_.push_back(item);
  else
    *free = item;
  // The key is put on the top item alone; OnNotify climbs from a selected child to the top item to
  // find it.
  stores_[item].key = key;
  Relayout();
  return index;
}

// Updates the existing item in place. No Relayout is needed, because the item methods invalidate
// the value part of the rows they change.
bool WatchTree::SetWatchValue(int index, const void* value, int format, const char* name, bool halt) {
  if (!SlotInUse(index))
    return false;
  SetItemValue(slots_[index], value, format, name, halt, 0);
  return true;
}

bool WatchTree::RemoveWatch(int index) {
  if (!SlotInUse(index))
    return false;
  DeleteItem(slots_[index]);
  // The slot is emptied, not erased, so the indexes already handed out for later watches stay
  // valid.
  slots_[index] = nullptr;
  Relayout();
  return true;
}

bool WatchTree::SetStopMark(int index, bool halt) {
  if (!SlotInUse(index))
    return false;
  TVITEMA item{};
  item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  item.hItem = slots_[index];
  // Both images are set, because the control draws a selected item with iSelectedImage and would
  // otherwise show the old mark there.
  item.iImage = item.iSelectedImage = halt ? kWatchImageHalting : kWatchImageWatch;
  TreeView_SetItem(tree_, &item);
  Relayout();
  return true;
}

void WatchTree::SelectWatch(int index) {
  if (!SlotInUse(index))
    return;
  TreeView_SelectItem(tree_, slots_[index]);
  SetFocus(tree_);
}

// Clears values but keeps items, names and keys. A pulse item keeps its kind and goes back to 0;
// the others become kNone and show the unreadable text until a new value arrives.
void WatchTree::ResetWatchValues() {
  for (auto& [item, store] : stores_) {
    if (store.kind != WatchKind::kPulse)
      store.kind = WatchKind::kNone;
    store.integer.reset();
    store.string.reset();
    store.floating.reset();
    store.description.reset();
    if (store.pulses)
      store.pulses = 0.0;
  }
  Relayout();
}

// ---------------------------------------------------------------------------------------
// Items and their values
// ---------------------------------------------------------------------------------------

HTREEITEM WatchTree::InsertItem(HTREEITEM parent, const char* text, int image, UINT opened) {
  TVINSERTSTRUCTA insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE;
  insert.item.pszText = const_cast<char*>(text ? text : "");
  insert.item.iImage = insert.item.iSelectedImage = image;
  // Just the two expansion bits are taken over from the caller's state word; other bits in it are
  // dropped.
  insert.item.state = opened & (TVIS_EXPANDED | TVIS_EXPANDEDONCE);
  // TVIS_SELECTED is in the mask but never in the state, so a new item is inserted unselected.
  insert.item.stateMask = TVIS_EXPANDED | TVIS_EXPANDEDONCE | TVIS_SELECTED;
  return TreeView_InsertItem(tree_, &insert);
}

// Adds an item and fills it, with its children, through SetItemValue. The glasses images are for
// top items; nested ones get the line image whatever halt says. A null name is replaced by the
// format's name, while an empty one is kept and leaves the item without text. Returns null when
// the control refuses the item.
HTREEITEM WatchTree::AddWatchItem(HTREEITEM parent, const void* value, int format, const char* name, bool halt,
                                  int depth) {
  const int image = parent == TVI_ROOT ? (halt ? kWatchImageHalting : kWatchImageWatch) : kWatchImageLine;
  HTREEITEM item = InsertItem(parent, "", image);
  if (!item)
    return nullptr;
  stores_[item];
  const std::string fallback = name ? std::string() : FormatName(format);
  SetItemValue(item, value, format, name ? name : fallback.c_str(), halt, depth);
  return item;
}

const FormatDescA* WatchTree::Describe(int format) const {
  return engine_ ? engine_->GetFormatDescription(format) : nullptr;
}

std::string WatchTree::FormatName(int format) const {
  const FormatDescA* description = Describe(format);
  if (!description || !description->names)
    return std::string();
  // Takes the text up to the first zero, and at most kMaxItemName characters if there is no zero
  // before that.
  return std::string(description->names, strnlen(description->names, kMaxItemName));
}

// Lists the sizes from one dimension on: {3, 4} gives "[3][4]" from 0 and "[4]" from 1, each after
// the loaded size text.
std::string WatchTree::SizeText(const std::vector<int32_t>& sizes, size_t from) const {
  std::string text = texts_[kTextSize];
  for (size_t i = from; i < sizes.size(); ++i)
    text += Printed("[%d]", sizes[i]);
  return text;
}

void WatchTree::SetItemText(HTREEITEM item, const std::string& text) {
  TVITEMA entry{};
  entry.mask = TVIF_TEXT;
  entry.hItem = item;
  // The control copies the text during the call, so the string need not outlive it. The cast is
  // needed because the same structure also serves for reading text back.
  entry.pszText = const_cast<char*>(text.c_str());
  TreeView_SetItem(tree_, &entry);
}

// Leaves a kept string copy in the store. A string shown as a dump therefore has the description
// kind and still its string, which is what SetStringModeCommand looks for when switching back.
void WatchTree::SetDescription(HTREEITEM item, const std::string& text) {
  ItemStore& store = stores_[item];
  store.kind = WatchKind::kDescription;
  store.description = text;
}

// The string copy, the pulse count and the child items stay; SetStringValue drops the string
// itself where it must.
void WatchTree::MarkUnreadable(HTREEITEM item) {
  ItemStore& store = stores_[item];
  store.kind = WatchKind::kNone;
  store.integer.reset();
  store.floating.reset();
  store.description.reset();
}

// Stores a value by its format and returns the number of bytes it takes in memory, which the
// structure branch uses to find the next member. For built-in formats that size does not depend on
// the read succeeding, so one unreadable member does not shift those after it. A null or empty
// name keeps the item's present text. Depth counts nested user formats and is passed on through
// every recursion.
int WatchTree::SetItemValue(HTREEITEM item, const void* value, int format, const char* name, bool halt, int depth) {
  if (name && *name)
    SetItemText(item, name);
  ItemStore& store = stores_[item];
  int size = BuiltinValueSize(format);
  switch (format) {
    case FORMAT_BOOL:
    case FORMAT_INTEGER:
    case FORMAT_UINT32: {
      // All three formats are kept as the same 32 bits and told apart by kind. An unsigned
      // 4294967295 is stored as −1 and turned back when the text is made.
      int32_t number = 0;
      if (ReadGuardedValue(value, &number)) {
        store.integer = number;
        store.kind = format == FORMAT_BOOL ? WatchKind::kBool
                     : format == FORMAT_INTEGER ? WatchKind::kInteger
                                                : WatchKind::kUnsigned;
      } else {
        MarkUnreadable(item);
      }
      break;
    }
    case FORMAT_FLOAT: {
      double number = 0;
      if (ReadGuardedValue(value, &number)) {
        store.floating = number;
        store.kind = WatchKind::kFloat;
      } else {
        MarkUnreadable(item);
      }
      break;
    }
    case FORMAT_STRING:
      size = SetStringValue(item, value);
      break;
    case FORMAT_IMPULS:
      store.kind = WatchKind::kPulse;
      // The first call, made while the item is created, sets the count to 0; every later value
      // adds 1, so the first real pulse shows 1.
      store.pulses = store.pulses ? *store.pulses + 1.0 : 0.0;
      break;
    case FORMAT_MEMBLOCK:
      SetMemoryDump(item, value);
      break;
    case FORMAT_VOIDPTR:
      store.kind = WatchKind::kPointer;
      // The address passed in is itself the value shown; nothing is read through it.
      store.integer = static_cast<int32_t>(reinterpret_cast<uintptr_t>(value));
      break;
    default:
      if (IsArrayFormat(format)) {
        ArrayHeader header;
        if (ReadArrayHeader(value, ArrayElementStride(format), false, &header))
          SetArrayValue(item, header, ArrayElementFormat(format), ArrayElementStride(format), std::string(), halt,
                        depth);
        else
          MarkUnreadable(item);
        break;
      }
      if (format < FORMAT_USER_FIRST)
        break;  // not shown
      // Depths 0 to 15 are expanded; at 16 the description is not fetched and the item is marked
      // unreadable. FormatByteSize stops at the same depth, also with size 0, so both agree on
      // member offsets.
      const FormatDescA* description = depth < kMaxFormatDepth ? Describe(format) : nullptr;
      if (!description) {
        MarkUnreadable(item);
        size = 0;
        break;
      }
      const int memberCount = std::clamp(description->memberCount, 0, kMaxMembers);
      if (IsUserArray(*description)) {
        // An array takes just its header of three 32-bit fields inside the surrounding value; the
        // elements lie elsewhere.
        size = 12;
        // The last member of an array format names the element format.
        const int elementFormat = memberCount > 0 && description->members ? description->members[memberCount - 1] : 0;
        const int stride = FormatByteSize(elementFormat, depth + 1);
        ArrayHeader header;
        // A stride of 0 is refused, since every element would then be read from the same address.
        // A format with dims 0 is shown as one flat list, whatever dimensions the header has.
        if (stride > 0 && ReadArrayHeader(value, stride, description->dims == 0, &header))
          SetArrayValue(item, header, elementFormat, stride, FormatName(elementFormat) + " ", halt, depth + 1);
        else
          MarkUnreadable(item);
        break;
      }
      SetDescription(item, Printed(texts_[kTextMembers].c_str(), memberCount));
      const unsigned char* member = static_cast<const unsigned char*>(value);
      // Members lie packed one after another, each offset being the sum of the sizes before it:
      // after a string (8 bytes) and a user array (12 bytes) the third member starts at 20.
      int total = 0;
      HTREEITEM child = TreeView_GetChild(tree_, item);
      for (int i = 0; i < memberCount && description->members; ++i) {
        const int memberFormat = description->members[i];
        int taken = 0;
        // Children from the previous value are reused in order, which keeps their expansion and
        // selection; missing ones are added and, after the loop, surplus ones deleted.
        if (child) {
          taken = SetItemValue(child, member, memberFormat, nullptr, halt, depth + 1);
          child = TreeView_GetNextSibling(tree_, child);
        } else {
          HTREEITEM added = AddWatchItem(item, member, memberFormat, nullptr, halt, depth + 1);
          // AddWatchItem returns the item and not the size, so the size is computed from the
          // format.
          taken = added ? FormatByteSize(memberFormat, depth + 1) : 0;
        }
        // A null value stays null for all members; adding offsets to it would produce small
        // addresses that look like real ones.
        member = member ? member + taken : nullptr;
        total += taken;
      }
      DeleteChildrenFrom(child);
      size = total;
      break;
  }
  InvalidateValue(item);
  return size;
}

// Copies a string given as a length and a pointer and shows it as the string mode asks. It returns
// 8, the header's size, on every path, so a failed read does not disturb the members behind it.
int WatchTree::SetStringValue(HTREEITEM item, const void* value) {
  struct {
    int32_t length;
    const char* text;
  } header{};
  // The layout is that of a 32-bit process, with 4-byte pointers; a build with wider ones stops
  // here.
  static_assert(sizeof header == 8);
  ItemStore& store = stores_[item];
  if (!ReadGuardedValue(value, &header)) {
    MarkUnreadable(item);
    store.string.reset();
    return 8;
  }
  const int kept = StringCopyLength(header.length);
  std::string copy(static_cast<size_t>(kept), '\0');
  // The text pointer is not touched for an empty string. The characters go into a local copy
  // first, so a read that fails halfway leaves no partial string in the store.
  if (kept > 0 && !ReadGuarded(header.text, static_cast<size_t>(kept), copy.data())) {
    MarkUnreadable(item);
    store.string.reset();
    return 8;
  }
  store.string = std::move(copy);
  // In bytes mode the dump below replaces this kind with a description, while the string copy
  // stays for a later change of mode.
  store.kind = WatchKind::kString;
  if (stringMode_ == StringMode::kText)
    DeleteChildren(item);
  else
    SetMemoryDump(item, value);
  return 8;
}

// Shows a memory block as a heading with one child per dump line. The block is copied completely
// before the tree is changed, so an unreadable block leaves the old lines in place under an item
// marked unreadable.
void WatchTree::SetMemoryDump(HTREEITEM item, const void* value) {
  struct {
    int32_t length;
    const unsigned char* bytes;
  } header{};
  if (!ReadGuardedValue(value, &header)) {
    MarkUnreadable(item);
    return;
  }
  const uint32_t address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(header.bytes));
  if (header.length == 0) {
    SetDescription(item, Printed(texts_[kTextEmpty].c_str(), address));
    DeleteChildren(item);
    return;
  }
  const int length = DumpLength(header.length);
  std::vector<unsigned char> bytes(static_cast<size_t>(length));
  if (!ReadGuarded(header.bytes, bytes.size(), bytes.data())) {
    MarkUnreadable(item);
    return;
  }
  // The heading uses the length from the header, while the lines cover what DumpLength allows. The
  // last address is inclusive: 16 bytes at 0x1000 end at 0x100f.
  SetDescription(item, Printed(texts_[kTextMemory].c_str(), header.length, address,
                               static_cast<uint32_t>(address + static_cast<uint32_t>(header.length) - 1)));
  HTREEITEM line = TreeView_GetChild(tree_, item);
  for (int offset = 0; offset < length; offset += kDumpLineBytes) {
    const int count = std::min(kDumpLineBytes, length - offset);
    const std::string name = Printed("0x%08x", static_cast<uint32_t>(address + offset));
    if (line) {
      SetItemText(line, name);
    } else {
      line = InsertItem(item, name.c_str(), kWatchImageLine);
      if (!line)
        return;
    }
    SetDescription(line, DumpLineText(bytes.data() + offset, count));
    InvalidateValue(line);
    // A line just inserted is the last child, so this gives null and the next round inserts again.
    line = TreeView_GetNextSibling(tree_, line);
  }
  DeleteChildrenFrom(line);
}

// Checks and copies an array header. The caller's header is written only on success, so a false
// result leaves it as it was.
bool WatchTree::ReadArrayHeader(const void* value, int stride, bool flatten, ArrayHeader* header) const {
  struct {
    int32_t dimensions;
    const int32_t* sizes;
    const unsigned char* elements;
  } raw{};
  // Three 4-byte fields: this is the 12 that array formats report as their size.
  static_assert(sizeof raw == 12);
  if (!ReadGuardedValue(value, &raw) || raw.dimensions <= 0 || raw.dimensions > kMaxDimensions)
    return false;
  std::vector<int32_t> sizes(static_cast<size_t>(raw.dimensions));
  if (!ReadGuarded(raw.sizes, sizes.size() * sizeof(int32_t), sizes.data()))
    return false;
  int64_t count = 1;
  for (int32_t size : sizes) {
    if (size < 0)
      return false;
    // The limit is tested after each factor, so the 64-bit product never grows far enough to
    // overflow. A size of 0 is valid and gives an array without elements.
    count *= size;
    if (count > kMaxArrayElements)
      return false;
  }
  // The elements must all be there before one of them is shown.
  if (count > 0 && !tolq::IsReadableRange(raw.elements, static_cast<size_t>(count) * static_cast<size_t>(stride)))
    return false;
  header->dimensions = flatten ? 1 : raw.dimensions;
  // Flattened, the sizes {2, 3} become the single dimension {6}; the elements already lie in that
  // order.
  header->sizes = flatten ? std::vector<int32_t>{static_cast<int32_t>(count)} : std::move(sizes);
  header->elements = raw.elements;
  return true;
}

void WatchTree::SetArrayValue(HTREEITEM item, const ArrayHeader& header, int elementFormat, int stride,
                              const std::string& prefix, bool halt, int depth) {
  SetDescription(item, SizeText(header.sizes, 0));
  BuildArrayLevel(0, prefix, item, header.elements, header, elementFormat, stride, halt, depth);
}

// Builds one dimension below parent and returns the address after the last element used, where the
// caller's next row goes on. With sizes {2, 3} and stride 4, row "[1][x]" holds "[1][1]" to
// "[1][3]" and returns element + 12, where row "[2][x]" begins. Shown indexes start at 1. If an
// item cannot be inserted, the level ends early.
const unsigned char* WatchTree::BuildArrayLevel(size_t dimension, const std::string& prefix, HTREEITEM parent,
                                                const unsigned char* element, const ArrayHeader& header,
                                                int elementFormat, int stride, bool halt, int depth) {
  const int count = header.sizes[dimension];
  const bool last = dimension + 1 == header.sizes.size();
  HTREEITEM child = TreeView_GetChild(tree_, parent);
  for (int i = 1; i <= count; ++i) {
    const std::string path = prefix + Printed("[%d]", i);
    if (last) {
      if (child) {
        SetItemValue(child, element, elementFormat, nullptr, halt, depth);
      } else {
        child = AddWatchItem(parent, element, elementFormat, path.c_str(), halt, depth);
        if (!child)
          return element;
      }
      element += stride;
    } else {
      std::string rowName = path;
      // Dimensions still open appear as "[x]": the first row of a three-dimensional array is
      // "[1][x][x]".
      for (size_t later = dimension + 1; later < header.sizes.size(); ++later)
        rowName += "[x]";
      if (child) {
        SetItemText(child, rowName);
      } else {
        child = InsertItem(parent, rowName.c_str(), kWatchImageLine);
        if (!child)
          return element;
      }
      // A row shows the sizes that remain below it, "[3]" for a row of {2, 3}.
      SetDescription(child, SizeText(header.sizes, dimension + 1));
      InvalidateValue(child);
      element = BuildArrayLevel(dimension + 1, path, child, element, header, elementFormat, stride, halt, depth);
    }
    child = TreeView_GetNextSibling(tree_, child);
  }
  DeleteChildrenFrom(child);
  return element;
}

// Computes from the descriptions the size a value takes, without reading the value. It has to
// follow the same rules as SetItemValue: 12 for a user array, the sum of the members for a
// structure, 0 for a format without a description or nested too deep.
int WatchTree::FormatByteSize(int format, int depth) const {
  if (format < FORMAT_USER_FIRST)
    return BuiltinValueSize(format);
  const FormatDescA* description = depth < kMaxFormatDepth ? Describe(format) : nullptr;
  if (!description)
    return 0;
  if (IsUserArray(*description))
    return 12;
  const int memberCount = std::clamp(description->memberCount, 0, kMaxMembers);
  int total = 0;
  for (int i = 0; i < memberCount && description->members; ++i)
    total += FormatByteSize(description->members[i], depth + 1);
  return total;
}

// ---------------------------------------------------------------------------------------
// Deleting items and their stores
// ---------------------------------------------------------------------------------------

void WatchTree::ForgetStores(HTREEITEM item) {
  // Walked without recursion: the depth of a tree is no bound on the stack.
  std::vector<HTREEITEM> pending{item};
  while (!pending.empty()) {
    HTREEITEM at = pending.back();
    pending.pop_back();
    for (HTREEITEM child = TreeView_GetChild(tree_, at); child; child = TreeView_GetNextSibling(tree_, child))
      pending.push_back(child);
    stores_.erase(at);
    // A handle to a deleted item must not stay behind as the selection.
    if (selected_ == at)
      selected_ = nullptr;
  }
}

void WatchTree::DeleteItem(HTREEITEM item) {
  if (!item)
    return;
  // Must come first: the children are found by asking the control, which no longer knows them once
  // the item is deleted.
  ForgetStores(item);
  TreeView_DeleteItem(tree_, item);
}

void WatchTree::DeleteChildrenFrom(HTREEITEM first) {
  while (first) {
    // The sibling is fetched before the deletion, as the handle is invalid afterwards.
    HTREEITEM next = TreeView_GetNextSibling(tree_, first);
    DeleteItem(first);
    first = next;
  }
}

void WatchTree::DeleteChildren(HTREEITEM parent) { DeleteChildrenFrom(TreeView_GetChild(tree_, parent)); }

// ---------------------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------------------

std::string WatchTree::ItemName(HTREEITEM item) const {
  char text[kMaxItemName + 1] = {};
  TVITEMA entry{};
  entry.mask = TVIF_TEXT;
  entry.hItem = item;
  entry.pszText = text;
  entry.cchTextMax = sizeof text;
  if (!item || !TreeView_GetItem(tree_, &entry))
    return std::string();
  return text;
}

WatchKind WatchTree::ItemKind(HTREEITEM item) const {
  auto found = stores_.find(item);
  return found == stores_.end() ? WatchKind::kNone : found->second.kind;
}

// Makes the text of a row from its store, in the current integer mode. It runs during painting, so
// a change of integer mode needs only a repaint and no new value. An item without a store shows
// the unreadable text, and the result is cut at kMaxValueText.
std::string WatchTree::FormatWatchValue(HTREEITEM item) const {
  auto found = stores_.find(item);
  if (found == stores_.end())
    return texts_[kTextUnreadable];
  const ItemStore& store = found->second;
  std::string text;
  switch (store.kind) {
    case WatchKind::kDescription:
      text = store.description.value_or(std::string());
      break;
    case WatchKind::kBool:
      text = store.integer.value_or(0) ? "true" : "false";
      break;
    case WatchKind::kFloat:
      text = Printed("%f", store.floating.value_or(0.0));
      break;
    case WatchKind::kInteger:
      text = IntegerText(store.integer.value_or(0), integerMode_);
      break;
    case WatchKind::kString:
      // Going through c_str() ends the shown text at the first zero byte, though the store keeps
      // all of them; the bytes mode shows the rest.
      text = "\"" + std::string(store.string.value_or(std::string()).c_str()) + "\"";
      break;
    case WatchKind::kPulse:
      text = Printed(texts_[kTextPulses].c_str(), store.pulses.value_or(0.0));
      break;
    case WatchKind::kPointer:
      text = Printed("0x%08x", static_cast<uint32_t>(store.integer.value_or(0)));
      break;
    case WatchKind::kUnsigned:
      text = Printed("%u", static_cast<uint32_t>(store.integer.value_or(0)));
      break;
    case WatchKind::kNone:
    default:
      text = texts_[kTextUnreadable];
      break;
  }
  if (text.size() > static_cast<size_t>(kMaxValueText))
    text.resize(kMaxValueText);
  return text;
}

// ---------------------------------------------------------------------------------------
// Modes and menu commands
// ---------------------------------------------------------------------------------------

void WatchTree::CheckModeItems() {
  HMENU popup = menu_ ? GetSubMenu(menu_.get(), 0) : nullptr;
  if (!popup)
    return;
  // Relies on the three menu ids being consecutive and in the order of IntegerMode, as
  // OnMenuCommand does in the other direction.
  CheckMenuRadioItem(popup, IDC_WATCH_INT_DECIMAL, IDC_WATCH_INT_BOTH,
                     IDC_WATCH_INT_DECIMAL + static_cast<int>(integerMode_), MF_BYCOMMAND);
  CheckMenuRadioItem(popup, IDC_WATCH_STRING_TEXT, IDC_WATCH_STRING_BYTES,
                     stringMode_ == StringMode::kText ? IDC_WATCH_STRING_TEXT : IDC_WATCH_STRING_BYTES, MF_BYCOMMAND);
}

void WatchTree::SetIntegerModeCommand(IntegerMode mode) {
  if (mode != integerMode_)
    Refresh();
  integerMode_ = mode;
  CheckModeItems();
  // Integer values are formatted when painted: the value column shows the new form.
  Relayout();
}

void WatchTree::SetStringModeCommand(StringMode mode) {
  if (mode != stringMode_)
    Refresh();
  stringMode_ = mode;
  CheckModeItems();
  // Every kept string is set again from its own copy: quoted text or memory dump.
  std::vector<HTREEITEM> strings;
  // The handles are collected first because SetStringValue adds and removes dump lines, and with
  // them entries of stores_, which must not happen while looping over it.
  for (const auto& [item, store] : stores_)
    if (store.string)
      strings.push_back(item);
  for (HTREEITEM item : strings) {
    auto found = stores_.find(item);
    if (found == stores_.end() || !found->second.string)
      continue;
    // The header has to point to a separate copy, since SetStringValue replaces the string in the
    // store.
    const std::string copy = *found->second.string;
    struct {
      int32_t length;
      const char* text;
    } header{static_cast<int32_t>(copy.size()), copy.data()};
    SetStringValue(item, &header);
    InvalidateValue(item);
  }
  Relayout();
}

void WatchTree::ResetPulses() {
  Refresh();
  for (auto& [item, store] : stores_)
    if (store.pulses)
      store.pulses = 0.0;  // the count starts again as for a new Impuls watch
  Relayout();
}

// Returns false for a command that is not one of the tree's, so the caller can tell whether it was
// handled.
bool WatchTree::OnMenuCommand(int command) {
  switch (command) {
    case IDC_WATCH_INT_DECIMAL:
    case IDC_WATCH_INT_HEX:
    case IDC_WATCH_INT_BOTH:
      SetIntegerModeCommand(static_cast<IntegerMode>(command - IDC_WATCH_INT_DECIMAL));
      return true;
    case IDC_WATCH_STRING_TEXT:
      SetStringModeCommand(StringMode::kText);
      return true;
    case IDC_WATCH_STRING_BYTES:
      SetStringModeCommand(StringMode::kBytes);
      return true;
    case IDC_WATCH_RESET_PULSES:
      ResetPulses();
      return true;
    case IDC_DEBUG_RESET_VALUES:
      ResetWatchValues();
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------------------
// Layout, splitter and painting
// ---------------------------------------------------------------------------------------

void WatchTree::SetSplitRatio(double ratio) {
  // Written as a negated range test so that a NaN is refused as well. An unchanged ratio causes no
  // new layout.
  if (!(ratio >= 0.0 && ratio <= 1.0) || ratio == ratio_)
    return;
  ratio_ = ratio;
  Relayout();
}

// Fits the tree to the debug window and recomputes client_ and split_. ClampSplitPosition receives
// the ratio by pointer and may correct it. Moving without a repaint and invalidating without
// erasing leaves the drawing to one later WM_PAINT.
void WatchTree::Relayout() {
  if (!tree_)
    return;
  GetClientRect(debugWindow_, &client_);
  split_ = ClampSplitPosition(client_.right, &ratio_);
  MoveWindow(tree_, 0, 0, client_.right, client_.bottom, FALSE);
  InvalidateRect(tree_, nullptr, FALSE);
}

void WatchTree::InvalidateValue(HTREEITEM item) {
  RECT row{};
  // TVM_GETITEMRECT expects the item handle in the first bytes of the rectangle that it then
  // fills. It fails for an item that is not visible, which then needs no repaint.
  std::memcpy(&row, &item, sizeof item);
  if (!tree_ || !item || !SendMessageA(tree_, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&row)))
    return;
  row.left = split_;
  RECT client{};
  GetClientRect(tree_, &client);
  row.right = client.right;
  InvalidateRect(tree_, &row, FALSE);
}

// Handles the split line for both callers: TreeProc passes false, and the mouse must be within one
// pixel of the line; HandleTreeMessage passes true, and any position counts. The result tells
// whether the message was used up.
bool WatchTree::OnSplitterMouse(HWND window, UINT message, LPARAM lParam, bool ownWindow) {
  const int x = GET_X_LPARAM(lParam);
  const bool nearSplit = ownWindow || std::abs(x - split_) <= 1;
  HCURSOR splitCursor = LoadCursorA(instance_, MAKEINTRESOURCEA(IDC_WATCH_SPLIT_CURSOR));
  switch (message) {
    case WM_MOUSEMOVE:
      if (dragging_) {
        const int width = std::max<LONG>(1, client_.right);
        const int before = split_;
        // Positions outside the client area give a ratio below 0 or above 1, which SetSplitRatio
        // ignores.
        SetSplitRatio(static_cast<double>(x) / width);
        if (!ownWindow && split_ != before) {
          // Covers the old and the new line position: moving from 100 to 120 erases 98 to 121 and
          // paints at once, and the part from 121 on is invalidated without erasing.
          RECT strip{std::min(before, split_) - 2, 0, std::max(before, split_) + 1, client_.bottom};
          InvalidateRect(tree_, &strip, TRUE);
          UpdateWindow(tree_);
          RECT rest{std::max(before, split_) + 1, 0, client_.right, client_.bottom};
          InvalidateRect(tree_, &rest, FALSE);
        }
        return true;
      }
      if (nearSplit) {
        SetCursor(splitCursor);
        return true;
      }
      return false;
    case WM_LBUTTONDOWN: {
      if (!nearSplit)
        return false;
      RECT confine = client_;
      confine.left += kSplitMargin;
      confine.right -= kSplitMargin;
      // In a window too narrow for both margins the click is used up but no drag begins.
      if (IsRectEmpty(&confine))
        return true;
      // ClipCursor works in screen coordinates. The confinement keeps the line off the window's
      // edges while dragging.
      MapWindowPoints(debugWindow_, nullptr, reinterpret_cast<POINT*>(&confine), 2);
      ClipCursor(&confine);
      SetCursor(splitCursor);
      // With the capture, the button release arrives even if the mouse has left the window;
      // without it the cursor could stay confined.
      SetCapture(window);
      dragging_ = true;
      return true;
    }
    case WM_LBUTTONUP:
      if (!dragging_)
        return false;
      dragging_ = false;
      ClipCursor(nullptr);
      ReleaseCapture();
      return true;
    default:
      return false;
  }
}

// Passes an update of the tree on to the name editor, a window of its own. The rectangles go from
// screen to tree coordinates to be intersected, then to those of the editor.
void WatchTree::InvalidateEditPart(const RECT& update) {
  if (!edit_)
    return;
  RECT editRect{};
  GetWindowRect(edit_, &editRect);
  MapWindowPoints(nullptr, tree_, reinterpret_cast<POINT*>(&editRect), 2);
  RECT part{};
  if (!IntersectRect(&part, &editRect, &update))
    return;
  MapWindowPoints(tree_, edit_, reinterpret_cast<POINT*>(&part), 2);
  InvalidateRect(edit_, &part, TRUE);
}

// Draws everything the control does not: dotted lines, values, the empty area below the last item
// and the split line. It must run after the control has painted the names. Each row is composed in
// an off-screen bitmap and copied once, which avoids flicker.
void WatchTree::Paint(HRGN update) {
  RECT client{};
  GetClientRect(tree_, &client);
  const int itemHeight = std::max(1, TreeView_GetItemHeight(tree_));
  tolq::WindowDc dc(tree_);
  if (!dc)
    return;
  SharedImages& shared = Shared();
  // All trees share this bitmap; it is rebuilt when the row height differs from the one it was
  // made for.
  if (!shared.dottedLine || shared.dottedHeight != itemHeight) {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    shared.dottedLine.reset(CreateCompatibleBitmap(dc.get(), width, itemHeight));
    shared.dottedHeight = itemHeight;
    tolq::UniqueMemoryDc lineDc(CreateCompatibleDC(dc.get()));
    if (shared.dottedLine && lineDc) {
      tolq::SelectedObject selected(lineDc.get(), shared.dottedLine.get());
      RECT all{0, 0, width, itemHeight};
      FillRect(lineDc.get(), &all, GetSysColorBrush(COLOR_WINDOW));
      const COLORREF line = GetSysColor(COLOR_GRAYTEXT);
      for (int x = 1; x < width; x += 2)
        SetPixel(lineDc.get(), x, itemHeight / 2, line);
    }
  }
  tolq::UniqueMemoryDc rowDc(CreateCompatibleDC(dc.get()));
  tolq::UniqueMemoryDc lineDc(CreateCompatibleDC(dc.get()));
  tolq::UniqueBitmap row(CreateCompatibleBitmap(dc.get(), std::max<LONG>(1, client.right), itemHeight));
  if (!rowDc || !row || !lineDc || !shared.dottedLine)
    return;
  tolq::SelectedObject rowBitmap(rowDc.get(), row.get());
  tolq::SelectedObject lineBitmap(lineDc.get(), shared.dottedLine.get());
  tolq::SelectedObject font(rowDc.get(), GetStockObject(ANSI_FIXED_FONT));
  SetBkMode(rowDc.get(), TRANSPARENT);
  RECT editRect{};
  if (edit_) {
    GetWindowRect(edit_, &editRect);
    MapWindowPoints(nullptr, tree_, reinterpret_cast<POINT*>(&editRect), 2);
  }
  // Only what was invalid is painted again, and never over the name being edited.
  if (update)
    SelectClipRgn(dc.get(), update);
  if (edit_)
    ExcludeClipRect(dc.get(), editRect.left, editRect.top, editRect.right, editRect.bottom);
  // After clipping with the full rectangle it is made one pixel smaller at top and bottom, so an
  // editor that just touches a neighbouring row does not count as overlapping it.
  InflateRect(&editRect, 0, -1);
  int bottom = 0;
  for (HTREEITEM item = TreeView_GetFirstVisible(tree_); item; item = TreeView_GetNextVisible(tree_, item)) {
    RECT text{};
    std::memcpy(&text, &item, sizeof item);
    if (!SendMessageA(tree_, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&text)))
      break;
    if (text.top >= client.bottom)
      break;
    BitBlt(rowDc.get(), 0, 0, client.right, itemHeight, lineDc.get(), 0, 0, SRCCOPY);
    // The dots run from the end of the name to the split: with split_ 120, a name ending at 80
    // gets 40 pixels. A name ending at 150 still gets the last two pixels, from 118, to part it
    // from the line.
    const int gapStart = std::min<LONG>(text.right, split_ - 2);
    if (gapStart < split_)
      BitBlt(dc.get(), gapStart, text.top, split_ - gapStart, itemHeight, lineDc.get(), 0, 0, SRCCOPY);
    int shift = 0;
    if (edit_ && editRect.top < text.bottom && editRect.bottom > text.top)
      shift = std::max<LONG>(0, editRect.right - split_ - 1);
    RECT value{1, 1, client.right, itemHeight};
    const std::string shown = FormatWatchValue(item);
    DrawTextA(rowDc.get(), shown.c_str(), -1, &value, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    BitBlt(dc.get(), split_ + shift + 1, text.top, client.right - (split_ + shift + 1), itemHeight, rowDc.get(),
           shift, 0, SRCCOPY);
    bottom = text.bottom;
  }
  // With no items bottom is still 0 and the whole area is cleared.
  if (bottom < client.bottom) {
    RECT below{0, bottom, client.right, client.bottom};
    FillRect(dc.get(), &below, GetSysColorBrush(COLOR_WINDOW));
  }
  tolq::SelectedObject pen(dc.get(), GetStockObject(BLACK_PEN));
  MoveToEx(dc.get(), split_, 0, nullptr);
  LineTo(dc.get(), split_, client.bottom);
}

// ---------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------

LRESULT WatchTree::OnNotify(const NMHDR* header) {
  // −1 tells the caller that the notification is not from this tree; the handled ones return 0.
  if (!header || header->hwndFrom != tree_)
    return -1;
  switch (header->code) {
    case TVN_SELCHANGEDA:
    case TVN_SELCHANGEDW: {
      const auto* change = reinterpret_cast<const NMTREEVIEWA*>(header);
      selected_ = change->itemNew.hItem;
      // While this counter is above 0, a selection change uses up one count instead of refreshing
      // the engine.
      if (selectionNotices_ > 0)
        --selectionNotices_;
      else
        Refresh();
      // Climbs to the top item, the one that carries the key, so selecting any child reports the
      // location of its watch.
      HTREEITEM top = selected_;
      for (HTREEITEM parent = top ? TreeView_GetParent(tree_, top) : nullptr; parent;
           parent = TreeView_GetParent(tree_, parent))
        top = parent;
      auto found = top ? stores_.find(top) : stores_.end();
      if (found != stores_.end() && found->second.key && engine_) {
        GUIMESSAGE message{GUIMSG_BREAKLOCATION, nullptr, *found->second.key, nullptr};
        engine_->SendGuiToNode(0, &message);
      }
      return 0;
    }
    case TVN_ITEMEXPANDINGA:
    case TVN_ITEMEXPANDINGW:
      Refresh();
      return 0;
    case TVN_BEGINLABELEDITA:
    case TVN_BEGINLABELEDITW:
      edit_ = TreeView_GetEditControl(tree_);
      if (edit_) {
        // The editor's previous window procedure is kept as a window property, where EditProc
        // finds it without needing the object.
        SetPropA(edit_, "WatchEditProc",
                 reinterpret_cast<HANDLE>(SetWindowLongPtrA(edit_, GWLP_WNDPROC,
                                                            reinterpret_cast<LONG_PTR>(&WatchTree::EditProc))));
      }
      return 0;
    case TVN_ENDLABELEDITA: {
      const auto* edit = reinterpret_cast<const NMTVDISPINFOA*>(header);
      // The text is null when the edit was cancelled; the old name then stays.
      if (edit->item.pszText) {
        Refresh();
        // The text is set here because returning 0 tells the control not to take over the new
        // label itself.
        SetItemText(edit->item.hItem, edit->item.pszText);
      }
      // From here on Paint no longer leaves out the editor's rectangle, so the whole tree is
      // invalidated to fill it.
      edit_ = nullptr;
      InvalidateRect(tree_, nullptr, TRUE);
      SendMessageA(tree_, WM_HSCROLL, SB_LEFT, 0);
      return 0;
    }
    case NM_RCLICK:
      OnContextMenu();
      return 0;
    default:
      return 0;
  }
}

void WatchTree::OnContextMenu() {
  HMENU popup = menu_ ? GetSubMenu(menu_.get(), 0) : nullptr;
  if (!popup)
    return;
  POINT at{};
  GetCursorPos(&at);
  // The chosen command is sent to the debug window, not to the tree.
  TrackPopupMenu(popup, TPM_RIGHTBUTTON, at.x, at.y, 0, debugWindow_, nullptr);
}

LRESULT WatchTree::HandleTreeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<const NMHDR*>(lParam));
    case WM_COMMAND:
      return OnMenuCommand(LOWORD(wParam)) ? 1 : 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      return OnSplitterMouse(window, message, lParam, true) ? 1 : 0;
    default:
      return 0;
  }
}

LRESULT CALLBACK WatchTree::EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Read before anything else, as the property is removed at WM_NCDESTROY while that message must
  // still reach the previous procedure below.
  auto previous = reinterpret_cast<WNDPROC>(GetPropA(window, "WatchEditProc"));
  // Claims all keys, so that a dialog's keyboard handling does not take Enter and Escape away from
  // the editor.
  if (message == WM_GETDLGCODE)
    return DLGC_WANTALLKEYS;
  if (message == WM_KEYUP && wParam == VK_ESCAPE) {
    // TRUE cancels the edit, which reaches OnNotify as an end of editing with a null text.
    SendMessageA(GetParent(window), TVM_ENDEDITLABELNOW, TRUE, 0);
    return 0;
  }
  if (message == WM_NCDESTROY) {
    RemovePropA(window, "WatchEditProc");
    if (previous)
      SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
  }
  return previous ? CallWindowProcA(previous, window, message, wParam, lParam)
                  : DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK WatchTree::TreeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WatchTree* self = FromControl(window);
  if (!self)
    return DefWindowProcA(window, message, wParam, lParam);
  WNDPROC previous = self->treeProc_;
  switch (message) {
    case WM_PAINT: {
      // The update region is saved before the control paints, because its own painting validates
      // the window and the region would be empty afterwards.
      tolq::UniqueRegion update(CreateRectRgn(0, 0, 0, 0));
      GetUpdateRgn(window, update.get(), FALSE);
      RECT updateRect{};
      GetUpdateRect(window, &updateRect, FALSE);
      self->InvalidateEditPart(updateRect);
      RECT values{self->split_, 0, 0, 0};
      RECT client{};
      GetClientRect(window, &client);
      values.right = client.right;
      values.bottom = client.bottom;
      // Takes the value column out of the update, so the control neither erases nor draws there;
      // Paint then fills it using the saved region.
      ValidateRect(window, &values);
      const LRESULT result = CallWindowProcA(previous, window, message, wParam, lParam);
      self->Paint(update.get());
      return result;
    }
    case WM_VSCROLL:
      // The engine is refreshed before the control scrolls.
      self->Refresh();
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      if (self->OnSplitterMouse(window, message, lParam, false))
        return 0;
      break;
    default:
      break;
  }
  return CallWindowProcA(previous, window, message, wParam, lParam);
}
