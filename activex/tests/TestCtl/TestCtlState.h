// The test control's switches and the calls it records, in one plain record that a test
// reaches through the control's export TestCtlState (the control lives in the test's own
// process: GetModuleHandle and GetProcAddress find it once COM has loaded it).
#pragma once
#include <windows.h>

namespace tolq::testctl {

// Set by a test before it creates the control; they hold until changed.
struct Switches {
  int invisibleAtRuntime;  // OLEMISC_INVISIBLEATRUNTIME in the misc status
  int noClassInfo;         // no IProvideClassInfo
  int refuseAdvise;        // the connection point answers CONNECT_E_CANNOTCONNECT
  int preferWindowless;    // asks the in-place site for IOleInPlaceSiteWindowless first
  int crashInCreate;       // an access violation inside the class factory's CreateInstance
  int keepSite;            // keeps one reference to its client site after SetClientSite(NULL)
  int persistObjects;      // saves and loads these object properties too: a bit per ObjectProperty
  int changedAsText;       // Fire passes Changed's value as a text, as controls whose events carry VARIANTs do
  int nullObject;          // the class factory's CreateInstance answers S_OK without an object
  int nullFactory;         // DllGetClassObject answers S_OK without a factory
};

struct Recorded {
  int liveObjects;
  int created;
  // Dispatch calls.
  int invokes;
  DISPID lastMember;
  WORD lastFlags;
  UINT lastArgCount;
  UINT lastNamedArgCount;
  DISPID lastNamedArg;
  // Events fired and what the sink answered.
  int fired;
  int connections;
  int unadvised;
  VARIANT_BOOL queryAnswer;
  // OLE calls of a container.
  int clientSitesSet;
  int clientSiteCleared;   // SetClientSite(NULL)
  int verbs[8];            // DoVerb's verbs, in order (the first eight)
  int verbCount;
  int extentsSet;
  SIZEL extent;            // the last SetExtent, HIMETRIC
  int objectRectsSet;
  RECT position;           // the last SetObjectRects
  RECT clip;
  int inPlaceDeactivated;
  int closed;
  int askedWindowless;     // asked the in-place site for IOleInPlaceSiteWindowless
  int ambientChanges;
  DISPID lastAmbientChange;
  VARTYPE userModeType;    // the ambient UserMode as read back (VT_EMPTY: not answered)
  LONG userMode;
  int draws;
  int drawTechnology;      // GetDeviceCaps(TECHNOLOGY) of the last Draw
  int keptSiteCalls;       // calls on a kept site after the container let go
  HWND window;             // the control's window while in place
  IOleClientSite* site;    // the client site it holds (no reference of the test's own)
  int pagesActivated;      // the property page shown
  int pageApplies;         // the property page applied
  int perBrowsingAsked;    // asked for IPerPropertyBrowsing
  int pagesMade;           // property page objects its class factory made
};

// The properties the control saves and loads besides Value and Caption.
struct Persisted {
  BYTE byteValue;
  SHORT shortValue;
  float single;
  double dbl;
  CY money;
  DATE date;
  VARIANT_BOOL flag;
  SCODE error;
};

// The object properties, saved in this order after the plain ones: a font, six pictures, a
// stream, an object saved through IPersistStream, a nested object saved through
// IPersistPropertyBag (its one property is named "Value" like a top-level one) and a
// dispatch object.
enum ObjectProperty {
  kFontProperty,
  kBitmap256Property,
  kBitmap16Property,
  kIconProperty,
  kMonoIconProperty,
  kMetafileProperty,
  kEnhMetafileProperty,
  kStreamProperty,
  kPersistedProperty,
  kInnerProperty,
  kDispatchProperty,
  kObjectPropertyCount
};
inline constexpr int kAllObjectProperties = (1 << kObjectPropertyCount) - 1;
inline constexpr const wchar_t* kObjectPropertyNames[kObjectPropertyCount] = {
    L"Font", L"Bitmap256", L"Bitmap16", L"Icon", L"MonoIcon", L"Metafile", L"EnhMetafile",
    L"Stream", L"Persisted", L"Inner", L"Disp"};

// What the objects are made of when the control saves them.
struct ObjectSettings {
  SHORT fontWeight;
  int fontItalic, fontUnderline, fontStrike;
  SHORT fontCharset;
  LONG metafileWidth, metafileHeight;  // HIMETRIC
  BYTE streamBytes[8];
  BYTE persistedBytes[8];
  LONG innerValue;                     // the nested object's "Value"
};

// What the control found when it loaded them; counts and types 0 until something came.
struct ObjectsLoaded {
  int font;                            // a font came
  SHORT fontWeight;
  int fontBold, fontItalic, fontUnderline, fontStrike;
  SHORT fontCharset;
  SHORT pictureType[kObjectPropertyCount];    // PICTYPE of each picture that came, else 0
  int paletteEntries[kObjectPropertyCount];   // entries of its palette, 0 without one
  int iconColour[kObjectPropertyCount];       // an icon with a colour bitmap
  LONG width[kObjectPropertyCount], height[kObjectPropertyCount];  // HIMETRIC
  int streamLength;
  BYTE streamBytes[8];
  int persistedLoads;
  BYTE persistedBytes[8];
  int innerLoads;
  LONG innerValue;
  HRESULT dispatchRead;                // what the bag answered for the dispatch object
};

struct State {
  Switches switches;
  Recorded recorded;
  LONG value;               // the property Value
  LONG level;               // the property Level
  wchar_t caption[128];     // the property Caption
  wchar_t title[128];       // the property Title
  Persisted persisted;
  ObjectSettings objects;
  ObjectsLoaded loaded;
  int saves;
  int loads;
};

// The exported accessor: State* __stdcall TestCtlState().
using StateAccessor = State*(WINAPI*)();
inline constexpr char kStateExport[] = "TestCtlState";

}  // namespace tolq::testctl
