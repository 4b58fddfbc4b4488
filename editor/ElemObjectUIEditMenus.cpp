// Context menus of the editing view: the right button chooses the menu for what lies under
// it and fits its items; the commands of the menus that concern watch points and breakpoints
// come back as GUI message 13.
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "CommentGeometry.h"
#include "ComponentNodes.h"
#include "dialogs/EditDialogs.h"
#include "EditorRes.h"
#include "ElemObjectUIEdit.h"
#include "framework/EngineServices.h"
#include "base/MessageBox.h"
#include "framework/Module.h"
#include "engine/include/TolqMessages.h"

using namespace tolq::editor;

namespace {

using tolq::UniqueMenu;

// The default tracker. No TPM_RETURNCMD is asked for, so the chosen item does not come back as the
// return value but reaches `window` as WM_COMMAND.
BOOL TrackWithPopupMenu(HMENU menu, UINT flags, int x, int y, HWND window) {
  return TrackPopupMenuEx(menu, flags, x, y, window, nullptr);
}

// Never null: SetContextMenuTracker puts the default back when it is handed null, so
// ShowContextMenu can call it without a check.
ContextMenuTracker g_tracker = &TrackWithPopupMenu;

// Bits of TypeDescriptor::flags. Either one takes the two open items out of the component menu;
// the first is also what IDC_ED_PREVENT_OPENING switches for the diagram's own type.
constexpr int kTypeFlagNoOpening = 0x01, kTypeFlagNoTreeSelect = 0x80;
// ContextCommand sends ids from here upwards to the component that owns the last menu, before it
// looks at its own cases. The view's own command ids therefore have to stay below this value.
constexpr int kFirstComponentCommand = 40000;  // the commands of components' own menus start here
constexpr int kStartProgressWatches = 12;

// The rotation items by quarter turns 0 to 3.
constexpr UINT kRotationItems[] = {IDC_ED_ROTATE_NORMAL, IDC_ED_ROTATE_RIGHT, IDC_ED_ROTATE_UPSIDE_DOWN,
                                   IDC_ED_ROTATE_LEFT};
// The point sizes of the comment menu's size items, in item order.
constexpr int kCommentSizes[] = {6, 8, 12, 16, 20};
static_assert(IDC_ED_SIZE_20 - IDC_ED_SIZE_6 + 1 == std::size(kCommentSizes));
// The pin-style items by style 0 to 2.
constexpr UINT kPinStyleItems[] = {IDC_ED_INVISIBLE, IDC_ED_LINE, IDC_ED_ARROW};

// The caller owns the returned menu. It is the outer menu of the resource, whose first popup is
// what gets shown. Changes with MF_BYCOMMAND may be made on the outer menu because Windows
// searches the submenus too; changes by position need Popup(menu).
HMENU LoadContextMenu(int id) { return LoadMenuA(tolq::ModuleInstance(), MAKEINTRESOURCEA(id)); }
// The shown popup of a context-menu resource.
HMENU Popup(HMENU menu) { return GetSubMenu(menu, 0); }

// Marks the choice in force and grays it, so that it cannot be chosen a second time.
void CheckAndDisable(HMENU menu, UINT id) {
  CheckMenuItem(menu, id, MF_BYCOMMAND | MF_CHECKED);
  EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED);
}

// An index outside the table marks nothing. Callers rely on this and pass -1 when there is no node
// to ask.
void CheckItemOf(HMENU menu, const UINT* items, int count, int index) {
  if (index >= 0 && index < count)
    CheckAndDisable(menu, items[index]);
}

}  // namespace

// Turns the font height into points and looks for the menu item of exactly that size. The sign of
// lfHeight is dropped, and MulDiv rounds to the nearest whole number. At 96 pixels per inch a
// height of -16 gives 12 points and the 12-point item; -11 gives 8.25, rounded to 8; 15 gives 11,
// which is no listed size, so the general font-size item is returned.
UINT tolq::editor::CommentSizeItem(const LOGFONTA& font) {
  HDC screen = GetDC(nullptr);
  const int perInch = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen)
    ReleaseDC(nullptr, screen);
  const int points = MulDiv(font.lfHeight < 0 ? -font.lfHeight : font.lfHeight, 72, perInch > 0 ? perInch : 96);
  static constexpr std::pair<int, UINT> kSizes[] = {
      {6, IDC_ED_SIZE_6}, {8, IDC_ED_SIZE_8}, {12, IDC_ED_SIZE_12}, {16, IDC_ED_SIZE_16}, {20, IDC_ED_SIZE_20}};
  for (const auto& [size, item] : kSizes)
    if (points == size)
      return item;
  return IDC_ED_FONT_SIZE;
}

// Returns the tracker used so far, so that a caller can put it back later. Null selects the
// default.
ContextMenuTracker tolq::editor::SetContextMenuTracker(ContextMenuTracker tracker) {
  const ContextMenuTracker previous = g_tracker;
  g_tracker = tracker ? tracker : &TrackWithPopupMenu;
  return previous;
}

// ---------------------------------------------------------------------------------------
// Choosing the menu
// ---------------------------------------------------------------------------------------
void CElemObjectUIEdit::RightButtonDown(int view, POINT p) {
  contextPoint_ = p;
  // A right click during a running drag or similar tracking only cancels it; no menu is shown for
  // that click.
  if (tracking_.State() != TrackState::Idle) {
    CancelTracking(view);
    return;
  }
  // A menu left from an earlier click must go before the components are asked again, or it would
  // head the new menu as well.
  ForgetComponentMenu();
  // Cleared before the menu is chosen, so that the watch and breakpoint commands cannot act on the
  // pin of an earlier menu. It is kept after the menu closes, because those commands read it when
  // they arrive.
  contextPin_.reset();
  // The menu is destroyed at the end of this function, after ShowContextMenu has detached the
  // component's own popup from it.
  UniqueMenu menu(ChooseContextMenu(view));
  if (menu)
    ShowContextMenu(view, menu.get());
  ForgetComponentMenu();
}

// Returns a menu that the caller must destroy, or null when the matching menu is not allowed or
// cannot be loaded. It starts from the existing hit_ and picks again after changing the marks,
// since the final choice depends on what is hit then.
HMENU CElemObjectUIEdit::ChooseContextMenu(int view) {
  // Tested first, so a pin of the diagram itself gets its menu without any change to the
  // selection. If that menu is not allowed, the click is treated like any other and can still end
  // in the background menu.
  if (hit_.pinCode && hit_.pinOwnerPickId == GetPickSegmentId(0) && IsAllowed(kRestrictDiagramPinMenu))
    return DiagramPinMenu();

  // An empty rectangle: the pick covers just the clicked point.
  const RECT at{contextPoint_.x, contextPoint_.y, contextPoint_.x, contextPoint_.y};
  if (hit_.anyComponent) {
    // The component under the point becomes the selected one; it may hand over its own menu.
    auto offerMenu = [&] {
      uint16_t cycle = static_cast<uint16_t>(hit_.cyclePickId);
      POINT point = contextPoint_;
      SendDown(GUIMESSAGE{GUIMSG_INIT, &point, view, &cycle});
    };
    if (hit_.handle != HandleCode::None) {
      // A component that is already selected keeps its mark while the other components lose
      // theirs. A negative index means it has no record in this view, and then none is spared.
      const int keep = FindSelectionRecord(selection_.data(), static_cast<int>(selection_.size()),
                                           hit_.cyclePickId, view);
      UnmarkAll(view, kMarkComponents, keep >= 0 ? selection_[keep].node : nullptr);
      offerMenu();
    } else if (IsAllowed(kRestrictSelect)) {
      UnmarkAll(view, kMarkAll, nullptr);
      offerMenu();
    }
    // The marks may have changed, so hit_ is out of date. The pick id is remembered before the new
    // pick, because PickAndHitTest replaces hit_.
    previousCyclePickId_ = hit_.cyclePickId;
    PickAndHitTest(view, at, &contextPoint_);
    // Still no handle under the point: the component is asked once more and the point picked
    // again. There is no further try; without a handle after this, the click counts as one on the
    // background.
    if (hit_.handle == HandleCode::None) {
      offerMenu();
      previousCyclePickId_ = hit_.cyclePickId;
      PickAndHitTest(view, at, &contextPoint_);
    }
  } else {
    PickAndHitTest(view, at, &contextPoint_);
  }
  ReportSelectionRect(view);

  // A handle under the point now stands for a selected component, whichever of the branches above
  // led here.
  if (hit_.handle != HandleCode::None)
    return IsAllowed(kRestrictComponentMenu) ? ComponentMenu(view) : nullptr;
  if (!IsAllowed(kRestrictBackgroundMenu))
    return nullptr;
  // Comments have a menu in view 0 only; in other views the click falls through to the background
  // menu.
  if (view == 0 && hit_.commentCode)
    return CommentMenu(FindCommentById(RootRecord(), hit_.commentCode));
  return BackgroundMenu(view);
}

HMENU CElemObjectUIEdit::CommentMenu(CommentRecord* comment) {
  if (!comment)
    return nullptr;
  HMENU menu = LoadContextMenu(IDM_ED_COMMENT);
  if (!menu)
    return nullptr;
  MeasureComment(comment);   // a comment without a font gets the default one
  // Exactly one size item is checked; a size without an item of its own checks the general
  // font-size item.
  CheckMenuItem(menu, CommentSizeItem(comment->font), MF_BYCOMMAND | MF_CHECKED);
  const LOGFONTA& font = comment->font;
  // Only the weights 600 and 700 count as bold here; other heavy weights leave the item unchecked.
  if (font.lfWeight == FW_SEMIBOLD || font.lfWeight == FW_BOLD)
    CheckMenuItem(menu, IDC_ED_BOLD, MF_BYCOMMAND | MF_CHECKED);
  if (font.lfItalic)
    CheckMenuItem(menu, IDC_ED_ITALIC, MF_BYCOMMAND | MF_CHECKED);
  if (comment->flags & COMMENTFLAG_CAPITALS)
    CheckMenuItem(menu, IDC_ED_CAPITALS, MF_BYCOMMAND | MF_CHECKED);
  // Centred wins if both flags are set; left is the case without either flag.
  const UINT alignment = (comment->flags & COMMENTFLAG_CENTRED) ? IDC_ED_ALIGN_CENTRE
                         : (comment->flags & COMMENTFLAG_RIGHT) ? IDC_ED_ALIGN_RIGHT
                                                                : IDC_ED_ALIGN_LEFT;
  CheckMenuItem(menu, alignment, MF_BYCOMMAND | MF_CHECKED);
  return menu;
}

HMENU CElemObjectUIEdit::DiagramPinMenu() {
  HMENU menu = LoadContextMenu(IDM_ED_DIAGRAM_PIN);
  if (!menu)
    return nullptr;
  SystemService* system = tolq::GetSystemService();
  // With this key the menu loses both watch items and returns before a pin is remembered.
  // contextPin_ then stays empty, and WatchContextPin and SwitchContextBreakpoint do nothing.
  if (system && system->IsApplicationKey("ModanDesigner") == 1) {
    DeleteMenu(menu, IDC_ED_WATCH, MF_BYCOMMAND);
    DeleteMenu(menu, IDC_ED_BREAKPOINT, MF_BYCOMMAND);
    return menu;
  }
  const ComponentRecord* root = RootRecord();
  // The diagram's own pins belong to the boundary node of the root record, so no component has to
  // be asked for the owner.
  RememberContextPin(root ? root->boundary : nullptr, menu);
  return menu;
}

HMENU CElemObjectUIEdit::ComponentMenu(int view) {
  // Looks up the record by the pick id of the handle, not by the id used for cycling. Without a
  // record, `node` stays null and the menu is shown with no rotation marked.
  const int index = FindSelectionRecord(selection_.data(), static_cast<int>(selection_.size()), hit_.handlePickId, view);
  const SelectionRecord* record = index >= 0 ? &selection_[index] : nullptr;
  ComponentNode* node = record ? record->node : nullptr;
  HMENU menu = LoadContextMenu(view == 0 ? IDM_ED_COMPONENT : IDM_ED_PANEL_COMPONENT);
  if (!menu)
    return nullptr;
  if (view == 0) {
    const int typeFlags = node && node->descriptor ? node->descriptor->flags : 0;
    if (typeFlags & (kTypeFlagNoOpening | kTypeFlagNoTreeSelect)) {
      DeleteMenu(menu, IDC_ED_OPEN_COPY, MF_BYCOMMAND);
      DeleteMenu(menu, IDC_ED_OPEN, MF_BYCOMMAND);
    }
    SendDown(GUIMESSAGE{GUIMSG_VIEWRECORDS1, nullptr, 0, node});
    if (record && (record->flags & kSelectionNoQuarterTurns)) {
      DeleteMenu(menu, IDC_ED_ROTATE_RIGHT, MF_BYCOMMAND);
      DeleteMenu(menu, IDC_ED_ROTATE_LEFT, MF_BYCOMMAND);
    }
    // node->rotation counts quarter turns and indexes the table directly: 1 checks and grays
    // IDC_ED_ROTATE_RIGHT, 3 does so for IDC_ED_ROTATE_LEFT.
    CheckItemOf(menu, kRotationItems, static_cast<int>(std::size(kRotationItems)), node ? node->rotation : -1);
    return menu;
  }
  if (!Container(0).record.window)
    DeleteMenu(menu, IDC_ED_TAB_ORDER, MF_BYCOMMAND);
  if (record && (record->flags & kSelectionNoRotation)) {
    // The rotation submenu and its separator.
    DeleteMenu(Popup(menu), 0, MF_BYPOSITION);
    // The same position again: once the submenu is gone, its separator has moved up to 0.
    DeleteMenu(Popup(menu), 0, MF_BYPOSITION);
  } else {
    // Sent before storedTransforms_[1] is read on the next line. In the panel the marked rotation
    // is derived from that transform, not from node->rotation as in the diagram.
    SendDown(GUIMESSAGE{GUIMSG_VIEWRECORDS1, nullptr, 1, node});
    CheckItemOf(menu, kRotationItems, static_cast<int>(std::size(kRotationItems)),
                node ? OrientationOf(storedTransforms_[1]) : -1);
  }
  return menu;
}

HMENU CElemObjectUIEdit::BackgroundMenu(int view) {
  const ComponentRecord* root = RootRecord();
  const TypeDescriptor* diagramType = root && root->boundary ? root->boundary->descriptor : nullptr;
  HMENU menu = LoadContextMenu(view == 0 ? IDM_ED_BACKGROUND : IDM_ED_PANEL);
  if (!menu)
    return nullptr;
  // The check mark shows the same flag bit that IDC_ED_PREVENT_OPENING toggles in ContextCommand.
  if (diagramType && (diagramType->flags & kTypeFlagNoOpening))
    CheckMenuItem(menu, IDC_ED_PREVENT_OPENING, MF_BYCOMMAND | MF_CHECKED);
  if (view != 0)
    return menu;
  // The watch items fit the point: on a pin its own watch point and breakpoint are offered,
  // elsewhere only the removal of all watch points.
  if (hit_.pinCode) {
    DeleteMenu(menu, IDC_ED_REMOVE_WATCHES, MF_BYCOMMAND);
    RememberContextPin(PinOwnerNode(hit_.pinOwnerPickId), menu);
  } else {
    DeleteMenu(menu, IDC_ED_WATCH, MF_BYCOMMAND);
    DeleteMenu(menu, IDC_ED_BREAKPOINT, MF_BYCOMMAND);
  }
  // The debug item stays only when the InternalUse setting can be read and is not zero.
  if (IsInternalUse() == 0)
    DeleteMenu(menu, IDC_ED_DEBUG_INFO, MF_BYCOMMAND);
  if (diagramType)
    CheckItemOf(menu, kPinStyleItems, static_cast<int>(std::size(kPinStyleItems)), diagramType->pinStyle);
  return menu;
}

void CElemObjectUIEdit::RememberContextPin(ComponentNode* owner, HMENU menu) {
  // A pin without a watch point has no breakpoint, whatever the last menu showed.
  watchPoints_.SetBreakFlag(false);
  if (!owner)
    return;   // no component answered for the pin: its commands have nothing to act on
  const PinRecord* pin = PinOf(owner, hit_.pinCode);
  // The format is 0 when the owner has no record for this pin code.
  ContextPin context{owner->elementId, hit_.pinCode, owner, pin ? pin->format : 0};
  // Remembered before the search for a watch point, because a pin without one must still be able
  // to get one through the menu.
  contextPin_ = context;
  // Watch points are keyed by element id and pin code together; the value found is the id of the
  // watch component's node.
  const auto& entries = Watches().Entries();
  const auto it = entries.find(WatchMap::Key(context.elementId, context.code));
  if (it == entries.end())
    return;
  CheckMenuItem(menu, IDC_ED_WATCH, MF_BYCOMMAND | MF_CHECKED);
  // The watch component answers with the breakpoint flag on input 3.
  if (EngineInstance* instance = Instance()) {
    GUIMESSAGE ask{GUIMSG_BREAKFLAG, nullptr, 0, nullptr};
    // The answer arrives through watchPoints_ during this call and is read right below. As the
    // flag was cleared at the start, a component that does not answer leaves the breakpoint
    // unchecked.
    instance->SendGuiToNode(it->second, &ask);
  }
  if (watchPoints_.BreakFlag())
    CheckMenuItem(menu, IDC_ED_BREAKPOINT, MF_BYCOMMAND | MF_CHECKED);
}

// Gives the node that a pin belongs to, or null if nobody answers. Pins in the diagram's own pick
// segment belong to the root's boundary node; for others the components are asked.
ComponentNode* CElemObjectUIEdit::PinOwnerNode(int ownerPickId) {
  if (ownerPickId == GetPickSegmentId(0)) {
    const ComponentRecord* root = RootRecord();
    return root ? root->boundary : nullptr;
  }
  // Cleared first, so that an unanswered question returns null and not the owner found by an
  // earlier one.
  ownerAnswer_ = nullptr;
  GUIMESSAGE ask{GUIMSG_OWNERNODE, nullptr, ownerPickId, nullptr};
  SendGUIMessage(&ask);   // the owner reports its node at once on input 3
  return ownerAnswer_;
}

void CElemObjectUIEdit::ShowContextMenu(int view, HMENU menu) {
  HMENU popup = Popup(menu);
  HWND window = GetHwnd(view);
  if (!popup || !window)
    return;
  // Like the resources, a component hands over an outer menu whose first popup holds the commands.
  HMENU ownMenu = componentMenu_ ? GetSubMenu(componentMenu_, 0) : nullptr;
  if (ownMenu) {
    // The component's own commands head the menu as the popup "&Modan".
    InsertMenuA(popup, 0, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    // Of the two separators inserted at the top, the upper one is turned into the popup by
    // ModifyMenuA and the lower one remains as the line beneath it.
    InsertMenuA(popup, 0, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    const std::string title = tolq::LoadText(IDS_ED_COMPONENT_MENU);
    ModifyMenuA(popup, 0, MF_BYPOSITION | MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(ownMenu), title.c_str());
  }
  // The menu opens at the cursor's present position, not at contextPoint_, which keeps the clicked
  // point for the commands.
  POINT at{};
  GetCursorPos(&at);
  ScreenToClient(window, &at);
  const int step = view == 0 ? ZoomMultiplier() : 1;
  // In the zoomed diagram the position is cut to a multiple of the zoom step, in client
  // coordinates: with a step of 4, x = 103 becomes 100.
  if (step > 1) {
    at.x -= at.x % step;
    at.y -= at.y % step;
  }
  ClientToScreen(window, &at);
  g_tracker(popup, TPM_RIGHTBUTTON, at.x, at.y, window);
  // RemoveMenu detaches the popup without destroying it. Left in place, it would be destroyed with
  // the shown menu and again with componentMenu_.
  if (ownMenu)
    RemoveMenu(popup, 0, MF_BYPOSITION);   // the component's menu is destroyed with its own
}

// menuOwner_ is left alone on purpose of the sequence: the chosen command may come after the menu
// is gone, and ContextCommand still needs to know the component it is meant for.
void CElemObjectUIEdit::ForgetComponentMenu() {
  if (componentMenu_)
    DestroyMenu(componentMenu_);
  componentMenu_ = nullptr;
}

// ---------------------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------------------
bool CElemObjectUIEdit::ContextCommand(const CommandRecord& command) {
  // While the user-interface view runs it shows no context menus: its commands are those of
  // the running application (its menu bar, its tool bars) and go on to the components.
  if (command.commandId >= kFirstComponentCommand && menuOwner_ && !IsRunningApplicationView(command.view)) {
    // A command of the component's own menu goes to the component that handed it over, once.
    int id = command.commandId;
    // The owner is cleared before the message goes out, so that one menu yields one command at
    // most. A further id in this range, without a new menu, goes on to the cases below.
    void* owner = menuOwner_;
    menuOwner_ = nullptr;
    SendDown(GUIMESSAGE{GUIMSG_MENUSELECT, owner, command.view, &id});
    return true;
  }
  // The typing in the open comment editor: its window grows or shrinks with the text. The test for
  // a non-null control keeps a command without a control from matching when no editor is open.
  if (command.code == EN_CHANGE && command.control && command.control == commentEditing_.Window()) {
    commentEditing_.Resize();
    return true;
  }
  const ComponentRecord* root = RootRecord();
  TypeDescriptor* diagramType = root && root->boundary ? root->boundary->descriptor : nullptr;
  ComponentNode* firstSelected = selection_.empty() ? nullptr : selection_.front().node;
  // True means the command is dealt with, even when there was no selection or diagram type to act
  // on. Only ExtraCommand can answer otherwise.
  switch (command.commandId) {
    case IDC_ED_ARROW:
    case IDC_ED_LINE:
    case IDC_ED_INVISIBLE:
      if (diagramType)
        SetPinStyle(*diagramType, command.commandId == IDC_ED_ARROW  ? PINSTYLE_ARROW
                                  : command.commandId == IDC_ED_LINE ? PINSTYLE_LINE
                                                                     : PINSTYLE_INVISIBLE);
      return true;
    case IDC_ED_PANEL:
    case IDC_ED_DIAGRAM:
      if (HWND window = GetHwnd(command.commandId == IDC_ED_PANEL ? 1 : 0)) {
        // A minimized window of either kind is restored; a hidden one is shown only if it is the
        // panel.
        if (IsIconic(window) || (command.commandId == IDC_ED_PANEL && !IsWindowVisible(window))) {
          ShowWindow(window, SW_SHOWNORMAL);
          UpdateWindow(window);
        }
        BringWindowToTop(window);
      }
      return true;
    case IDC_ED_PREVENT_OPENING:
      if (diagramType) {
        // Exclusive or switches just this bit, so a second choice of the item takes it back.
        diagramType->flags ^= kTypeFlagNoOpening;
        NotifyHost(HM_CHANGED, kChangedOpeningPrevented, 0);
      }
      return true;
    case IDC_ED_EDIT_INFO:
      ViewOperation(0, EDVIEW_INFOTEXT, nullptr);
      return true;
    case IDC_ED_EDIT_SYMBOL:
      ViewOperation(0, EDVIEW_SYMBOL, nullptr);
      return true;
    case IDC_ED_IMPORT_SYMBOL:
      ImportSymbol();
      return true;
    case IDC_ED_OPEN:
      // Posted, so it is handled after this command has returned; only the element id travels with
      // it, no pointer to the node.
      if (firstSelected)
        if (HWND host = GetHwnd(0))
          PostMessageA(host, HM_TREESELECT, 0, static_cast<LPARAM>(firstSelected->elementId));
      return true;
    case IDC_ED_OPEN_COPY:
      if (firstSelected && Instance())
        NotifyHost(HM_OPENCOMPONENT, static_cast<WPARAM>(Instance()->GetId()), reinterpret_cast<LPARAM>(firstSelected));
      return true;
    case IDC_ED_SHOW_INFO:
      if (firstSelected)
        NotifyHost(HM_SHOWINFO, 0, reinterpret_cast<LPARAM>(firstSelected));
      return true;
    // The second argument counts quarter turns to the right, in the same numbering as
    // kRotationItems: left is 3, upside down is 2.
    case IDC_ED_ROTATE_NORMAL: RotateMarked(command.view, 0); return true;
    case IDC_ED_ROTATE_RIGHT: RotateMarked(command.view, 1); return true;
    case IDC_ED_ROTATE_LEFT: RotateMarked(command.view, 3); return true;
    case IDC_ED_ROTATE_UPSIDE_DOWN: RotateMarked(command.view, 2); return true;
    case IDC_ED_TAB_ORDER: tabOrder_.Begin(); return true;
    case IDC_ED_NEW_COMMENT: {
      const Raster raster = Rasters().EffectiveSymbol();
      // The snapped point replaces contextPoint_, so the new comment starts on the effective
      // symbol raster and not at the exact click.
      contextPoint_ = SnapToSymbolRaster(contextPoint_, POINT{raster.x, raster.y}, false);
      commentEditing_.Open(nullptr, contextPoint_);
      return true;
    }
    case IDC_ED_WATCH: WatchContextPin(); return true;
    case IDC_ED_REMOVE_COMPONENT_WATCHES:
      if (!hoverList_.empty())
        watchPoints_.RemoveOf(hoverList_.front());
      return true;
    case IDC_ED_REMOVE_WATCHES: RemoveAllWatchPoints(); return true;
    case IDC_ED_WATCH_ALL_PINS: WatchAllPins(); return true;
    case IDC_ED_BREAKPOINT: SwitchContextBreakpoint(); return true;
    default: return ExtraCommand(command);
  }
}

// Sets the style for the whole diagram type and refreshes the diagram as far as the change
// requires.
void CElemObjectUIEdit::SetPinStyle(TypeDescriptor& type, int style) {
  const int before = type.pinStyle;
  if (before == PINSTYLE_LINE && style == PINSTYLE_LINE)
    return;
  // Stored before the components are told, so that whatever they read from the type while placing
  // their pins is the new style.
  type.pinStyle = style;
  // Only a change that involves the invisible style affects which pins exist to be hit; between
  // line and arrow a repaint is enough and the picks stay as they are.
  if (before == PINSTYLE_INVISIBLE || style == PINSTYLE_INVISIBLE) {
    // The pins appear or disappear: the components place them again.
    SendDown(GUIMESSAGE{GUIMSG_VIEWCHANGED, nullptr, 0, nullptr});
    RebuildPicks();
  }
  if (HWND window = GetHwnd(0))
    InvalidateViewRect(window, nullptr, before == PINSTYLE_INVISIBLE && style != PINSTYLE_INVISIBLE ? FALSE : TRUE);
}

void CElemObjectUIEdit::WatchContextPin() {
  if (!contextPin_)
    return;
  // A copy, so the values hold even if contextPin_ changes during the calls below.
  const ContextPin pin = *contextPin_;
  const std::string name = watchPoints_.PinName(pin.owner, pin.code);
  // A second choice of the checked item takes the watch point away again.
  watchPoints_.Add(pin.elementId, pin.code, pin.format, const_cast<char*>(name.c_str()), true, pin.owner);
}

void CElemObjectUIEdit::SwitchContextBreakpoint() {
  if (!contextPin_)
    return;
  const ContextPin pin = *contextPin_;
  const std::string name = watchPoints_.PinName(pin.owner, pin.code);
  // Switches to the opposite of the flag that RememberContextPin obtained when the menu was built,
  // which is also what the menu's check mark showed.
  watchPoints_.SetActive(pin.elementId, pin.code, !watchPoints_.BreakFlag(), pin.format,
                         const_cast<char*>(name.c_str()), pin.owner);
}

void CElemObjectUIEdit::RemoveAllWatchPoints() {
  if (ShowStringMessage(IDS_ED_REMOVE_ALL_WATCHES, IDS_ED_CAPTION, MB_YESNO | MB_ICONQUESTION) == IDYES)
    watchPoints_.RemoveAll();
}

// Adds a watch point to every present pin of the first selected component, inputs before outputs,
// and reports progress to the host meanwhile.
void CElemObjectUIEdit::WatchAllPins() {
  ComponentNode* node = selection_.empty() ? nullptr : selection_.front().node;
  const TypeDescriptor* type = node ? node->descriptor : nullptr;
  if (!type)
    return;
  // Counts all table slots, including those whose pin is not present, because the loop below
  // advances for each of them.
  const int total = type->tableA.count + type->tableB.count;
  BeginProgress(kStartProgressWatches);
  NotifyHost(HM_PROGRESS, 0, 0);
  int handled = 0;
  // A pin's code is the first code of its table plus its index, so the third input has
  // kCodeInputFirst + 2.
  for (const auto& [table, firstCode] : {std::pair{&type->tableA, kCodeInputFirst},
                                          std::pair{&type->tableB, kCodeOutputFirst}}) {
    for (int i = 0; i < table->count; ++i) {
      const PinRecord* pin = table->pins ? &table->pins[i] : nullptr;
      if (pin && pin->present) {
        const std::string name = watchPoints_.PinName(node, firstCode + i);
        // The fifth argument is false here, while WatchContextPin passes true to have an existing
        // watch point taken away again. Watching all pins must not remove those already set.
        watchPoints_.Add(node->elementId, firstCode + i, pin->format, const_cast<char*>(name.c_str()), false, node);
      }
      // The percentage covers the slots before this one: four slots report 0, 25, 50 and 75, and
      // the 100 follows after the loops.
      NotifyHost(HM_PROGRESS, total > 0 ? 100 * handled / total : 0, 0);
      ++handled;
    }
  }
  // Sent also when the type has no pins at all, so the progress reaches its end before it is
  // closed.
  NotifyHost(HM_PROGRESS, 100, 0);
  EndProgress(kStartProgressWatches);
}

// Each call has to be paired with EndProgress, as WatchAllPins does with the same number on both
// sides.
void CElemObjectUIEdit::BeginProgress(int textId) { NotifyHost(HM_PROGRESSBEGIN, textId, 0); }

void CElemObjectUIEdit::EndProgress(int textKind) { NotifyHost(HM_PROGRESSEND, textKind, 0); }

int CElemObjectUIEdit::ShowStringMessage(UINT textId, UINT captionId, UINT style) {
  return tolq::editor::ShowLibraryMessage(textId, captionId, style);
}

// Returns the setting's value, or 0 when there is no system service, the setting cannot be read or
// its size is not that of an int.
int CElemObjectUIEdit::IsInternalUse() {
  SystemService* system = tolq::GetSystemService();
  if (!system)
    return 0;
  int type = 0, value = 0, size = sizeof value;
  // `size` goes in as the room available and is compared afterwards, so a value of another length
  // is ignored. Only the low byte of the result tells whether the read succeeded.
  if (!(system->ReadSetting("", "InternalUse", &type, &value, &size) & 0xFF) || size != sizeof value)
    return 0;
  return value;
}
