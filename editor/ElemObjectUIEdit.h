// The editing view element: the editor element of a diagram in the development
// environment and the component designer (element type 1 outside run-time mode). It draws
// the diagram in view 0, keeps the user-interface and print views in step, and reports to
// the view-0 host window with the private host messages and four window properties.
#pragma once
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ElemObjectUIEditBase.h"
#include "base/Handles.h"
#include "PickGeometry.h"
#include "PinMatching.h"
#include "ConnectionModel.h"
#include "Routing.h"
#include "ViewMarks.h"
#include "view/CommentEditing.h"
#include "view/ConnectionRerouting.h"
#include "view/DiagramPinEditing.h"
#include "view/MarkedLists.h"
#include "view/PendingReplacement.h"
#include "view/ScreenDrag.h"
#include "view/TabOrder.h"
#include "view/Tracking.h"
#include "view/WatchPoints.h"

namespace tolq::editor {

// Object flag: the element draws its inner face in view 0 itself (no symbol bitmap there).
inline constexpr int kObjectFlagInnerFace = 0x20;
// Restriction bits (IsAllowed): selecting, moving, the symbol's pins, auto-scrolling.
inline constexpr int kRestrictSelect = 0x1;
inline constexpr int kRestrictMove = 0x4;
inline constexpr int kRestrictSymbolPins = 0x10000;
inline constexpr int kRestrictAutoScroll = 0x10000000;
// Kinds of marks that UnmarkAll clears.
inline constexpr int kMarkComponents = 1, kMarkConnections = 2, kMarkComments = 4, kMarkDiagramPins = 8,
                     kMarkAll = 15;

// Restriction bits of the pin operations: adding a diagram pin from one, and connecting
// (or adding) from a component's pin.
inline constexpr int kRestrictDiagramPinAdd = 0x1000, kRestrictComponentPins = 0x4000;
// The named value that holds a view window's zoom {divisor, multiplier}.
inline constexpr const char* kZoomValueName = "Zoom";
// How far the rubber line of a new connection starts outside a component's pin (a diagram
// pin: one unit).
inline constexpr int kRubberLineStub = 12;

// Restriction bits of the context menus: a diagram pin's, a component's, the background's.
inline constexpr int kRestrictBackgroundMenu = 0x2000000, kRestrictComponentMenu = 0x4000000,
                     kRestrictDiagramPinMenu = 0x8000000;

// The record of GUI message 13: a command of a context menu or a control's notification.
struct CommandRecord {
  int32_t code;        // notification code (0 for menu commands)
  HWND control;
  int32_t view;
  int32_t commandId;
};
static_assert(sizeof(CommandRecord) == 16 && offsetof(CommandRecord, commandId) == 12);

// Shows a context menu at a screen point for `window` and returns when it closes; the chosen
// command reaches the window as WM_COMMAND. The menu is modal, so tests put their own in.
using ContextMenuTracker = BOOL (*)(HMENU menu, UINT flags, int x, int y, HWND window);
// Sets the tracker of every editing view (null: the real popup menu); returns the previous one.
ContextMenuTracker SetContextMenuTracker(ContextMenuTracker tracker);

// The comment menu's item of a font's point size (6, 8, 12, 16, 20; any other size: the
// item that asks for a size).
UINT CommentSizeItem(const LOGFONTA& font);

// Whether a key was held when the message being handled came in (the thread's key state).
bool ThreadKeyHeld(int virtualKey);
// The zone around a symbol where its pins (and the highlight frame) are drawn.
inline constexpr int kSymbolPinZone = 14;
// wParam of HM_CHANGED after a watch component was placed.
inline constexpr WPARAM kChangedWatchInserted = 6;
// wParam of HM_CHANGED: a general change, a component removed, a component inserted.
inline constexpr WPARAM kChangedGeneral = 0, kChangedComponentRemoved = 5, kChangedComponentInserted = 6,
                        kChangedOpeningPrevented = 8;
// Progress kinds of the host's progress display.
inline constexpr int kProgressCopy = 5, kProgressCut = 6, kProgressPaste = 7, kProgressDelete = 9,
                     kProgressInsert = 11;
// The named value that tells a paste the view the copy came from.
inline constexpr const char* kLastCopyViewName = "LastCopyView";
// A copy pasted into another view than its own keeps its places moved by this much.
inline constexpr POINT kPasteElsewhereOffset{15, 15};

}  // namespace tolq::editor

class CElemObjectUIEdit : public CElemObjectUIEditBase {
 public:
  CElemObjectUIEdit();
  ~CElemObjectUIEdit() override;

  // A replacement waiting for the end of the engine's send runs now.
  void OnSendDone() override { replacement_.SendDone(); }
  void OnDraw(int view, HDC hdc, RECT* drawRect) override;
  void OnMouseMessage(MOUSEMESSAGE* msg) override { OnEditInputEvent(msg); }
  void OnGUIMessage(GUIMESSAGE* msg) override { OnEditGuiMessage(msg); }
  // 18 sets the draw-mode word (the symbol's highlight colour); 10, 15, 16 and 17 go to the
  // base element; the others are not the editing view's.
  void OnStandardMessage(BSTMESSAGE* msg) override;
  // Pin points of the own node (base), else asked from the component's sub-diagram editor.
  void GetPinPoint(ComponentRecord* record, ComponentNode* node, int pinIndex, int direction, POINT* point,
                   tolq::editor::PinSide* side) override;
  // Component messages: selection reports, mark rectangles, answers to the editor's
  // queries; everything else is routed by level.
  void OnEditInput0(void* data) override;
  // Requests of the hosts and the enclosing level (set-up, rasters); a request for the
  // user-interface view is ignored while the diagram runs there.
  void OnEditInput1(void* data) override;
  // Whether a key is held while the mouse is handled (Shift, Ctrl); tests replace the reader.
  using KeyReader = bool (*)(int virtualKey);
  void SetKeyReader(KeyReader reader) { keyReader_ = reader; }

  // Chooses one hit from the pick list of a point or rectangle (see HitTestPicks); a point
  // also finds the connection segment under it, and while a connection is drawn the end
  // pin's owner and validity are found. Returns the handle kind.
  tolq::editor::HandleCode HitTest(int view, PickList* list, const POINT* point);
  const tolq::editor::HitResult& LastHit() const { return hit_; }
  // The end pin of the connection being drawn, found by the last hit test.
  struct EndPin {
    int ownerPickId = 0;
    int code = 0;
    ComponentNode* owner = nullptr;
    int format = 0;
    bool valid = false;
  };
  const EndPin& LastEndPin() const { return endPin_; }
  int HitSegment() const { return hitSegment_; }
  bool HitSegmentVertical() const { return hitSegmentVertical_; }

  // The connections that follow their components: routed afresh, moved along, detached.
  tolq::editor::ConnectionRerouting& Rerouting() { return rerouting_; }

  // The draw-mode word: the colour of the highlight frame around the symbol (0: none).
  COLORREF DrawMode() const { return symbolHighlight_; }
  // The tab order of the window components in view 1.
  tolq::editor::TabOrder& TabOrderPart() { return tabOrder_; }
  // The replacement of components: the request waiting for the end of the engine's send, the
  // occurrence being replaced, and the replacement itself.
  tolq::editor::PendingReplacement& Replacement() { return replacement_; }

  // The watch points on the diagram's pins and the breakpoint shown.
  tolq::editor::WatchPoints& WatchPointsPart() { return watchPoints_; }

  // Marked lists, published as window properties of the view-0 window.
  tolq::editor::MarkedLists& Marks() { return marks_; }
  // Marks the connections that start or end at the nodes.
  void CollectConnectionIdsOf(int count, ComponentNode* const* nodes);

  // The shown diagram's own pins: added, moved along the frame, deleted.
  tolq::editor::DiagramPinEditing& DiagramPinsPart() { return diagramPins_; }

  // The device context XOR feedback goes into: a paint's own when one is given (it holds only
  // the area the paint renews), else the view window's, released at the end of the scope.
  class FeedbackDc {
   public:
    FeedbackDc(CElemObjectUIEdit& editor, int view, HDC paint)
        : editor_(editor), view_(view), dc_(paint ? paint : editor.GetViewPaintDC(view)), own_(!paint) {}
    ~FeedbackDc() {
      if (own_ && dc_)
        editor_.ReleaseViewPaintDC(view_, dc_);
    }
    FeedbackDc(const FeedbackDc&) = delete;
    FeedbackDc& operator=(const FeedbackDc&) = delete;
    HDC get() const { return dc_; }

   private:
    CElemObjectUIEdit& editor_;
    int view_;
    HDC dc_;
    bool own_;
  };

  // Tracking: the mouse state of the view and the auto-scroll timer that runs while a drag
  // is beyond the edge of a view; the XOR outlines drawn while it lasts.
  tolq::editor::Tracking& Tracker() { return tracking_; }
  void CancelTracking(int view) override;
  // The selection records of the components selected in the views (sorted).
  void SetSelection(std::vector<tolq::editor::SelectionRecord> records);

  // Editing a comment's text in place.
  tolq::editor::CommentEditing& CommentEditor() { return commentEditing_; }
  // The pin whose context menu opened last (owner element id 0: a pin of the diagram).
  using ContextPin = tolq::editor::WatchedPin;
  const std::optional<ContextPin>& LastContextPin() const { return contextPin_; }

  const std::vector<tolq::editor::SelectionRecord>& Selection() const { return selection_; }
  // Level 1: this diagram stands selected in the enclosing one.
  bool SelectedInParent() const { return selectedInParent_; }
  // Draws the comments (all but the edited one) into `dc`, whose origin is the view's.
  void DrawCommentsInto(HDC dc, const RECT* clip);
  int SetCommentFontSize(int pointSize);
  // The object transforms of the component whose context menu opened last (views 0 to 2).
  const ViewTransform& StoredObjectTransform(int view) const { return storedTransforms_[view]; }
  // Component insertion and removal.
  // A component file loaded for placing: its held instance, the rectangle of its symbol
  // about the origin, its type flags and its identity word; for a component that stands for
  // one element, that element's class id and number.
  struct LoadedComponent {
    tolq::ComPtr<EngineInstance> instance;
    RECT placement{};
    int typeFlags = 0;
    int identity = 0;
    std::array<DWORD, 4> clsid{};
    int number = 0;
  };
  // File dialogs, settings, dialogs and the data sheet.
  bool ReadViewValue(const char* name, void* value, int size);
  bool ReadViewValue(const char* name, void* value, int size, HWND window);

  // Asks for a file; the offset of the file name in the path, 0 when cancelled.
  int AskReplacementFile(std::string* path);
  // Comment formatting (alignment, style, sizes) of the comment under the context menu.
  bool FormatComment(int commandId);
  CommentRecord* ContextComment() const;
  // The raster dialog: with `store` the chosen symbol raster is kept per window as well.
  bool RasterDialog(int view, bool store);
  // The tooltip dialog of the diagram's symbol text.
  bool EditSymbolTooltip();
  // The modeless debug-log window (created once, then brought to the top).
  HWND ShowDebugWindow();
  HWND DebugWindow() const { return debugWindow_; }

 protected:
  // Host requests: the view operations and the drop of the copy buffer (input 4).
  void ViewOperation(int view, int operation, void* data);
  // The restriction mask: the bits of `bits` take their values from the request's word; a
  // diagram passes them on to its components with diagrams of their own.
  void ApplyRestrictions(const struct ViewCommand& request, int bits);
  void ArmPlacement(const char* path);
  // The diagram's symbol changed: the view's placement follows it and the host is told.
  void RefreshSymbol();
  // Asks for a bitmap file to import as the diagram's symbol; false when cancelled.
  bool AskSymbolBitmap(std::string* path);
  void ImportSymbol();
  // Requests of other elements (input 4) on the diagram's pins and wires; each checks that
  // what it names is there.
  void AddDiagramPinRequest(int view, bool diagramInput, const void* data);
  void DeleteDiagramPinRequest(bool diagramInput, const void* data);
  void ConnectRequest(int view, const void* data);
  void DisconnectRequest(int view, const void* data);
  void ExtentRequest(void* data);
  void ElementRecordRequest(const void* data);
  void ConnectionPointsRequest(const void* data);
  // The node of a wire's end by element id (0: the diagram's own pins); null when none.
  ComponentNode* WireEnd(int elementId) const;
  bool WirePinsExist(const struct WireRequest& request) const;
  void DropCopyBuffer(int view, const POINT* screen);
  // A screen point (the cursor without one) in a view's logical coordinates.
  POINT ViewPointOfScreen(int view, const POINT* screen);
  // A view's logical point on the screen (the inverse of ViewPointOfScreen).
  POINT ScreenPointOfView(int view, POINT logical);
  // The outline of the component being placed, centred on the current point (XOR).
  void DrawPlacementOutline();
  // Dragging a component to another window (when it may not move inside the view): the
  // component goes to the copy buffer, a rectangle follows the cursor on the screen, and
  // the window it is released over gets a drop request when it takes drops.
  void BeginScreenDrag(int view);
  // Posts the cursor's position to the view window as a mouse move, so that what follows the
  // mouse is drawn at once.
  void RepostCursor(int view);
  // While moving in view 1: the view's extent grows to hold the moved components.
  void GrowView1Extent(POINT offset);
  // The set-up of a component that entered the diagram: the views, the instance, the
  // transforms, the panels, the run mode and its own selection. `p` is where it was put
  // (view 0) and `view1` its offset in view 1.
  // `progress` hears of each point passed: after the host window of view 0, of view 1, the
  // size, the view-1 placement, the containers, view 1's reset and the run mode.
  // A component that took the place of every occurrence of a type (`Occurrence`) stands
  // `depth` levels below the shown diagram (1: in it): it is set up for that level, the
  // whole diagram hears of its base transforms and its panel container, and it does not
  // select itself.
  enum class Entry { FromFile, FromCopy, Pasted, Occurrence };
  enum class SetupPoint { DiagramHost, InterfaceHost, Size, Identified, InterfacePlaced, Containers, InterfaceReset, RunMode };
  void ConfigureNewComponent(ComponentNode* node, Entry entry, POINT p, POINT view1,
                             const std::function<void(SetupPoint)>& progress, int depth = 1);
  // A placed component moves by the raster correction of the selection in views 0 and 1.
  void CorrectToRaster(const ComponentNode& node);
  // A replacing component that leads the view-0 selection has its top-left corner snapped to
  // the symbol raster there.
  void SnapReplacingToRaster(const ComponentNode& node);
  // The component of the first view-1 selection record with a face settles its size there
  // (kFirstOnly), or the component of every such record (kEvery).
  enum class SettleRecords { kFirstOnly, kEvery };
  void SettleViewOneRecords(SettleRecords which);
  // Whether the copy instance's component `copied` may enter the shown diagram (the checks
  // of components that may occur only once; `replaced`, the component it is to replace,
  // does not count).
  bool MayInsert(EngineInstance* copyInstance, const ComponentRecord* copied,
                 const ComponentNode* replaced = nullptr);
  // Hands `onto` the connections among `candidates` whose ends are both among `nodes`, as
  // copy-buffer entries (ends as indexes into `nodes`, formats as `copy` knows them).
  void SetCopiedConnections(EngineInstance* onto, EngineInstance* copy,
                            const std::vector<const ConnectionNode*>& candidates,
                            const std::vector<ComponentNode*>& nodes);
  // Sends a private host message to the view-0 window.
  LRESULT NotifyHost(UINT message, WPARAM wParam, LPARAM lParam);
  ComponentNode* FindNodeById(int elementId) const;

 private:
  // The pin a connection is drawn from, with its owner (the boundary node for the diagram's
  // own pins).
  void SetStartPin(ComponentNode* owner, int code, int format) {
    startPinOwner_ = owner, startPinCode_ = code, startPinFormat_ = format;
  }
  void PublishCount(const char* property, int count);
  // HM_MARKED with the element ids of the view-0 selection, and their count as property.
  void PublishSelection();
  // While the returned guard lives, the components' selection reports change the selection
  // without publishing it: an operation that selects or unselects many publishes once at
  // its end (each publish costs the whole selection).
  tolq::ScopeExit<std::function<void()>> HoldSelectionReports();
  // While UnmarkAll asks all components to unselect, their reports only mark their records;
  // this takes the marked ones out in one pass (erasing each at once from the sorted records
  // would move the rest every time). True when it took any.
  bool DropUnselectedRecords();

  // GUI messages of the editing view.
  void AttachEditor(GUIMESSAGE* msg);
  void ResizeByHandle(const GUIMESSAGE* msg);
  void RemoveWatchesAsked();
  void StoreObjectTransforms(const ViewPlacement* records);
  void ResetViewScale(int view);
  void AnnounceEditorPanel(int index, GUIMESSAGE* msg);
  // The tooltip of what the last hit test found: a pin, a component's function, a connection.
  std::string TooltipText();
  void ViewChanged(GUIMESSAGE* msg);
  // Level 1: the own rectangles taken from the placement (after attaching or resizing).
  void TakeOwnRectFromPlacement();
  // Level 1: a face of another size (the component was generated anew) gives the placement
  // its size, about the same centre; true when it changed.
  bool AdoptFaceSize(const ComponentNode& node);
  void RememberFaceSize();
  void CursorQuery(GUIMESSAGE* msg);
  void PaintMessage(GUIMESSAGE* msg);
  void AfterPaint(GUIMESSAGE* msg);
  void TransformMessage(GUIMESSAGE* msg);
  void MoveSelectionBy(int view, POINT offset);
  void TransformOwnView(int view, const ViewTransform* transform);
  // Level 1: the sub-diagram's editor taking part in the enclosing diagram's selection.
  enum class MarkShown { None, Draw, Invalidate };
  tolq::editor::SelectionRecord OwnSelectionRecord(int view) const;
  RECT MappedOwnRect(int view) const;
  // `adoptFlag`: the framework's selected flag follows (not when a component reported).
  void SelectAsComponent(MarkShown shown, bool adoptFlag);
  void UnselectAsComponent();
  void ToggleAsComponent();
  void ReportUnselected();
  // Reports 15 and 16 from the components, and mark rectangles (input 3).
  void SelectionReport(const GUIMESSAGE& msg);
  // A panel's rectangle in view 1 (report 57): the union of all of them is the view's extent.
  void PanelRectangle(int pickId, const RECT& rect);
  // Posts the view-1 extent to the view-1 window.
  void PostPanelExtent();
  // Takes the extent posts that still point at this view out of the view-1 window's queue.
  void WithdrawExtentPosts();
  void MarkRectangle(const GUIMESSAGE& msg);

  // The mouse state machine.
  bool KeyHeld(int virtualKey) const { return keyReader_(virtualKey); }
  void LeftButtonDown(int view, POINT p, bool shift, bool ctrl);
  void MouseMove(int view, POINT p, bool shift, bool ctrl);
  void LeftButtonUp(int view, POINT p, bool shift, bool ctrl);
  // Context menus: the right button chooses the menu, the commands carry it out.
  void RightButtonDown(int view, POINT p);
  // A double click edits a comment's text, runs a component's first own command or shows the
  // component in the host's tree.
  void DoubleClick(int view, POINT p);
  // The selection dragged with Ctrl and let go: copied to where it was let go, or, as one
  // component over another selected one, offered as its replacement.
  void CopyByDrag(int view, POINT p, bool shift);
  // Pins under the mouse: a press starts or ends a connection; a press on a frame side while
  // a connection is drawn adds a diagram pin there and connects it.
  void PressOnPin(int view, POINT p, bool shift, bool ctrl);
  void EndConnectionOnFrame(int view, POINT p, bool shift);
  // The rubber line of a connection starts at the start pin (a diagram pin: `stub` 1).
  void BeginRubberLine(POINT p, int stub);
  // Diagram pins dragged along the frame or added beside a pin: the outline of the pin's band
  // where the pin goes follows the mouse along the frame's sides (XOR, drawn twice it is
  // gone). Beside the frame a moved pin shows its band where it stays, a new pin none.
  // Whether an outline was drawn.
  bool DrawBoundaryPinDragFeedback();
  void TrackPinOutline(int view, POINT p, bool shift);
  void AddPinAtOutline(int view);
  void EndPinMove(int view);
  // A connection's segment dragged with the mouse (its outline drawn NOT-XOR).
  void DrawConnectionOutline();
  void TrackSegment(POINT p, bool shift);
  void EndSegmentDrag();
  // Resizing the selection by a handle of the grabbed component, within its limits.
  void BeginResize(int view, POINT p);
  void EndResize(int view, bool shift);
  // The extent handle of the diagram's frame.
  void BeginExtentDrag(int view);
  void TrackExtent(int view, POINT p);
  void EndExtentDrag(POINT p);
  void TakeOverPinName(ComponentNode* source, int outIndex, ComponentNode* target, int inIndex);
  // Loads the menu for what lies under the context point, its items fitted; null: none.
  HMENU ChooseContextMenu(int view);
  HMENU DiagramPinMenu();
  // The comment menu with the comment's size, style and alignment checked.
  HMENU CommentMenu(CommentRecord* comment);
  HMENU ComponentMenu(int view);
  HMENU BackgroundMenu(int view);
  // Remembers the pin under the context point and checks the watch items of its watch point.
  void RememberContextPin(ComponentNode* owner, HMENU menu);
  void ShowContextMenu(int view, HMENU menu);
  void ForgetComponentMenu();
  // GUI message 13 at level 0; false when the command is not the editing view's own.
  bool ContextCommand(const tolq::editor::CommandRecord& command);
  void WatchContextPin();
  // The diagram's pin style (none, line, arrow) from a menu command.
  void SetPinStyle(TypeDescriptor& type, int style);
  void SwitchContextBreakpoint();
  void RemoveAllWatchPoints();
  void WatchAllPins();
  // The node that owns the pins of a pick id (the boundary node for the diagram's own).
  ComponentNode* PinOwnerNode(int ownerPickId);
  // Picks at the point (or in the rectangle) and hit-tests the copy of the pick list.
  std::vector<PickListEntry> PickAndHitTest(int view, const RECT& area, const POINT* point);
  void ForwardPickList(int view, std::vector<PickListEntry>& entries);
  // The component at `p` selects itself, stacked components taking turns (a second turn when
  // the first found no handle); `entries` is the pick list at `p` afterwards.
  void SelectCycledAt(int view, POINT p, std::vector<PickListEntry>* entries);
  void ClipCursorToView(int view);
  // While a connection is drawn: the host shows the tooltip text as it stands at once.
  void ShowTooltipNow();
  // The comment under the mouse joins the selected ones.
  void SelectHitComment();
  // The clip while the selection moves: inside the view, and not so far left or up that the
  // selection would leave the diagram (the grab offset from the start of the move).
  void ClipCursorForMove(int view, bool shift);
  // Union of the view's selected rectangles (and, in view 0, comments); `movedOnly` leaves
  // out view-1 records that do not move.
  bool SelectionUnion(int view, bool movedOnly, RECT* u) const;
  void DrawRubberRectangle(int view, HDC paint = nullptr);
  // The element's view-0 rectangle (right and bottom included) mapped through its transform.
  RECT MappedSymbolRect() const;
  // Paint of the symbol and its pins where they meet the paint rectangle.
  void DrawSymbolForPaint(int view, const RECT& paint);
  void RedrawDiagramPins();
  // Draws the XOR feedback of the tracking state once (drawing twice erases it), into the view
  // window or, given, a paint's device context.
  void DrawTrackingFeedback(HDC paint = nullptr);

  // What the marked lists ask of the element: the window of the counts, the pick segment of
  // the diagram pins; an unmarked connection is drawn again.
  class MarksSite final : public tolq::editor::MarkedListsHost {
   public:
    explicit MarksSite(CElemObjectUIEdit& editor) : editor_(editor) {}
    HWND CountWindow() override;
    void ConnectionUnmarked(int id) override;
    int DiagramPinSegment() override;

   private:
    CElemObjectUIEdit& editor_;
  };
  MarksSite marksSite_{*this};
  tolq::editor::MarkedLists marks_{marksSite_};
  std::vector<tolq::editor::SelectionRecord> selection_;
  int selectionReportsHeld_ = 0;
  bool gatheringUnselects_ = false;
  std::vector<bool> unselected_;   // by index into selection_, while gathering
  int restrictions_ = 0;
  KeyReader keyReader_ = &tolq::editor::ThreadKeyHeld;
  bool selectedInParent_ = false;
  bool innerFace_ = false;
  bool drawSuppressed_ = false;
  RECT ownRects_[kViewCount]{};
  SIZE faceSize_{};   // of the node's face when the placement last took it
  POINT rasterCorrection_{};
  std::vector<ComponentNode*> hoverList_;
  void* menuOwner_ = nullptr;
  HMENU componentMenu_ = nullptr;
  // What the tracking asks of the element: the view windows it scrolls, the feedback drawn
  // again around a scroll.
  class TrackingSite final : public tolq::editor::TrackingHost {
   public:
    explicit TrackingSite(CElemObjectUIEdit& editor) : editor_(editor) {}
    HWND ScrollableViewWindow(int view) override;
    void DrawTrackingFeedback() override;

   private:
    CElemObjectUIEdit& editor_;
  };
  TrackingSite trackingSite_{*this};
  tolq::editor::Tracking tracking_{trackingSite_};
  // What the comment editing asks of the element: the diagram view, the instance and the
  // root record; the view, the host and the picks follow a changed comment.
  class CommentSite final : public tolq::editor::CommentEditingHost {
   public:
    explicit CommentSite(CElemObjectUIEdit& editor) : editor_(editor) {}
    HWND DiagramWindow() override;
    EngineInstance* CommentInstance() override;
    const ComponentRecord* CommentRoot() override;
    POINT CommentZoom() override;
    void CommentsChanged(bool redraw) override;

   private:
    CElemObjectUIEdit& editor_;
  };
  CommentSite commentSite_{*this};
  tolq::editor::CommentEditing commentEditing_{commentSite_, tracking_};
  int lastOwnCode_ = tolq::editor::kCodeBackground;
  POINT contextPoint_{};
  std::optional<ContextPin> contextPin_;
  int progressFrom_ = 0, progressTo_ = 100;
  std::string placementPath_;
  RECT placementRect_{};
  // What the screen drag asks of the element: the view windows, the zoom stored for a
  // window, a reposted cursor; the selection goes when the drag ends.
  class ScreenDragSite final : public tolq::editor::ScreenDragHost {
   public:
    explicit ScreenDragSite(CElemObjectUIEdit& editor) : editor_(editor) {}
    HWND DragViewWindow(int view) override;
    bool StoredZoom(HWND window, POINT* divisorAndMultiplier) override;
    void RepostCursor(int view) override;
    void ScreenDragEnded(int view) override;

   private:
    CElemObjectUIEdit& editor_;
  };
  ScreenDragSite screenDragSite_{*this};
  tolq::editor::ScreenDrag screenDrag_{screenDragSite_};
  POINT pinAnswer_{};
  ComponentNode* ownerAnswer_ = nullptr;
  tolq::editor::HitResult hit_;
  int previousCyclePickId_ = 0;
  int hitSegment_ = -1;
  bool hitSegmentVertical_ = false;
  EndPin endPin_;
  int startPinCode_ = 0, startPinFormat_ = 0;
  ComponentNode* startPinOwner_ = nullptr;
  tolq::editor::PinSide pinAnswerSide_ = tolq::editor::PinSide::Right;
  std::array<ViewTransform, kViewCount> storedTransforms_{};
  char tooltip_[256]{};
  // Paths handed to the host by a posted message: they live until the next one.
  std::string postedPath_;
  COLORREF symbolHighlight_ = 0;
  // What the tab order asks of the element: the panel container and the view-1 window, the
  // components' places and badges; the selection, the tracking and the host follow the mode.
  class TabOrderSite final : public tolq::editor::TabOrderHost {
   public:
    explicit TabOrderSite(CElemObjectUIEdit& editor) : editor_(editor) {}
    HWND PanelContainer() override;
    HWND InterfaceWindow() override;
    EngineInstance* TabInstance() override;
    void AskControlPlaces() override;
    void ShowBadges() override;
    void TabOrderStarting() override;
    void TabOrderStarted() override;
    void TabOrderEnded() override;

   private:
    CElemObjectUIEdit& editor_;
  };
  TabOrderSite tabOrderSite_{*this};
  tolq::editor::TabOrder tabOrder_{tabOrderSite_};
  tolq::editor::SegmentDrag segmentDrag_;
  int draggedConnection_ = 0;
  // The rectangles of the panels shown in view 1 by pick id, and the extent of their union
  // last posted to the view-1 window (the post points here until it is handled).
  struct PanelArea {
    int pickId;
    RECT rect;
  };
  std::vector<PanelArea> panels_;
  ViewSize panelExtent_{};
  HWND panelExtentWindow_ = nullptr;
  // The view-1 extent when a move, copy or resize drag began: a cancelled drag gives it back.
  ViewSize dragStartPanelExtent_{};
  HWND debugWindow_ = nullptr;
  // What the watch points ask of the element: the instance, the root record, the saved map
  // and the components by id; the host hears of a placed watch component and the pins'
  // markers are drawn again.
  class WatchSite final : public tolq::editor::WatchPointsHost {
   public:
    explicit WatchSite(CElemObjectUIEdit& editor) : editor_(editor) {}
    EngineInstance* WatchInstance() override;
    ComponentRecord* WatchRoot() override;
    tolq::editor::WatchMap& WatchEntries() override;
    ComponentNode* WatchedComponent(int elementId) override;
    void WatchComponentPlaced(ComponentNode* watch) override;
    void WatchPointAdded() override;
    void RemoveWatchComponent(ComponentNode* watch) override;
    void InvalidatePinMarker(bool componentPin, int pinCode, ComponentNode* node) override;

   private:
    CElemObjectUIEdit& editor_;
  };
  WatchSite watchSite_{*this};
  tolq::editor::WatchPoints watchPoints_{watchSite_};
  // What the rerouting asks of the element: the shown record, the instance, the pin points
  // and the connection raster; routes are drawn again and the host hears of the change.
  class RerouteSite final : public tolq::editor::ConnectionReroutingHost {
   public:
    explicit RerouteSite(CElemObjectUIEdit& editor) : editor_(editor) {}
    ComponentRecord* ShownRecord() override;
    EngineInstance* RoutingInstance() override;
    void ComponentPinPoint(ComponentRecord* record, ComponentNode* node, int pinIndex, int direction, POINT* point,
                           tolq::editor::PinSide* side) override;
    POINT ConnectionRaster() override;
    void InvalidateRoute(const RECT& bounds) override;
    void RoutesChanged() override;

   private:
    CElemObjectUIEdit& editor_;
  };
  RerouteSite rerouteSite_{*this};
  tolq::editor::ConnectionRerouting rerouting_{rerouteSite_};
  // What the replacement asks of the element: the instance, the root record and its
  // components, the host, the run mode, the selection records; a new component is set up as
  // a placed one (or as one that took an occurrence's place, at its level), and the picks and
  // routes are drawn again.
  class ReplaceSite final : public tolq::editor::ReplacementHost {
   public:
    explicit ReplaceSite(CElemObjectUIEdit& editor) : editor_(editor) {}
    EngineInstance* ReplacingInstance() override;
    ComponentRecord* ReplacingRoot() override;
    ComponentNode* ShownComponent(int elementId) override;
    LRESULT NotifyHost(UINT message, WPARAM wParam, LPARAM lParam) override;
    void LeaveRunMode() override;
    bool AnySelected() override;
    void ForgetSelectionOf(const ComponentNode* node) override;
    void UnmarkDiagram() override;
    void AdoptGenericPins(ComponentRecord* record, ComponentNode* node) override;
    void SetUpShownComponent(ComponentNode* node, bool fromCopy, POINT place,
                             const std::function<void()>& identified) override;
    void SetUpOccurrence(ComponentNode* node, int depth, POINT place, const std::function<void()>& identified) override;
    void InvalidateRoute(const RECT& bounds) override;
    void ReplacementShown() override;

   private:
    CElemObjectUIEdit& editor_;
  };
  ReplaceSite replaceSite_{*this};
  tolq::editor::PendingReplacement replacement_{replaceSite_, rerouting_};
  // What the pin editing asks of the element: the root record, the instance and the watch
  // points; the pins and the routes of deleted connections are drawn again.
  class PinsSite final : public tolq::editor::DiagramPinEditingHost {
   public:
    explicit PinsSite(CElemObjectUIEdit& editor) : editor_(editor) {}
    ComponentRecord* PinsRoot() override;
    EngineInstance* PinsInstance() override;
    tolq::editor::WatchMap& PinWatches() override;
    void ForgetDiagramPinWatch(int pinCode) override;
    void DiagramPinsChanged() override;
    void InvalidateRoute(const RECT& bounds) override;

   private:
    CElemObjectUIEdit& editor_;
  };
  PinsSite pinsSite_{*this};
  tolq::editor::DiagramPinEditing diagramPins_{pinsSite_};
  // The area of a route is drawn again in the diagram and its overview.
  void InvalidateRouteArea(const RECT& bounds);

 private:
  // ---- The operations of the element's own code and parts (peer files of the class).
  // Symbol of the diagram as a component of the enclosing diagram (level 1), or in a host's
  // symbol window (level 0). With `window` it draws into that window centred on its client
  // area, with `dc` into that context, else into the view's context.
  void DrawSymbol(int view, HWND window, HDC dc);
  void DrawSymbolPins(int view, HWND window, HDC dc);
  // Pick areas of the symbol's pins beside the symbol, in view 0.
  void SetSymbolPinPicks();
  // The view-0 picks of a sub-diagram standing as a component: its segment made afresh
  // (while it draws its own inner face unselected) or its selection handles, then the
  // pins beside its symbol.
  void RefreshViewZeroPicks(bool recreateSegment);
  // The draw-mode word: the colour of the highlight frame around the symbol (0: none).
  void SetSymbolHighlight(COLORREF color) { symbolHighlight_ = color; }
  // Dragging a segment of a connection: begin picks the piece under `mouse` and takes a copy
  // whose points the tracking moves; commit takes them over into the connection.
  bool BeginSegmentDrag(ConnectionNode* connection, POINT mouse);
  // The connection whose segment is dragged (null when none): painted only as its moving copy.
  const ConnectionNode* DraggedConnection() const;
  tolq::editor::SegmentDrag& DraggedSegment() { return segmentDrag_; }
  void CommitSegmentDrag(ConnectionNode* connection);
  // Invalidates the area beside a pin where its watch marker is drawn.
  void InvalidatePinMarker(bool componentPin, int pinCode, ComponentNode* node);
  // The diagram gains a pin for every generic format a new node brings (its generic outputs
  // feed the diagram's outputs, its generic inputs come from the diagram's inputs), then the
  // node's generic pins are wired.
  void AdoptGenericFormats(ComponentRecord* root, ComponentNode* node);
  void BindGenericPins(ComponentRecord* root, ComponentNode* node);
  // Registers the pick areas of the comments, the frame, the diagram pins and the
  // connections. The comments are measured afresh; with Keep their records keep the sizes
  // they hold (the areas are measured on copies).
  enum class CommentSizes { Remeasure, Keep };
  void RebuildPicks(CommentSizes sizes = CommentSizes::Remeasure);
  // True when the operation bit is not restricted for this view.
  bool IsAllowed(int bit) const { return (restrictions_ & bit) == 0; }
  // The user-interface view of a running diagram: the running application's own window.
  bool IsRunningApplicationView(int view) const { return view == 1 && GetRunMode() == DISPLAYMODE_RUN; }
  void SetRestrictions(int mask) { restrictions_ = mask; }
  // View utilities.
  // A context for drawing straight into a view's host window (scroll origin, zoom in view 0).
  HDC GetViewPaintDC(int view);
  void ReleaseViewPaintDC(int view, HDC dc);
  // The view window's client area within its parent, in screen coordinates.
  RECT GetViewClipRect(int view) const;
  // Invalidates `rect` (null: all) of `window`; in the view-0 window scaled by the zoom.
  BOOL InvalidateViewRect(HWND window, const RECT* rect, BOOL erase);
  // Draws (or erases) the selection frame of a component.
  void DrawMarkFrame(int view, RECT* rect, int objectFlags, bool draw);
  // Registers the element's own body and handle pick areas while it is selected in `view`.
  void SetSelectionHandles(int view);
  // The XOR feedback of the drags, into the view window or, given, a paint's device context.
  void DrawExtentOutline(HDC paint = nullptr);
  void DrawRubberLine(HDC paint = nullptr);
  // Outlines of the selected components of a view, moved by the drag offset or resized by
  // the grabbed handle.
  void DrawSelectionOutlines(int view, HDC paint = nullptr);
  void DrawResizeOutlines(int view, HDC paint = nullptr);
  // At the end of a move or copy drag, once its outlines are erased: the area they covered
  // painted again.
  void RepaintOutlineTrail(int view);
  // Mouse state machine and context menus.
  int OnEditInputEvent(MOUSEMESSAGE* msg);
  void UpdateCursor(int view);
  // Wires the start pin with the end pin (whichever is the output is the source) in the
  // engine, feeds a watch point of the input, draws the new connection and hands a component
  // pin's name to an unnamed diagram pin at the other end. False when the engine refused.
  bool CreateConnectionFromDrag();
  void SetEndPin(const EndPin& pin) { endPin_ = pin; }
  // GUI messages, commands and inputs.
  void OnEditGuiMessage(GUIMESSAGE* msg);
  // Selection, copy, paste and delete.
  // Unselects the kinds of marks (kMark*) of a view; `keep` stays selected.
  void UnmarkAll(int view, int kinds, const ComponentNode* keep);
  // Selects (or toggles) what lies in `rect` (at its point when it has no size).
  void SelectInRect(int view, const RECT& rect, bool toggle, bool draw);
  // Moves the selected components of a view and, in view 0, their connections.
  void MoveMarked(int view, POINT offset);
  void MoveMarkedComments(POINT offset);
  // Fills the copy buffer with the view's selected components, the connections between
  // them and (view 0) the selected comments; 1 when something was copied.
  int CopyMarked(int view);
  // Fills the copy buffer with every component, connection and comment of the diagram.
  int CopyWholeDiagram();
  // Pastes the copy buffer at `point` (with `align` the copied group's top-left corner lands
  // there, else the copies keep their places moved by `point`); nonzero when pasted.
  int PasteMarked(POINT point, bool align);
  // Deletes the selection: components, their connections and watch points, selected
  // connections, diagram pins and comments.
  int DeleteMarked(int view);
  // Turns the first selected component of the view to `orientation` (quarter turns).
  int RotateMarked(int view, int orientation);
  void ComputeRasterCorrection(int view, bool commentOnly);
  POINT RasterCorrectionValue() const { return rasterCorrection_; }
  void ComputeResizeRasterCorrection(int view);
  LRESULT ReportSelectionRect(int view);
  bool ResizedUnion(int view, RECT* u) const;
  void DrawConnectionMarks(bool erase);
  // Paints a connection over in the view's background at its line width (`widen`: and its
  // halo) and has the view paint its bounds again (`updateNow`: at once).
  void EraseConnection(const ConnectionNode& connection, int view, bool updateNow, bool widen);
  void DrawPinMarks(bool erase);
  // Draws (or erases) the mark of the diagram pin with `code` (an input- or output-table code).
  void DrawBoundaryPinMark(int code, bool erase);
  // The area of the band of the diagram pin with `code` where it stands; nothing for no pin.
  std::optional<RECT> BoundaryPinArea(int code) const;
  void DrawCommentMarks(bool erase, const RECT* clip);
  ComponentNode* GetSelectedNode(int pickId, int view) const;
  void BeginProgress(int textId);
  void SetProgressRange(int from, int to);
  void SetProgressPos(int percent);
  void EndProgress(int textKind);
  // Puts the area between `a` and `b` of `dc` on the clipboard as a bitmap owned by `window`;
  // false when nothing was put there.
  bool CopyPaneBitmap(HWND window, HDC dc, POINT a, POINT b);
  // Text comments.
  void DrawComments(const RECT* clip);
  BOOL InvalidateComment(CommentRecord* comment);
  // The selected component whose handle the last hit picked (view 0, else view 1); null
  // without one.
  ComponentNode* HandleHitNode() const;
  // With a component under a dropped copy, asks whether to replace it; true when the answer
  // was yes (then the copy is not placed).
  bool ReplaceOnRequest(const ComponentNode* under);
  // Loads an application (".exe") or a diagram or component file; nothing on failure.
  std::optional<LoadedComponent> LoadComponentFile(const char* path);
  // Inserts the component of the placement file (or, `fromCopy`, the copy buffer's single
  // component) at `p`; 1 inserted.
  int InsertComponentAt(POINT p, bool fromCopy);
  // Inserts the copy buffer's components moved by `offset`; 1 when at least one was
  // inserted (they become the selection).
  int PasteComponents(POINT offset);
  // Takes a component and its watch components out of the diagram; 0 when it is not in it.
  int RemoveComponentNode(ComponentNode* node);
  // The same for many in one walk over the diagram; `progress` hears the count removed after
  // each. Returns that count.
  int RemoveComponentNodes(const std::vector<ComponentNode*>& nodes, const std::function<void(int removed)>& progress);
  // Connections following edits.
  void RerouteBoundaryPinConnections(int pinIndex, int direction, bool keepPoints);
  void StoreViewValue(const char* name, const void* value, int size);
  int IsInternalUse();
  // A message box with a text and a caption of the library's string table (an id without a
  // string: empty), owned by the active window; the box's answer.
  int ShowStringMessage(UINT textId, UINT captionId, UINT style);
  // The commands of the context menus that these serve (replace, save as, tooltips, debug
  // window, rasters, comment formats, data sheets); false for any other command.
  bool ExtraCommand(const tolq::editor::CommandRecord& command);
  // "Replace component": asks for the file, checks it and replaces the first selected one.
  bool ReplaceSelectedComponent();
  // "Replace type": asks for the file and hands the type replacement to the host (the
  // sub-diagram only: sent; the whole hierarchy: posted).
  bool ReplaceSelectedType(bool wholeHierarchy);
  // The save box of "save as"; the offset of the file name in the path, 0 when cancelled.
  int AskSaveAsFile(std::string* path);
  // "Save as" of the first selected component's diagram.
  bool SaveSelectedSubDiagram();
  // The tooltip dialog of a diagram pin's name.
  bool EditPinTooltip();
};
