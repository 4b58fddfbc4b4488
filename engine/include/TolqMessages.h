// Message numbers of the whole system, in one place: standard messages (BSTMESSAGE on
// input 1), GUI messages (GUIMESSAGE on input 2), the editor's input-4 records, and the
// private window messages between the programs, the libraries and the engine.
//
// Names are the ones the callers use; where a number has none, the name describes it.
// Included by TolqEngine.h; usable on its own.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------
// Standard messages (BSTMESSAGE.Message; "std" in the engine contract).
// ---------------------------------------------------------------------------------------
inline constexpr int STDMSG_NONE = 0;            // "model changed / nothing"; no element reacts
inline constexpr int STDMSG_LEVELUP = 1;         // level + 1
inline constexpr int STDMSG_LEVELDOWN = 2;       // level - 1
inline constexpr int STDMSG_START = 3;           // start a test run (engine sets "running")
inline constexpr int STDMSG_STOP = 4;            // stop (engine clears "running")
inline constexpr int STDMSG_PREPARE = 5;         // prepare start/step (host option; the IDE sends 6)
inline constexpr int STDMSG_PREPARESTEP = 6;     // prepare a start or a single step
inline constexpr int STDMSG_STEP = 7;            // single step
inline constexpr int STDMSG_ENDSTEP = 8;         // end of a single step (500 ms later)
inline constexpr int STDMSG_DEFERREDOUTPUT = 9;  // {9, 0, 0, DeferredOutput*} (HM_DEFERREDOUTPUT)
inline constexpr int STDMSG_DISPLAYMODE = 10;    // {10, 0, 1 edit / 2 run, view-0 HWND}
inline constexpr int STDMSG_INSTANCEID = 11;     // {11, 0, 0, int* instance id}
inline constexpr int STDMSG_ELEMENTDATA = 12;    // {12, 0, 0, record}: element data / configuration
inline constexpr int STDMSG_CLOSE = 15;          // {15, 0, 4, 0} from hosts; {15, 0, 0, 0} before deletion
inline constexpr int STDMSG_REPORTVIEWS = 16;    // editor: report own view records (GUI 40 up)
inline constexpr int STDMSG_PINPOINT = 17;       // {17, 0, 0, &{node, dir, pin}}; answer GUI 24
inline constexpr int STDMSG_DRAWMODE = 18;       // editor draw mode := intParam
inline constexpr int STDMSG_ENDREQUEST = 19;     // leaving the top level: engine posts HM_ENDINSTANCE
inline constexpr int STDMSG_WATCHCONFIG = 21;    // {21, 0, format, char* name}
inline constexpr int STDMSG_WATCHACTIVE = 22;    // {22, 0, active, 0} (breakpoint on/off)
inline constexpr int STDMSG_BLOCK = 23;          // halted at a watch point -> OnBlock
inline constexpr int STDMSG_UNBLOCK = 24;        // -> OnUnblock
inline constexpr int STDMSG_DESIGNERBIND = 4096;          // {document, class, window, instance id}
inline constexpr int STDMSG_ADDOUTPUTCONNECTOR = 4097;    // {x, y (doubles), format}
inline constexpr int STDMSG_ADDINPUTCONNECTOR = 4098;     // {x, y (doubles), format}

// ---------------------------------------------------------------------------------------
// Records on the diagram editor's input 4 (own numbering; EngineInstance::ViewCommand and
// SendToElement deliver them there). Word 0 of the 16-byte record.
// ---------------------------------------------------------------------------------------
inline constexpr int EDMSG_SETUP = 1;            // {1, instance id, level, diagram record}
inline constexpr int EDMSG_VIEWCOMMAND = 2;      // {2, view, op 1-14, data}
inline constexpr int EDMSG_ADDDIAGRAMOUTPUT = 3; // 3/4: add a diagram pin
inline constexpr int EDMSG_ADDDIAGRAMINPUT = 4;
inline constexpr int EDMSG_CONNECT = 5;          // connection request
inline constexpr int EDMSG_DISCONNECT = 6;       // disconnection request
inline constexpr int EDMSG_RESTRICT = 7;         // restriction mask
inline constexpr int EDMSG_DROP = 8;             // drop (intParam 1) / hosts' scroll {8, view, x, y}
inline constexpr int EDMSG_DELETEDIAGRAMINPUT = 9;   // 9/10: delete a diagram pin
inline constexpr int EDMSG_DELETEDIAGRAMOUTPUT = 10;
inline constexpr int EDMSG_EXTENT = 11;          // extent record
inline constexpr int EDMSG_ELEMENTRECORD = 12;   // ElementRecord {id, identity, kind, link flag}
inline constexpr int EDMSG_CONNECTIONPOINTS = 13;
inline constexpr int EDMSG_RASTER = 14;          // packed raster
// Operations of a view command (EDMSG_VIEWCOMMAND, in the param word).
inline constexpr int EDVIEW_ADDDIAGRAMINPUT = 1, EDVIEW_ADDDIAGRAMOUTPUT = 2, EDVIEW_PLACECOMPONENT = 3,
                     EDVIEW_CANCEL = 4, EDVIEW_DELETE = 5, EDVIEW_COPY = 6, EDVIEW_PASTE = 7, EDVIEW_CUT = 8,
                     EDVIEW_COPYAREA = 9, EDVIEW_INFOTEXT = 10, EDVIEW_SYMBOL = 11, EDVIEW_IMPORTSYMBOL = 12,
                     EDVIEW_COPYDIAGRAM = 13, EDVIEW_RASTERDIALOG = 14;

// ---------------------------------------------------------------------------------------
// GUI messages (GUIMESSAGE.Message; intParam = view unless stated).
// ---------------------------------------------------------------------------------------
inline constexpr int GUIMSG_HOSTWINDOW = 1;      // vpParam -> HWND of the view's host window
inline constexpr int GUIMSG_PAINT = 3;           // vpParam -> {RECT clip, HDC}
inline constexpr int GUIMSG_TRANSFORM = 4;       // vpParam -> ViewTransform (selection / element)
inline constexpr int GUIMSG_RESETTRANSFORM = 5;  // object transforms to identity
inline constexpr int GUIMSG_SIZE = 6;            // vpParam -> {w, h}
inline constexpr int GUIMSG_MOUSE = 8;           // pSender -> point, vpParam -> {code, point*, view, keys}
inline constexpr int GUIMSG_KEY = 9;
inline constexpr int GUIMSG_BASETRANSFORM = 10;  // pSender 0, vpParam -> ViewTransform
inline constexpr int GUIMSG_VIEWCHANGED = 11;    // recompose, pick transform
inline constexpr int GUIMSG_ATTACHHOST = 12;     // {12, &frame HWND or 0, instance id, WindowRegistry*}
inline constexpr int GUIMSG_COMMAND = 13;        // {code, control, view, id, extra}
inline constexpr int GUIMSG_PICKLIST = 14;       // vpParam -> PickList (mark)
inline constexpr int GUIMSG_SELECT = 15;
inline constexpr int GUIMSG_UNSELECT = 16;
inline constexpr int GUIMSG_MARKRECT = 17;       // element's mark rectangle (up)
inline constexpr int GUIMSG_TOGGLE = 18;
inline constexpr int GUIMSG_TOGGLEEDITOR = 19;
inline constexpr int GUIMSG_RESIZE = 20;         // resize by handle
inline constexpr int GUIMSG_INIT = 21;           // object menu request; vpParam -> 16-bit segment id
inline constexpr int GUIMSG_MARKSINGLEOBJ = 21;  // the component designer's name of message 21
inline constexpr int GUIMSG_AFTERPAINT = 22;
inline constexpr int GUIMSG_CURSORQUERY = 23;
inline constexpr int GUIMSG_PINPOINT = 24;       // pin-point query / answer
inline constexpr int GUIMSG_OWNERNODE = 25;      // owner node query / answer
inline constexpr int GUIMSG_DIAGRAMREQUEST = 26; // element -> editor
inline constexpr int GUIMSG_DIAGRAMRECORD = 27;  // {27, 0, 0, record}
inline constexpr int GUIMSG_OBJECTMENU = 28;     // {28, element, view, HMENU}
inline constexpr int GUIMSG_INNERFACE = 29;
inline constexpr int GUIMSG_MENUSELECT = 30;     // vpParam -> int command id
inline constexpr int GUIMSG_DISPLAYON = 31;
inline constexpr int GUIMSG_DISPLAYOFF = 32;
inline constexpr int GUIMSG_CONTAINER1 = 33;     // vpParam -> {int16 level, container HWND}
inline constexpr int GUIMSG_CONTAINER1CLEAR = 34;
inline constexpr int GUIMSG_MARKED = 36;         // hover / marked report
inline constexpr int GUIMSG_DELETING = 37;       // components about to be deleted
inline constexpr int GUIMSG_OBJECTFLAGS = 38;
inline constexpr int GUIMSG_VIEWRECORDS1 = 39;   // 39/40: view records (stored transforms)
inline constexpr int GUIMSG_VIEWRECORDS2 = 40;
inline constexpr int GUIMSG_REPLACE = 41;        // vpParam -> Gui41Record
inline constexpr int GUIMSG_FORWARD = 42;
inline constexpr int GUIMSG_DRAWSYMBOL = 43;
inline constexpr int GUIMSG_CANCEL = 44;
inline constexpr int GUIMSG_ZORDER = 45;
inline constexpr int GUIMSG_ZRESTORE = 46;
inline constexpr int GUIMSG_BADGES = 47;
inline constexpr int GUIMSG_TABORDEREND = 48;
inline constexpr int GUIMSG_DRAWOBJECT = 49;
inline constexpr int GUIMSG_ADOPTWINDOW = 50;
inline constexpr int GUIMSG_NODERECORD = 52;     // {52, 0, instance id, record} for kind-1 nodes
inline constexpr int GUIMSG_SELECTONLY = 53;     // select (no toggle)
inline constexpr int GUIMSG_DRAWSUPPRESSED = 54;
inline constexpr int GUIMSG_PANEL1 = 55;         // 33 passed upward
inline constexpr int GUIMSG_PANEL1CLEAR = 56;    // 34 passed upward
inline constexpr int GUIMSG_PANELRECT = 57;
inline constexpr int GUIMSG_CONTAINER2 = 58;
inline constexpr int GUIMSG_CONTAINER2CLEAR = 59;
inline constexpr int GUIMSG_PANEL2 = 60;         // 58 passed upward
inline constexpr int GUIMSG_PANEL2CLEAR = 61;    // 59 passed upward
inline constexpr int GUIMSG_ARROWKEY = 62;
inline constexpr int GUIMSG_DRAWVIEW1 = 63;
inline constexpr int GUIMSG_RESETSCALE = 64;
inline constexpr int GUIMSG_ZOOM = 65;           // pSender -> {divisor, multiplier}
inline constexpr int GUIMSG_FORWARDLEVEL2 = 66;
inline constexpr int GUIMSG_MARKEDREQUEST = 67;  // HM_MARKED request
inline constexpr int GUIMSG_REPLACEDONE = 68;    // -> std 0 on output 0
inline constexpr int GUIMSG_REMOVEWATCHES = 70;
inline constexpr int GUIMSG_WATCHNOTICE71 = 71;  // 71, 73-76: watch/breakpoint notices
inline constexpr int GUIMSG_BREAKLOCATION = 72;  // intParam = watch element id
inline constexpr int GUIMSG_WATCHNOTICE73 = 73;
inline constexpr int GUIMSG_WATCHNOTICE74 = 74;
inline constexpr int GUIMSG_WATCHNOTICE75 = 75;
inline constexpr int GUIMSG_WATCHNOTICE76 = 76;
inline constexpr int GUIMSG_BREAKFLAG = 77;      // breakpoint flag query / answer
inline constexpr int GUIMSG_COMPONENT_FIRST = 40000;  // component-own messages, always forwarded
inline constexpr int GUIMSG_ACTIVEXBIND = 40000;      // {container object, description, component, instance id}

// Mouse codes of GUIMSG_MOUSE.
inline constexpr int GUIMOUSE_LEFTDOWN = 1;
inline constexpr int GUIMOUSE_LEFTUP = 2;
inline constexpr int GUIMOUSE_DOUBLE = 3;
inline constexpr int GUIMOUSE_RIGHTDOWN = 4;
inline constexpr int GUIMOUSE_MOVE = 10;

// Data of GUIMSG_COMMAND: a control's WM_COMMAND notification ({code, control, view, id,
// null}) or a WM_NOTIFY ({code, sender, view, sender's id, the NMHDR}).
struct ControlNotification {
  std::int32_t code;
  HWND control;
  std::int32_t view;
  std::int32_t controlId;
  NMHDR* header;
};
static_assert(sizeof(ControlNotification) == 20 && offsetof(ControlNotification, controlId) == 12);

// Data of GUIMSG_FORWARD (42) from the hosts: a control's scroll, with the hosts' scroll
// codes 0 bottom, 1 end of scrolling, 2 line down, 3 line up, 4 page down, 5 page up,
// 6 thumb position, 7 thumb track, 8 top.
struct ScrollNotification {
  std::int32_t code;
  HWND scrollBar;
  std::int32_t vertical;  // 1 vertical, 0 horizontal
  std::int32_t position;
};
static_assert(sizeof(ScrollNotification) == 16 && offsetof(ScrollNotification, position) == 12);

// Data of GUIMSG_RESIZE (pSender -> the int32 pair by which the grabbed handle moves): the
// segment whose handle was grabbed and the handle, one of the pick ids 2 to 9 of a selected
// component's handles.
struct ResizeRequest {
  std::int16_t pickId;
  std::int32_t handle;
};
static_assert(sizeof(ResizeRequest) == 8 && offsetof(ResizeRequest, handle) == 4);

// ---------------------------------------------------------------------------------------
// Private window messages (WM_USER + 2 and up).
// ---------------------------------------------------------------------------------------
inline constexpr UINT HM_REFRESHTOOL = 1026;
inline constexpr UINT HM_DEFERREDOUTPUT = 1027;  // WM_USER+3: wParam BSTMESSAGE* (std 9), lParam path
inline constexpr UINT HM_SETTOOLWINDOW = 1028;
inline constexpr UINT HM_STARTUP = 1029;         // engine registration at start
inline constexpr UINT HM_RESTORE = 1030;         // auto-save recovery / file / desktop
inline constexpr UINT AWM_HOTKEYS = 1030;        // application window: hot keys on/off
inline constexpr UINT HM_SYMBOLWINDOW = 1031;
inline constexpr UINT HM_OPENCOMPONENT = 1032;
inline constexpr UINT HM_CHANGED = 1033;         // -> EngineInstance::Refresh
inline constexpr UINT HM_DROPREQUEST = 1034;     // IDE; -> ViewCommand {8, view, wParam, lParam}
inline constexpr UINT HM_SCROLLTO = 1034;        // run time, designer
inline constexpr UINT HM_SETEXTENT = 1035;       // wParam ViewSize*: the view's extents become the size
inline constexpr UINT HM_TOOLTIP = 1036;
inline constexpr UINT HM_SETCURSOR = 1037;       // -> GUI 23
inline constexpr UINT HM_VSCROLLCHILD = 1038;
inline constexpr UINT HM_HSCROLLCHILD = 1039;
inline constexpr UINT HM_AFTERPAINT = 1040;      // wParam RECT* painted area -> GUI 22
inline constexpr UINT HM_SETDIAGRAM = 1041;      // symbol window: wParam root node, lParam view-0 window
inline constexpr UINT AWM_SHOW = 1042;           // application window
inline constexpr UINT HM_GROWEXTENT = 1043;      // wParam ViewSize*: the extents grow to the size
inline constexpr UINT HM_SHOWRECT = 1044;        // wParam RECT* (null: nothing to show), logical units
inline constexpr UINT HM_ENDINSTANCE = 1045;     // wParam = the instance id itself, lParam 0
inline constexpr UINT HM_EXPORTVIEW = 1046;
inline constexpr UINT HM_ENGINETICK = 1047;      // pump thread -> frame: ProcessCycle + Refresh
inline constexpr UINT AWM_ENABLE = 1048;         // application window: modal disabling
inline constexpr UINT HM_DOCACTIVATED = 1050;
inline constexpr UINT HM_TOOLLAYOUT = 1051;
inline constexpr UINT HM_TREEINSERT = 1052;     // structure window: wParam {sub-centre, type}, lParam document
inline constexpr UINT HM_TREEDELETE = 1053;     // structure window: wParam sub-centre number
inline constexpr UINT HM_TREEREPLACE = 1054;    // structure window: wParam {old, new sub-centre, type}
inline constexpr UINT HM_EDITMODE = 1056;
inline constexpr UINT HM_TREEREFRESH = 1057;    // structure window: lParam document; selected item
inline constexpr UINT HM_MARKED = 1058;          // wParam int32_t* element ids (null: none), lParam their count
inline constexpr UINT HM_SHOWINFO = 1059;
inline constexpr UINT HM_TREESELECT = 1060;
inline constexpr UINT HM_PROGRESSBEGIN = 1061;
inline constexpr UINT HM_PROGRESSRANGE = 1062;   // -> SystemService::SetProgressCallback
inline constexpr UINT HM_PROGRESSPOS = 1063;
inline constexpr UINT HM_PROGRESSEND = 1064;
inline constexpr UINT HM_OPENSUB = 1065;         // editor -> IDE view
inline constexpr UINT HM_REPLACETYPE = 1065;     // other name (sub-diagram write-back)
inline constexpr UINT HM_SELECTSUB = 1066;
inline constexpr UINT HM_REPLACESUBTYPE = 1066;  // other name (sub-diagram write-back)
inline constexpr UINT HM_WATCHADD = 1067;        // wParam format, lParam WatchAddRecord*
inline constexpr UINT HM_WATCHVALUE = 1068;      // wParam WatchValueRecord*, lParam instance id
inline constexpr UINT HM_WATCHREMOVE = 1069;     // wParam watch index, lParam instance id
inline constexpr UINT HM_WATCHSAVE = 1070;       // wParam instance id, lParam WatchBlockRequest*
inline constexpr UINT HM_WATCHRESTORE = 1071;    // wParam instance id, lParam WatchBlockRequest*
inline constexpr UINT HM_WATCHFREE = 1072;       // wParam instance id, lParam WatchBlockRequest*
inline constexpr UINT HM_PROGRESS = 1073;
inline constexpr UINT HM_WATCHSTOPMARK = 1074;   // wParam instance id, lParam WatchStopMark*
inline constexpr UINT HM_CLOSEDOCUMENT = 1075;
inline constexpr UINT HM_ISHALTED = 1076;
inline constexpr UINT HM_GUIMESSAGE = WM_USER + 78;  // 1102: GUIMESSAGE* to a control window
inline constexpr UINT HM_RESETDEFBUTTON = 1268;
inline constexpr UINT HM_RUNREQUEST = 1280;
inline constexpr UINT HM_GUIFORWARD = 1524;      // -> GUI 14
// The records behind the pointers these messages carry; every sender and reader uses these
// (the watch messages' records are in TolqEngine.h).
// The editor's size of a view's drawing, {width, height} in logical units.
struct ViewSize {
  std::int32_t width;
  std::int32_t height;
};
static_assert(sizeof(ViewSize) == 8 && offsetof(ViewSize, height) == 4);
static_assert(sizeof(RECT) == 16 && sizeof(POINT) == 8);

// WM_CTLCOLOR* re-sent to the asking child with 0x400 added (1330 to 1336).
inline constexpr UINT AWM_REFLECT_CTLCOLOR_OFFSET = 0x400;

static_assert(HM_DEFERREDOUTPUT == WM_USER + 3 && HM_WATCHADD == WM_USER + 43 &&
              HM_WATCHSTOPMARK == WM_USER + 50 && HM_GUIMESSAGE == 1102);

// ---------------------------------------------------------------------------------------
// Application window (TolqWnd): its class, run-mode property and the records of its pins
// and of the control notifications it passes to the components placed in it.
// ---------------------------------------------------------------------------------------
inline constexpr const char* APPWINDOW_CLASS = "SORWindowClass";
// Window property of a level-1 application window: points to a 32-bit field that holds the
// view-1 host window of its diagram.
inline constexpr const char* APPWINDOW_RUNMODE_PROPERTY = "SORVA_RuntimeMode_Wnd";
inline constexpr UINT AWM_REFLECT_CTLCOLOR_FIRST = WM_CTLCOLORMSGBOX + AWM_REFLECT_CTLCOLOR_OFFSET;  // 1330
inline constexpr UINT AWM_REFLECT_CTLCOLOR_LAST = WM_CTLCOLORSTATIC + AWM_REFLECT_CTLCOLOR_OFFSET;   // 1336

// The String datum of pins: {32-bit length, zero-terminated text}.
struct PinString {
  std::int32_t length;
  const char* text;
};
static_assert(sizeof(PinString) == 8 && offsetof(PinString, text) == 4);

// A property assignment: set the property with the id to the text. The datum of every
// component's input "Eigenschaft setzen" (format 18): the application window's input 4, the
// user-interface components' input 3, the process-visualisation components' inputs.
struct PropertyAssignment {
  std::int32_t id;
  PinString value;
};
static_assert(sizeof(PropertyAssignment) == 12 && offsetof(PropertyAssignment, value) == 4);

// Input 8 (x, y, width, height) and output 6 (0, 0, client width, client height).
struct AppWindowRectRecord {
  std::int32_t x;
  std::int32_t y;
  std::int32_t width;
  std::int32_t height;
};
static_assert(sizeof(AppWindowRectRecord) == 16 && offsetof(AppWindowRectRecord, height) == 12);

