// TolqEngine.h: the one binary contract with the outside engine.
//
// Every deliverable that calls the engine, and the engine itself (engine/), uses exactly this
// header. Slot positions, argument lists and calling conventions are binding; a wrong one
// corrupts the stack (all conventions here are callee-clean).
//
// Rules for every class below (do not relax them):
//   * COM objects (MessageEngine, WindowRegistry, TypeLibraryMaker, the generation service and
//     its companions, the type-information services, ITolqDll): every method STDMETHODCALLTYPE.
//     A MinGW virtual without it is __thiscall.
//   * SystemService: slots 0-2 are IUnknown (stdcall); slots 3 and up are __thiscall member
//     calls. EngineInstance is a plain abstract class, every slot __thiscall, slot 0 AddRef and
//     slot 1 Release are its own counting (not IUnknown).
//   * No virtual destructor (it takes two slots under MinGW's ABI) and no overloaded virtual
//     name in any binding class. Unnamed positions are ReservedN placeholders (N = slot).
//   * Callbacks handed to the engine are __stdcall.
//   * Results that some readers take as a byte and others as a full value are int, exactly 0/1.
//   * Table A / Table B: the two pin tables of a type descriptor by byte layout (A at
//     descriptor bytes 8-16: pins where connections end, an ordinary node's inputs; B at
//     bytes 20-28: pins where connections start, with the per-pin connection lists).
//   * Texts are narrow Windows-1252 char strings.
#pragma once
#include <windows.h>
#include <objbase.h>
#include <oaidl.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "TolqMessages.h"

// =======================================================================================
// Class and interface identifiers
// =======================================================================================
inline constexpr GUID CLSID_SystemService = {0x9505EC3D, 0x0FCA, 0x4B92, {0x8E, 0x31, 0xAD, 0x29, 0x52, 0x31, 0x7F, 0x62}};  // {9505EC3D-0FCA-4B92-8E31-AD2952317F62}
inline constexpr GUID IID_SystemService = {0xCF74C19F, 0x550D, 0x4574, {0x89, 0x9F, 0xDD, 0xB4, 0x5B, 0x33, 0x5D, 0x1F}};  // {CF74C19F-550D-4574-899F-DDB45B335D1F}
inline constexpr GUID CLSID_MessageEngine = {0x13A481AF, 0xA30F, 0x4921, {0x88, 0x34, 0x88, 0x0F, 0x69, 0x9A, 0x27, 0xF3}};  // {13A481AF-A30F-4921-8834-880F699A27F3}
inline constexpr GUID IID_MessageEngine = {0x3A8EEE08, 0x093E, 0x4CD7, {0x8D, 0xBD, 0x83, 0x69, 0x19, 0x4E, 0x09, 0xBE}};  // {3A8EEE08-093E-4CD7-8DBD-8369194E09BE}
inline constexpr GUID CLSID_WindowRegistry = {0x5589F87A, 0x7811, 0x4A7B, {0x89, 0xC1, 0xD9, 0xA0, 0x12, 0x15, 0x5A, 0xD3}};  // {5589F87A-7811-4A7B-89C1-D9A012155AD3}
inline constexpr GUID IID_WindowRegistry = {0x21EA317E, 0x0B19, 0x4A1D, {0x8F, 0x73, 0xD3, 0x9E, 0x7E, 0x20, 0xB6, 0x15}};  // {21EA317E-0B19-4A1D-8F73-D39E7E20B615}
inline constexpr GUID CLSID_TypeLibraryMaker = {0xC4CA4595, 0xC441, 0x44E8, {0x8B, 0xAF, 0x24, 0xAA, 0x56, 0xBC, 0xC0, 0xD6}};  // {C4CA4595-C441-44E8-8BAF-24AA56BCC0D6}
inline constexpr GUID IID_TypeLibraryMaker = {0x0B625FB3, 0xB322, 0x4A10, {0xB5, 0x9C, 0xE9, 0x58, 0x02, 0x0B, 0xA4, 0x1E}};  // {0B625FB3-B322-4A10-B59C-E958020BA41E}
inline constexpr GUID CLSID_GenerationService = {0xD609BF2D, 0x6B34, 0x4D1D, {0x96, 0xDD, 0x4F, 0x50, 0x71, 0xC5, 0x31, 0xA7}};  // {D609BF2D-6B34-4D1D-96DD-4F5071C531A7}
inline constexpr GUID IID_GenerationService = {0x4ED08807, 0xD431, 0x4F7A, {0xAB, 0x80, 0x68, 0x49, 0xD5, 0x75, 0xA5, 0x47}};  // {4ED08807-D431-4F7A-AB80-6849D575A547}
inline constexpr GUID CLSID_GenerationTransaction = {0x4B90DA20, 0x5749, 0x4A7F, {0xA5, 0x54, 0x17, 0xE4, 0xC3, 0x80, 0x7D, 0x5E}};  // {4B90DA20-5749-4A7F-A554-17E4C3807D5E}
inline constexpr GUID IID_GenerationTransaction = {0x55B6B2B3, 0xD947, 0x4A83, {0xBA, 0x25, 0x07, 0xAF, 0xD7, 0x66, 0x6B, 0xEC}};  // {55B6B2B3-D947-4A83-BA25-07AFD7666BEC}
inline constexpr GUID CLSID_GenerationCancel = {0x2EED511A, 0x65C9, 0x4A02, {0xBD, 0x20, 0xD4, 0xF7, 0x44, 0xE3, 0x1B, 0xBE}};  // {2EED511A-65C9-4A02-BD20-D4F744E31BBE}
inline constexpr GUID IID_GenerationCancel = {0x7BDDE828, 0xD6F8, 0x4121, {0xB6, 0xAC, 0x53, 0x39, 0x04, 0x0A, 0x52, 0xBD}};  // {7BDDE828-D6F8-4121-B6AC-5339040A52BD}
inline constexpr GUID CLSID_PinPlacement = {0x04BC2475, 0x3FFE, 0x4B79, {0x86, 0xE0, 0x61, 0x69, 0x37, 0x3A, 0x48, 0xA2}};  // {04BC2475-3FFE-4B79-86E0-6169373A48A2}
inline constexpr GUID IID_PinPlacement = {0xCF3EE2ED, 0x3C4D, 0x47A5, {0x82, 0xE3, 0x17, 0x37, 0x36, 0xE7, 0xFA, 0xDD}};  // {CF3EE2ED-3C4D-47A5-82E3-173736E7FADD}
inline constexpr GUID CLSID_PinDefinition = {0x2239374D, 0x4AAF, 0x4DDA, {0xAB, 0x57, 0xCC, 0xDD, 0x67, 0x92, 0x61, 0x5F}};  // {2239374D-4AAF-4DDA-AB57-CCDD6792615F}
inline constexpr GUID IID_PinDefinition = {0x5AC2C072, 0xFAA9, 0x417A, {0x9E, 0x4D, 0x4D, 0xCF, 0x87, 0xCB, 0x33, 0xB8}};  // {5AC2C072-FAA9-417A-9E4D-4DCF87CB33B8}
inline constexpr GUID CLSID_FormatDescription = {0x607E45AB, 0x3B3C, 0x433D, {0x89, 0x0C, 0x93, 0x43, 0x1F, 0x33, 0x14, 0xAE}};  // {607E45AB-3B3C-433D-890C-93431F3314AE} (new descriptions)
inline constexpr GUID IID_IFormatDescription = {0x337A14A4, 0xCD80, 0x4852, {0x95, 0xB0, 0xC8, 0x83, 0xF7, 0x83, 0x89, 0xA0}};  // {337A14A4-CD80-4852-95B0-C883F78389A0}
inline constexpr GUID IID_IFormatList = {0xA865873F, 0x7426, 0x4047, {0xA4, 0x27, 0xC9, 0x8C, 0xE8, 0xC0, 0x04, 0x24}};  // {A865873F-7426-4047-A427-C98CE8C00424} (no CLSID)
inline constexpr GUID CLSID_OcxTypeInfoService = {0x596F49E1, 0x2B87, 0x11D1, {0x9E, 0x16, 0x00, 0x60, 0x97, 0x7A, 0x5B, 0xED}};  // {596F49E1-2B87-11D1-9E16-0060977A5BED}
inline constexpr GUID IID_OcxTypeInfoService = {0x596F49E0, 0x2B87, 0x11D1, {0x9E, 0x16, 0x00, 0x60, 0x97, 0x7A, 0x5B, 0xED}};  // {596F49E0-2B87-11D1-9E16-0060977A5BED}
inline constexpr GUID CLSID_ComTypeInfoService = {0x596F49E3, 0x2B87, 0x11D1, {0x9E, 0x16, 0x00, 0x60, 0x97, 0x7A, 0x5B, 0xED}};  // {596F49E3-2B87-11D1-9E16-0060977A5BED}
inline constexpr GUID IID_ComTypeInfoService = {0x596F49E2, 0x2B87, 0x11D1, {0x9E, 0x16, 0x00, 0x60, 0x97, 0x7A, 0x5B, 0xED}};  // {596F49E2-2B87-11D1-9E16-0060977A5BED}
inline constexpr GUID IID_ITolqDll = {0x3463C118, 0x0DE3, 0x4D98, {0x98, 0x4E, 0xBF, 0x97, 0xFF, 0x5A, 0x12, 0xE8}};  // {3463C118-0DE3-4D98-984E-BF97FF5A12E8}

// =======================================================================================
// Result codes of loading and inserting operations (hosts show string 500 + code)
// =======================================================================================
inline constexpr int ENGINE_OK = 0;
inline constexpr int ENGINE_E_FILE = 2;            // file missing, unreadable or damaged
inline constexpr int ENGINE_E_FORMAT = 3;          // damaged or unknown file format
inline constexpr int ENGINE_E_NEWER = 15;          // written by a newer engine version
inline constexpr int ENGINE_E_LIBRARY = 16;        // a needed library or element file is missing
inline constexpr int ENGINE_E_KEY = 17;            // may only be inserted, not opened (key not allowed)
inline constexpr int ENGINE_W_REPLACED = 19;       // opened with placeholders (see the log)
inline constexpr int ENGINE_E_OUTOFMEMORY = -1;
inline constexpr int ENGINE_E_INTERNAL = -2;       // invalid argument or internal error
inline constexpr int ENGINE_S_UNCHANGED = 32;      // PrepareNestedReplacement: occurrence kept its node
inline constexpr int ENGINE_ERROR_STRING_BASE = 500;
// 19 is success only for OpenDiagram (SystemService 56), InsertComponent (EngineInstance 18)
// and LoadElementFile (EngineInstance 19); every other operation succeeds with 0 only.
constexpr bool EngineSucceeded(int code, bool replacedCountsAsSuccess) {
  return code == ENGINE_OK || (replacedCountsAsSuccess && code == ENGINE_W_REPLACED);
}

// While the engine builds the elements of a diagram it loads, the named value of this name
// (SystemService 31/32) holds the number of that load, an int32 counting the loads of the
// process from 1; otherwise it is absent. A library that reports damaged state in a message
// box shows at most one box per load with it.
inline constexpr char kLoadNumberValue[] = "TolqLoadNumber";

// =======================================================================================
// Format ids (a Float value is an 8-byte double everywhere)
// =======================================================================================
inline constexpr int FORMAT_NONE = 0;
inline constexpr int FORMAT_BOOL = 1;        // 4 bytes
inline constexpr int FORMAT_FLOAT = 2;       // 8-byte double
inline constexpr int FORMAT_INTEGER = 3;     // 4 bytes
inline constexpr int FORMAT_STRING = 4;      // {int32 length, char* text}
inline constexpr int FORMAT_IMPULS = 5;      // no value: data pointer 1, size 4
inline constexpr int FORMAT_FLOAT1 = 6;      // arrays {int32 dims, int32* sizes, elements*}
inline constexpr int FORMAT_FLOAT2 = 7;
inline constexpr int FORMAT_FLOAT3 = 8;
inline constexpr int FORMAT_FLOATX = 9;
inline constexpr int FORMAT_INT1 = 10;
inline constexpr int FORMAT_INT2 = 11;
inline constexpr int FORMAT_INT3 = 12;
inline constexpr int FORMAT_INTX = 13;
inline constexpr int FORMAT_STRING1 = 14;
inline constexpr int FORMAT_STRING2 = 15;
inline constexpr int FORMAT_STRING3 = 16;
inline constexpr int FORMAT_STRINGX = 17;
inline constexpr int FORMAT_MEMBLOCK = 18;
inline constexpr int FORMAT_VOIDPTR = 19;
inline constexpr int FORMAT_UINT32 = 20;     // stored as 3
inline constexpr int FORMAT_LAST_BUILTIN = 20;
inline constexpr int FORMAT_USER_FIRST = 256;           // user-defined formats: 256 and up
inline constexpr int FORMAT_DESIGNER_USER_FIRST = 257;  // the designer's user types
// Special and generic ids.
inline constexpr int FORMAT_RESET = -1;
inline constexpr int FORMAT_BSTMESSAGE = -2;
inline constexpr int FORMAT_COMPUTE = -3;
inline constexpr int FORMAT_SEND = -4;
inline constexpr int FORMAT_HANDLEMESSAGE = -5;
inline constexpr int FORMAT_GUIMESSAGE = -65537;
inline constexpr int FORMAT_GENERIC_DIAGRAM_FIRST = -4096;  // -4096..-1: component <-> its diagram
inline constexpr int FORMAT_GENERIC_DIAGRAM_LAST = -1;
inline constexpr int FORMAT_GENERIC_ELEMENT_FIRST = -8192;  // -8192..-4097: elementary -> component
inline constexpr int FORMAT_GENERIC_ELEMENT_LAST = -4097;
inline constexpr int FORMAT_EDITOR_SETUP = -4097;           // editor input 4 (set-up)
// Format description flags.
inline constexpr int FORMATFLAG_STRUCT = 0x0001;
inline constexpr int FORMATFLAG_UNION = 0x8001;
inline constexpr int FORMATFLAG_ARRAY = 0x2001;             // last member = element format

// =======================================================================================
// Other constants of the records
// =======================================================================================
inline constexpr int KIND_ELEMENTARY = 1;         // component node word 2
inline constexpr int KIND_DIAGRAM = 2;            // component with its own diagram; boundary records
inline constexpr int TYPEFLAG_NOOPEN = 0x01;      // type descriptor word 0
inline constexpr int TYPEFLAG_SINGLEELEMENT = 0x08;   // stands for one elementary element (2nd node)
inline constexpr int TYPEFLAG_ONEPERLEVEL = 0x10;
inline constexpr int TYPEFLAG_ONEPERLEVELLIB = 0x20;
inline constexpr int TYPEFLAG_ONEINHIERARCHY = 0x40;
inline constexpr int TYPEFLAG_NOSUBDIAGRAM = 0x80;
inline constexpr int PINSTYLE_INVISIBLE = 0, PINSTYLE_LINE = 1, PINSTYLE_ARROW = 2;
inline constexpr int PINSIDE_RIGHT = 0, PINSIDE_BOTTOM = 1, PINSIDE_LEFT = 2, PINSIDE_TOP = 3;
inline constexpr int PINCODE_TABLE_A = 2048;      // pick codes: 2048 + i table A, 3072 + i table B
inline constexpr int PINCODE_TABLE_B = 3072;
inline constexpr int COMMENTFLAG_CAPITALS = 0x1, COMMENTFLAG_RIGHT = 0x2, COMMENTFLAG_CENTRED = 0x4;
inline constexpr int COMMENT_ID_BASE = 1024;      // comment ids: 1024 + position in the list
inline constexpr int SETTING_TEXT = 1, SETTING_BYTES = 3, SETTING_INT32 = 4;
inline constexpr int LOGOPT_HIERARCHY = 0x01, LOGOPT_INPUTS = 0x02, LOGOPT_OUTPUTS = 0x04,
                     LOGOPT_ERRORS = 0x08, LOGOPT_DIALOG = 0x8000;
inline constexpr int LOGKIND_ERROR = 0, LOGKIND_HIERARCHY = 1, LOGKIND_INPUT = 2, LOGKIND_OUTPUT = 3;
inline constexpr int DISPLAYMODE_EDIT = 1, DISPLAYMODE_RUN = 2;
inline constexpr int ENGINE_INSTANCE_PATH_EDITOR = 1;  // element id 1 = a level's editor

// ViewTransform types.
inline constexpr int TRANSFORM_IDENTITY = 0;
inline constexpr int TRANSFORM_TRANSLATE = 1;
inline constexpr int TRANSFORM_SCALE = 2;
inline constexpr int TRANSFORM_SCALE_TRANSLATE = 3;
inline constexpr int TRANSFORM_ROTATE90 = 12;
inline constexpr int TRANSFORM_ROTATE180 = 13;
inline constexpr int TRANSFORM_ROTATE270 = 14;
inline constexpr int TRANSFORM_AFFINE = 19;
inline constexpr int TRANSFORM_GENERAL = 21;

// =======================================================================================
// Records (all integers little-endian int32 unless stated; offsets asserted below)
// =======================================================================================
struct ComponentNode;
struct ConnectionNode;
struct CommentRecord;
class EngineInstance;

// 16-byte standard / GUI message.
struct BSTMESSAGE {
  int Message;     // +0 message number
  void* pSender;   // +4 meaning depends on the message (sender, point, frame HWND*)
  int intParam;    // +8 for GUI messages the view 0, 1 or 2
  void* vpParam;   // +12 data pointer or value
};
typedef BSTMESSAGE GUIMESSAGE;

// A pulse carries no value: data pointer 1, size 4.
inline constexpr uintptr_t IMPULS_VALUE = 1;
inline constexpr int IMPULS_SIZE = 4;
inline void* ImpulsData() { return reinterpret_cast<void*>(IMPULS_VALUE); }
inline bool IsImpuls(const void* data, int size) {
  return reinterpret_cast<uintptr_t>(data) == IMPULS_VALUE && size == IMPULS_SIZE;
}

// Deferred output (std 9 data, HM_DEFERREDOUTPUT).
struct DeferredOutput {
  void* element;   // +0 the sending element object (CElemObject*)
  int output;      // +4
  void* data;      // +8
  int size;        // +12
};

// One enclosing level of an SCPU context, outermost first.
struct ScpuLevelRecord {
  int diagramNumber;       // +0
  int identity;            // +4
  ComponentNode* node;     // +8 node of the enclosing component
  int elementId;           // +12 element id of the enclosing component (read by the framework)
};

// Engine-made context of one delivery. Callers read only +32/+36 (and the records); the
// other words are the engine's own.
struct SCPU {
  DWORD magic;                 // +0 'SCPU'
  EngineInstance* instance;    // +4
  int level;                   // +8
  int elementId;               // +12 receiving element
  int input;                   // +16
  int depth;                   // +20 nesting depth
  int reserved[2];             // +24
  ScpuLevelRecord* first;      // +32 first record
  ScpuLevelRecord* last;       // +36 behind the last record
};
inline constexpr DWORD SCPU_MAGIC = 0x55504353;  // "SCPU" in memory

// Instance path: zero-terminated int32 array of element ids, top level first, then the
// element's own id. Id 1 at any level is that level's editor.
using InstancePath = const int*;

// View transform of an element face: element (r, c) at byte 8 + 8 * (4r + c); points are
// column vectors.
struct ViewTransform {
  int type;        // +0 TRANSFORM_*
  int reserved;    // +4 not written
  double m[4][4];  // +8 row by row
};

// Pin record: one pin of a type descriptor's tables (40 bytes).
struct PinRecord {
  int index;       // +0 own position
  int flag;        // +4 1 = flagged / used
  int present;     // +8 1 when the pin has a face (format > 0)
  int side;        // +12 PINSIDE_* (unrotated)
  double x;        // +16 fraction of the face width
  double y;        // +24 fraction of the face height
  int format;      // +32
  int reserved;    // +36
};

// One pin table of a type descriptor.
struct PinTable {
  int capacity;
  int count;
  PinRecord* pins;
};

// Name record: the names of a component and its pins (16 bytes). Arrays have the capacity
// of their table.
struct NameRecord {
  char* name;             // +0 component name / symbol tooltip
  char** tableANames;     // +4 names of the table-A pins ("output names" seen from outside)
  char** tableBNames;     // +8 names of the table-B pins
  char** functionNames;   // +12 function names (debug log's "Funktion")
};

// Vendor record of a library: 14 text pointers (display buffers 256 bytes, dates and times 30).
enum VendorField {
  VENDOR_COMPANY, VENDOR_CITY, VENDOR_POSTCODE, VENDOR_STREET, VENDOR_COUNTRY, VENDOR_PHONE,
  VENDOR_FAX, VENDOR_EMAIL, VENDOR_INTERNET, VENDOR_CREATIONDATE, VENDOR_CREATIONTIME,
  VENDOR_CHANGEDATE, VENDOR_CHANGETIME, VENDOR_REMARKS, VENDOR_FIELD_COUNT
};
struct VendorRecord {
  char* texts[VENDOR_FIELD_COUNT];
};

// Type descriptor: the pin tables and shape of a component type (44 bytes).
struct TypeDescriptor {
  int flags;               // +0 TYPEFLAG_*
  int pinStyle;            // +4 PINSTYLE_*
  PinTable tableA;         // +8 capacity, +12 count, +16 pins
  PinTable tableB;         // +20 capacity, +24 count, +28 pins
  NameRecord* names;       // +32
  VendorRecord* vendor;    // +36 or null
  CommentRecord* comments; // +40 head of the comment list (boundary node)
};

// Symbol record: the picture of a component on the diagram (28 bytes).
struct SymbolRecord {
  HBITMAP bitmap;          // +0 0 while not loaded
  int width;               // +4 pixels
  int height;              // +8
  int reserved;            // +12
  char* infoText;          // +16
  int imageSize;           // +20 bytes of the symbol image
  BYTE* image;             // +24 complete BMP file image
};

// Component node: one placed component of a diagram level (64 bytes; also the engine
// records of GetComponentAt and the insert description d). The editor copies exactly 64 bytes of a node.
struct ComponentNode {
  int elementId;                 // +0 per level: 0 boundary, 1 editor, >= 2 others
  int identity;                  // +4 kind 2: diagram number; kind 1: elementary number
  int kind;                      // +8 KIND_ELEMENTARY / KIND_DIAGRAM (boundary records: 2)
  int engineReserved;            // +12
  int x;                         // +16 centre of the symbol, view-0 coordinates
  int y;                         // +20
  RECT rect;                     // +24 symbol rectangle; boundary: (0, 0, width, height)
  int rotation;                  // +40 quarter turns 0-3
  SymbolRecord* symbol;          // +44
  TypeDescriptor* descriptor;    // +48
  int outputListCount;           // +52 heads in outputLists
  ConnectionNode** outputLists;  // +56 one list head per table-B pin
  ComponentNode* next;           // +60 next node of the same diagram
};

// Connection node: one wire between two pins (36 bytes).
struct ConnectionNode {
  int pointCount;          // +0
  POINT* points;           // +4 view-0 logical
  ComponentNode* source;   // +8 (copy buffer: component index)
  ComponentNode* target;   // +12 (copy buffer: component index)
  int format;              // +16
  int targetPin;           // +20 table-A index of the target
  int sourcePin;           // +24 table-B index of the source
  ConnectionNode* next;    // +28 next connection of the same source pin
  int junctionBits;        // +32
};

// Comment record: a text placed on the diagram (88 bytes).
struct CommentRecord {
  int x;                   // +0 anchor by alignment
  int y;                   // +4 top
  char* text;              // +8
  CommentRecord* next;     // +12
  LOGFONTA font;           // +16 empty face name = not set yet
  int flags;               // +76 COMMENTFLAG_*
  int width;               // +80 measured + 2; 0 = measure again
  int height;              // +84
};

// Info record of an instance (GetInfo): where its node lists start.
struct InfoRecord {
  ComponentNode* firstNode;  // +0 the editor's node; its next is the second node
  ComponentNode* root;       // +4 boundary node of the top level
};

// Component record of diagram n of an instance (GetComponent(n)): its node list and boundary.
struct ComponentRecord {
  ComponentNode* firstNode;  // +0 first node of diagram n's list (never the boundary)
  ComponentNode* boundary;   // +4 boundary node of diagram n ("diagram record")
};

// Log of an instance: its entries and their severities.
struct LogEntry {          // 28 bytes
  int kind;                // +0 LOGKIND_*
  int a;                   // +4 error: severity 0-4; others: sub-centre / from level
  int b;                   // +8 error: char* text; input/output number; to level
  int c;                   // +12 format id / sub-centre
  char* text1;             // +16 component name
  char* text2;             // +20 input / function name
  int sequence;            // +24 consecutive
};
struct LogRecord {
  int reserved0;           // +0
  int reserved1;           // +4
  int count;               // +8
  LogEntry* entries;       // +12
};

// Format records: the value formats known to the engine.
struct FormatDescA {       // 20 bytes (EngineInstance 52)
  const char* names;       // +0 one or more zero-terminated names, ended by an empty one
  int flags;               // +4 FORMATFLAG_*
  int dims;                // +8
  int memberCount;         // +12
  const int* members;      // +16
};
struct FormatDescB {       // 80 bytes (EngineInstance 54, 104)
  char name[64];           // +0
  int flags;               // +64
  int dims;                // +68
  int memberCount;         // +72
  const int* members;      // +76
};
struct FormatListEntry8 {  // EngineInstance 50
  int id;
  const char* name;
};
// Style record of GetFormatBrush (a LOGBRUSH layout; a per-call scratch copy).
struct FormatStyle {
  int style;               // +0 0 solid, 3 checkered
  COLORREF color;          // +4
  int hatch;               // +8 the caller may overwrite it (pattern bitmap)
};

// Copy-buffer entry (GetCopyEntries fills two parallel arrays of these words).
struct CopyBufferEntry {
  int kind;                // 2 component with its own diagram, 1 elementary
  int index;               // identity word in the copy instance
};

// Pin position on a face, fractions of width and height.
struct PinPosition {
  double x;
  double y;
};

// EngineInstance::ViewCommand and SendToElement: 16-byte record to editor input 4.
struct ViewCommand {
  int message;             // +0 EDMSG_*
  int view;                // +4
  int param;               // +8
  void* data;              // +12
};

// Element record of editor input-4 message 12.
struct ElementRecord {
  int elementId;
  int identity;
  int kind;
  int linkFlag;
};

// GUI 41 record (7 words). The engine never stores an object in word 3; callers release
// that word only when it is non-null.
struct Gui41Record {
  int state;                 // +0 -1 from hosts, 1 from components
  ComponentNode* target;     // +4 64-byte target record or null
  int sourceInstanceId;      // +8
  void* leftObject;          // +12
  int** paths;               // +16 n element-id paths
  int* pathLengths;          // +20
  int count;                 // +24 n
};

// Watch records (debug window messages 1067-1074).
struct WatchAddRecord {      // lParam of HM_WATCHADD
  int instanceId;            // +0
  int key;                   // +4
  BYTE halt;                 // +8 (3 pad)
  const char* name;          // +12
  int index;                 // +16 out: written by the debug window
};
struct WatchValueRecord {    // wParam of HM_WATCHVALUE
  int index;                 // +0
  const void* value;         // +4
  int format;                // +8
  const char* newName;       // +12 or null
  BYTE halt;                 // +16 halt request (3 pad)
};
struct WatchStopMark {       // lParam of HM_WATCHSTOPMARK
  int index;
  BYTE halt;
};
struct WatchBlock {          // {block size, block}
  int size;
  void* block;
};
struct WatchBlockRequest {   // lParam of HM_WATCHSAVE / RESTORE / FREE
  int index;
  WatchBlock* block;
};

// Pick list (WindowRegistry::Pick param, GUI 14).
struct PickListEntry {
  int idWord;              // low 16 bits: segment id of the owner
  int code;                // pick id
};
struct PickList {
  int count;
  PickListEntry* entries;
};

// ActiveX builder records read by TypeLibraryMaker::SetModel.
struct PinAssignment {     // 532 bytes
  int pin;                 // +0
  char name[256];          // +4
  int direction;           // +260 1 input, 2 output
  int role;                // +264 0 none, 1 method, 2 event, 3 property get, 4 property put
  int partner;             // +268
  int reserved;            // +272
  char text[256];          // +276
};
// Byte layout of the IDE's CActiveXGenModel object (1104 bytes) as the maker reads it.
struct ActiveXGenModelLayout {
  void* vtable;                 // +0
  void* views[4];               // +4
  int viewCount;                // +20
  PinAssignment* table;         // +24
  int cursor;                   // +28
  int count;                    // +32
  int unused;                   // +36
  BYTE documentRecord[472];     // +40 copy of the DocumentRecord
  int zero;                     // +512
  char className[256];          // +516
  char typeLibName[256];        // +772
  BYTE reserved[40];            // +1028
  BYTE errorList[20];           // +1068
  int newSettingsFlag;          // +1088
  char version[12];             // +1092
};

// Type-information records (OcxTypeInfoService, ComTypeInfoService).
struct OcxParamDesc {            // 518 bytes
  USHORT vt;                     // +0 base VARIANT type
  USHORT modifier;               // +2 26 pointer, 27 safe array, 28 C array, 0
  USHORT flags;                  // +4 PARAMFLAG_* (direction)
  char name[256];                // +6
  char typeName[256];            // +262 user-defined type name
};
struct OcxMemberDesc {           // 788 bytes
  USHORT vt;                     // +0 result type
  USHORT modifier;               // +2
  char typeName[256];            // +4
  char name[256];                // +260
  char doc[256];                 // +516
  int memberId;                  // +772
  int paramCount;                // +776
  int invokeKind;                // +780 1 method, 2 get, 4 put, 8 put by reference
  OcxParamDesc* params;          // +784 CoTaskMemAlloc'd; the caller frees
};
struct OcxPropertyDesc {         // 776 bytes
  USHORT vt;                     // +0
  USHORT modifier;               // +2
  char typeName[256];            // +4
  char name[256];                // +260
  char doc[256];                 // +516
  int memberId;                  // +772
};
struct OcxInterfaceRecord {      // 152 bytes
  int handle;                    // +0 passed back to GetTypeInfoAt
  GUID iid;                      // +4
  char name[128];                // +20
  int flags;                     // +148 bit 0: event (source) interface
};
struct OcxInterfaceList {
  int count;
  OcxInterfaceRecord* records;
};

// =======================================================================================
// Callbacks handed to the engine
// =======================================================================================
typedef int(__stdcall* LoopWarningProc)(void);        // nonzero = go on, 0 = stop the flow
typedef int(__stdcall* ProgressProc)(int percent);    // result ignored

// =======================================================================================
// SystemService (COM; slots 0-2 IUnknown, 3 and up __thiscall)
// =======================================================================================
class SystemService : public IUnknown {
 public:
  virtual void __thiscall Reserved3() = 0;
  virtual void __thiscall SetLoopWarningCallback(LoopWarningProc cb) = 0;   // 4 once per process
  virtual void __thiscall SetLoopThresholds(int a, int b) = 0;              // 5 always (0, 0)
  virtual void __thiscall Reserved6() = 0;
  virtual void __thiscall Reserved7() = 0;
  virtual void __thiscall SetTextEditor(const char* programCmd) = 0;        // 8
  virtual int __thiscall EditInfoText(ComponentNode* node, int flag) = 0;   // 9 flag 0; info text edited, modified
  virtual int __thiscall GetInfoText(ComponentNode* node, char** outText) = 0;  // 10 copy; free with 48
  virtual void __thiscall SetIconEditor(const char* programCmd) = 0;        // 11
  virtual int __thiscall EditSymbol(ComponentNode* node, int flag) = 0;     // 12 flag 0
  virtual void __thiscall LoadSymbol(ComponentNode* node) = 0;              // 13 symbol record valid afterwards
  virtual void __thiscall Reserved14() = 0;
  virtual int __thiscall ImportSymbol(const char* bmpPath, ComponentNode* node) = 0;  // 15
  virtual void __thiscall PrepareReopen(const char* path) = 0;              // 16 template path; then one more attach
  virtual void __thiscall Reserved17() = 0;
  virtual void __thiscall Reserved18() = 0;
  virtual void __thiscall Reserved19() = 0;
  virtual int __thiscall GetCopyCount() = 0;                                // 20 0 = paste disabled
  virtual int __thiscall GetCopyEntries(int* kinds, int* indexes) = 0;      // 21 copy instance id or -1
  virtual int __thiscall GetSingleCopy(int* kind, int* index) = 0;          // 22 copy instance id
  virtual int __thiscall GetCopyCommentCount() = 0;                         // 23
  virtual void __thiscall SetSettingsRoot(const char* key) = 0;             // 24 HKCU root
  // 25 false when absent (buffer untouched); *size in: buffer size, out: value size
  virtual BOOL __thiscall ReadSetting(const char* section, const char* name, int* type, void* buf,
                                      int* size) = 0;
  virtual BOOL __thiscall WriteSetting(const char* section, const char* name, int type,
                                       const void* data, int size) = 0;     // 26 text size incl. zero
  virtual BOOL __thiscall DeleteSetting(const char* section, const char* name) = 0;  // 27
  virtual BOOL __thiscall EnumSettings(const char* section, int index, char* nameBuf, int size,
                                       int* outType) = 0;                   // 28 from 0 while true
  virtual void __thiscall SetCopyPositions(const RECT* positions, int n) = 0;  // 29 (null, 0) clears
  virtual int __thiscall GetCopyPositions(const RECT** out) = 0;            // 30 n; out may be null
  virtual void __thiscall SetNamedValue(const char* name, const void* data, int size) = 0;  // 31 data by pointer
  virtual const void* __thiscall GetNamedValue(const char* name, int* outSize) = 0;  // 32 null when absent
  virtual void __thiscall SetSystemDirectory(const char* dir) = 0;          // 33 "<program>\system\"
  virtual int __thiscall GetProgramDirectory(char* buf, int size) = 0;      // 34 with trailing backslash
  virtual void __thiscall SetProgramDirectory(const char* dir) = 0;         // 35
  virtual void __thiscall SetProgressCallback(ProgressProc cb, int from, int to) = 0;  // 36
  virtual void __thiscall SetColorIntensity(int v) = 0;                     // 37 1-10, default 10
  virtual ComponentNode* __thiscall NewComponentNode(int a, int b) = 0;     // 38 (0, 0): own descriptor + names
  virtual void __thiscall Reserved39() = 0;
  virtual ConnectionNode* __thiscall NewConnectionNode(int pointCount) = 0; // 40 zeroed, n points
  virtual void __thiscall FinishComponentNode(ComponentNode* node) = 0;     // 41 output-list heads
  // 42 GrowTableA ("GrowInputTable" in the editor, "GrowOutputTable" in the designer)
  virtual void __thiscall GrowTableA(ComponentNode* node, int newCapacity) = 0;
  // 43 GrowTableB ("GrowOutputTable" in the editor, "GrowInputTable" in the designer); also lists
  virtual void __thiscall GrowTableB(ComponentNode* node, int newCapacity) = 0;
  virtual void __thiscall Reserved44() = 0;
  virtual void __thiscall ResizeConnection(ConnectionNode* c, int newCount) = 0;  // 45
  virtual void __thiscall FreeNode(ComponentNode* node, int flag) = 0;      // 46 never the shared tables
  virtual void __thiscall FreeConnectionNode(ConnectionNode* c) = 0;        // 47
  virtual void __thiscall FreeText(char* text) = 0;                         // 48 text of slot 10
  // 49 SetTableAPinName (also SetInputPinName, SetElementOutputText, SetOutputPinName);
  // rec = descriptor word 8; values below 0x10000 are ignored
  virtual void __thiscall SetTableAPinName(NameRecord* rec, int pin, const char* text) = 0;
  // 50 SetTableBPinName (also SetOutputPinName, SetElementValue, SetInputPinName)
  virtual void __thiscall SetTableBPinName(NameRecord* rec, int pin, const char* text) = 0;
  // 51 SetSymbolName (also SetComponentName, SetElementText): name record word 0
  virtual void __thiscall SetSymbolName(NameRecord* rec, const char* text) = 0;
  virtual void __thiscall SetFunctionName(NameRecord* rec, int index, const char* text) = 0;  // 52
  virtual void __thiscall ShowAboutBox(HWND owner) = 0;                     // 53 also "SetMainWindow"; modal
  virtual int __thiscall CreateDiagramFile(const char* path) = 0;           // 54 designer template
  virtual void __thiscall PrepareReopenInDesigner(const char* path) = 0;    // 55
  virtual int __thiscall OpenDiagram(const char* path, EngineInstance** out) = 0;  // 56 0/19 ok; 17 key
  // 57 only 0 is success; startArgs[0] = data offset (null or 0: find the marker)
  virtual int __thiscall LoadApplication(const char* exePath, const int* startArgs,
                                         EngineInstance** out) = 0;
  virtual int __thiscall LoadDiagram(const char* path, EngineInstance** out) = 0;  // 58 no key check; 0 ok
  virtual void __thiscall Reserved59() = 0;
  virtual void __thiscall GetObjectById(int instanceId, EngineInstance** out) = 0;  // 60 +1 ref, or null
  virtual int __thiscall NewDiagram(const char* path, EngineInstance** out) = 0;  // 61 0, 2, 3 or 15
  virtual void __thiscall Reserved62() = 0;
  virtual void __thiscall Reserved63() = 0;
  virtual void __thiscall SetProgramKeyList(const char* const* keys, int flags) = 0;  // 64
  virtual void __thiscall SetApplicationKey(const char* key) = 0;           // 65
  virtual int __thiscall IsApplicationKey(const char* key) = 0;             // 66 exactly 0 or 1
};

// =======================================================================================
// EngineInstance (plain abstract class; every slot __thiscall). "Current level" = the
// instance's level cursor moved by 59/60; element ids resolve in it unless stated.
// Every instance handed out through an out parameter carries one reference.
// =======================================================================================
class EngineInstance {
 public:
  virtual ULONG __thiscall AddRef() = 0;                                    // 0
  virtual ULONG __thiscall Release() = 0;                                   // 1 destroyed at 0
  virtual InfoRecord* __thiscall GetInfo() = 0;                             // 2
  virtual ComponentRecord* __thiscall GetComponent(int number) = 0;         // 3 1 = top; null unknown
  virtual int __thiscall GetId() = 0;                                       // 4 process-unique, > 0
  virtual int __thiscall WriteToFile(const char* path, int flag) = 0;       // 5 append app data; 0 ok
  virtual int __thiscall Save(const char* path) = 0;                        // 6 nonzero = failure
  virtual int __thiscall SaveCopy(const char* path) = 0;                    // 7 auto-save, keeps modified
  // 8 the diagram as it stands counts as unchanged, as after a save (nothing is written): a
  // diagram just made from its template, stamped and sized, is untouched
  virtual void __thiscall TakeAsUnchanged() = 0;
  // 9 SetSymbolBitmap (also SetTimestampBitmap, SetFaceBitmap): engine copies; caller deletes
  virtual void __thiscall SetSymbolBitmap(HBITMAP bmp) = 0;
  virtual int __thiscall IsModified() = 0;                                  // 10 exactly 0 or 1
  virtual void __thiscall Refresh() = 0;                                    // 11 no painting, no messages
  // 12 new independent deep copy of element id's diagram (0 = whole level); 0 ok
  virtual int __thiscall OpenSubInstance(int elementId, const char* name, EngineInstance** out) = 0;
  virtual int __thiscall CopyComponents(const int* ids, int k, const char* name,
                                        EngineInstance** outCopy, int* outCopiedIds) = 0;  // 13
  virtual void __thiscall SetCopyComponents(const int* ids, int k) = 0;     // 14 this = copy instance
  virtual void __thiscall BeginTransfer(int elementId) = 0;                 // 15
  virtual void __thiscall PrepareSource() = 0;                              // 16
  virtual void __thiscall InsertCopies(int* outIds, int* outIdentity, const int* acceptedEntries,
                                       int n) = 0;                          // 17
  virtual int __thiscall InsertComponent(int* desc, int* outIdentity) = 0;  // 18 0/19 ok
  // 19 LoadElementFile (also InsertElementFile): kind-2 insert; writes only desc[0], *outIdentity
  virtual int __thiscall LoadElementFile(const char* path, int* desc, int* outIdentity) = 0;
  virtual int __thiscall CreateElement(DWORD c0, DWORD c1, DWORD c2, DWORD c3, int type,
                                       int* outId, int* outSecond) = 0;     // 20 library CLSID words
  virtual int __thiscall RemoveElement(int elementId) = 0;                  // 21 also "DeleteElement"
  virtual int __thiscall PrepareReplacement(int* desc, int* outCount) = 0;  // 22 desc[0] in: target id
  virtual int __thiscall PrepareNestedReplacement(int* desc, const int* path, int depth,
                                                  int* outCount, int* ids1, int* ids2) = 0;  // 23 32 = kept
  virtual void __thiscall PasteConnections(ComponentNode** createdNodes,
                                           const POINT* offset) = 0;        // 24 offset by pointer
  virtual void __thiscall SetCopyConnections(ConnectionNode** list, int n) = 0;  // 25 (null, 0) clears
  virtual void __thiscall SetCopyComments(CommentRecord** list, int n) = 0; // 26
  virtual void __thiscall PasteComments(const POINT* offset) = 0;           // 27 offset by pointer
  // 28 c null + text: new; c + empty text: delete; c + text: replace. fontRec = 88-byte template
  virtual void __thiscall SetComment(CommentRecord* c, const char* text, const void* fontRec,
                                     const RECT* rect, int flags) = 0;
  virtual int __thiscall GetElementMemorySize(int elementId) = 0;           // 29
  virtual int __thiscall GetMemorySize() = 0;                               // 30
  virtual void __thiscall Reserved31() = 0;
  virtual int __thiscall GetDataSize() = 0;                                 // 32 bytes Save needs
  virtual void __thiscall OutputPinAdded(int format) = 0;                   // 33 boundary table-B pin
  virtual void __thiscall OutputPinRemoved(int index) = 0;                  // 34
  virtual void __thiscall InputPinAdded(int format) = 0;                    // 35 boundary table-A pin
  virtual void __thiscall InputPinRemoved(int index) = 0;                   // 36
  virtual int __thiscall GetOutputFormat(int number, int index, int kind) = 0;  // 37 (1, i, 2)
  virtual int __thiscall GetInputFormat(int number, int index, int kind) = 0;   // 38
  virtual void __thiscall Reserved39() = 0;
  virtual int __thiscall GetInputCount(int number, int kind) = 0;           // 40 (1, 2)
  virtual int __thiscall GetOutputCount(int number, int kind) = 0;          // 41
  // 42 engine wire in the current level; id 0 = boundary; no duplicates; 0 ok
  virtual int __thiscall Connect(int srcId, int srcPin, int dstId, int dstPin) = 0;
  virtual int __thiscall ConnectWithInfo(int srcId, int srcPin, int dstId, int dstPin,
                                         int info) = 0;                     // 43 order value of 46
  virtual int __thiscall Disconnect(int srcId, int srcPin, int dstId, int dstPin) = 0;  // 44
  virtual void __thiscall Reserved45() = 0;
  virtual int __thiscall GetConnectionInfo(int srcId, int srcPin, int dstId, int dstPin,
                                           int* outInfo) = 0;               // 46 delivery order
  virtual void __thiscall SetTabPosition(int a, int b, int elementId, int c, int position) = 0;  // 47 (1, 1, id, 2, i)
  // 48 SetElementTransform (also TransformNode): GUI {4, 0, view, &copy} to the element
  virtual void __thiscall SetElementTransform(int elementId, int view, const ViewTransform* t) = 0;
  virtual void __thiscall SetTransform(const ViewTransform* t) = 0;         // 49 base; GUI 10 for views 0-2
  virtual void __thiscall GetFormatList(int* count, FormatListEntry8** entries) = 0;  // 50
  virtual void __thiscall Reserved51() = 0;
  // 52 null = unknown. (Callers that want a char[64] name copy the first name from here.)
  virtual const FormatDescA* __thiscall GetFormatDescription(int formatId) = 0;
  virtual const char* __thiscall GetFormatName(int formatId) = 0;           // 53 null = failure
  virtual int __thiscall CreateStructFormat(const FormatDescB* d) = 0;      // 54 new or equal id
  virtual int __thiscall CopyConnectionFormat(int formatId, EngineInstance* target) = 0;  // 55
  virtual int __thiscall GetFormatLineWidth(int formatId, int* outWidth) = 0;  // 56
  virtual FormatStyle* __thiscall GetFormatBrush(int formatId, int* outWidth, int flag) = 0;  // 57 flag 1
  virtual void __thiscall Reserved58() = 0;
  virtual int __thiscall EnterElement(int elementId) = 0;                   // 59 also "EnterSubDiagram"; 0 ok
  virtual int __thiscall LeaveElement() = 0;                                // 60 also "LeaveSubDiagram"
  virtual void __thiscall Reserved61() = 0;
  virtual void __thiscall Reserved62() = 0;
  virtual int __thiscall ProcessCycle() = 0;                                // 63
  virtual int __thiscall Reset() = 0;                                       // 64
  virtual void __thiscall Reserved65() = 0;
  // 66 the 16-byte record by pointer, as-is to input 4 of the current level's editor
  virtual void __thiscall ViewCommand(const struct ViewCommand* rec) = 0;
  virtual void __thiscall SendToElement(int elementId, const void* rec16) = 0;  // 67 editor input 4
  virtual void __thiscall Reserved68() = 0;
  virtual void __thiscall SendToRoot(BSTMESSAGE* m) = 0;                    // 69 every element
  virtual void __thiscall SendToNode(int elementId, BSTMESSAGE* m) = 0;     // 70 synchronous
  virtual void __thiscall DeliverMessage(const int* path, BSTMESSAGE* m) = 0;  // 71 path from the top
  virtual int __thiscall SendGuiMessage(GUIMESSAGE* g) = 0;                 // 72 top editor input 2; 0
  virtual void __thiscall SendGuiToNode(int elementId, GUIMESSAGE* g) = 0;  // 73 id 0 = level's editor
  virtual void __thiscall Reserved74() = 0;
  virtual void __thiscall Reserved75() = 0;
  virtual ComponentNode* __thiscall GetComponentAt(int identity, int kind) = 0;  // 76
  // 77 SetVendorData (also SetTimestamp): a null entry keeps the stored text
  virtual void __thiscall SetVendorData(const char* const* texts) = 0;
  virtual int __thiscall FindComponent(const GUID* typeId) = 0;             // 78 GUID by pointer; 0 none
  virtual void __thiscall GetComponentClsid(DWORD* out, int identity, int kind) = 0;  // 79 out[4]
  virtual int __thiscall GetComponentNumber(int identity) = 0;              // 80
  virtual void __thiscall Reserved81() = 0;
  virtual void __thiscall GetTableSizes(int* elementaryTableSize, int* diagramTableSize) = 0;  // 82
  virtual void __thiscall BeginModification() = 0;                          // 83 idempotent, marks modified
  // 84 the vendor texts as SetVendorData, the modified mark left as it is: the stamp a new
  // diagram is made with
  virtual void __thiscall StampVendorData(const char* const* texts) = 0;
  virtual void __thiscall EndModification() = 0;                            // 85
  virtual void __thiscall Reserved86() = 0;
  virtual void __thiscall Reserved87() = 0;
  virtual void __thiscall PinTablesChanged(int identity) = 0;               // 88
  virtual void __thiscall LinkSubInstance(EngineInstance* sub) = 0;         // 89 on the parent
  virtual void __thiscall SubInstanceClosed() = 0;                          // 90 also "UnlinkSubInstance"
  virtual void __thiscall SetLogOptions(int bits) = 0;                      // 91 LOGOPT_*
  virtual int __thiscall GetLogOptions() = 0;                               // 92
  virtual const LogRecord* __thiscall GetLog() = 0;                         // 93
  virtual void __thiscall ClearLog() = 0;                                   // 94 keeps numbering
  // 95-98 in the caller's outside view of the node; the engine never moves pin entries
  virtual void __thiscall TableAPinAdded(int elementId, int format) = 0;    // 95 "OutputConnectorAdded"
  virtual void __thiscall TableAPinRemoved(int elementId, int index) = 0;   // 96 "RemoveOutput"
  virtual void __thiscall TableBPinAdded(int elementId, int format) = 0;    // 97 "InputConnectorAdded"
  virtual void __thiscall TableBPinRemoved(int elementId, int index) = 0;   // 98 "RemoveInput"
  virtual void __thiscall SetInfoText(const char* text) = 0;                // 99 root symbol word 4
  virtual void __thiscall LoadSymbolState(const void* bytes, int length) = 0;  // 100
  virtual void __thiscall SetSourceFormat(ComponentNode* node, int index, int format) = 0;  // 101
  virtual void __thiscall SetSinkFormat(ComponentNode* node, int index, int format) = 0;    // 102
  virtual void __thiscall Reserved103() = 0;
  virtual int __thiscall RegisterFormat(const FormatDescB* d) = 0;          // 104 designer format
  virtual void __thiscall Reserved105() = 0;
  virtual void __thiscall SetComponentClass(ComponentNode* node, int typeNumber,
                                            const GUID* libClsid) = 0;      // 106
  virtual int __thiscall CreateComponentFile(const char* path, EngineInstance** out) = 0;  // 107
};

// CreateElement with the library's CLSID, which the slot takes as four words.
inline int CreateElementOf(EngineInstance& instance, const GUID& library, int type, int* outId, int* outSecond) {
  DWORD w[4];
  static_assert(sizeof w == sizeof library);
  std::memcpy(w, &library, sizeof w);
  return instance.CreateElement(w[0], w[1], w[2], w[3], type, outId, outSecond);
}

// =======================================================================================
// MessageEngine (COM)
// =======================================================================================
class MessageEngine : public IUnknown {
 public:
  // 3 delivers to every wired input before it returns; re-entrant; result ignored.
  // ctx = the context the engine handed to the delivery the sender is handling.
  virtual HRESULT STDMETHODCALLTYPE RouteOutput(SCPU* ctx, int elementId, int output, void* data,
                                                int size) = 0;
};

// =======================================================================================
// WindowRegistry (COM). Element calls pass the view's host window last (Pick: second) and
// then ask GetLastError.
// =======================================================================================
class WindowRegistry : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE AddWindow(HWND w) = 0;                           // 3 null accepted
  virtual HRESULT STDMETHODCALLTYPE SetPickAperture(const float* xyz, HWND w) = 0;   // 4 {hw, hh, 0}
  virtual HRESULT STDMETHODCALLTYPE SetPickId(int pickId, HWND w) = 0;               // 5
  virtual HRESULT STDMETHODCALLTYPE Reserved6() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved7() = 0;
  virtual HRESULT STDMETHODCALLTYPE SetSegmentTransform(int seg, const double* m, HWND w) = 0;  // 8 m[16] row-major
  virtual HRESULT STDMETHODCALLTYPE Reserved9() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved10() = 0;
  virtual HRESULT STDMETHODCALLTYPE DeleteSegment(int seg, HWND w) = 0;              // 11
  virtual HRESULT STDMETHODCALLTYPE Reserved12() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved13() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved14() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved15() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved16() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved17() = 0;
  virtual HRESULT STDMETHODCALLTYPE OpenSegment(int seg, HWND w) = 0;                // 18 geometry accumulates
  virtual HRESULT STDMETHODCALLTYPE CreateSegment(int* outSeg, HWND w) = 0;          // 19 1..65535
  virtual HRESULT STDMETHODCALLTYPE SetSegmentFlag(int seg, int flag, HWND w) = 0;   // 20 1 shown, 0 hidden
  virtual HRESULT STDMETHODCALLTYPE SetSegmentMode(int seg, int mode, HWND w) = 0;   // 21 mode 0
  virtual HRESULT STDMETHODCALLTYPE CloseSegment(HWND w) = 0;                        // 22
  virtual HRESULT STDMETHODCALLTYPE Polyline(const int* count, const float* pts, HWND w) = 0;  // 23 {x, y, 0}
  virtual HRESULT STDMETHODCALLTYPE Polygon(const int* count, const float* pts, HWND w) = 0;   // 24
  virtual HRESULT STDMETHODCALLTYPE BeginSegment(int seg, HWND w) = 0;               // 25 new / re-created
  virtual HRESULT STDMETHODCALLTYPE RemoveWindow(HWND w) = 0;                        // 26 null accepted
  // 27 *result = number of hits; param = address of a PickList the registry fills
  virtual HRESULT STDMETHODCALLTYPE Pick(const float* xyz, HWND w, int* result, int param) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved28() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved29() = 0;
  virtual HRESULT STDMETHODCALLTYPE Init(int zero) = 0;                              // 30 once after creation
  virtual HRESULT STDMETHODCALLTYPE Reserved31() = 0;
  virtual int STDMETHODCALLTYPE GetLastError() = 0;                                  // 32 nonzero: last call failed
};

// =======================================================================================
// TypeLibraryMaker (COM). Call order 14, 6, 15, Release; failures are failure HRESULTs.
// =======================================================================================
class TypeLibraryMaker : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE Reserved3() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved4() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved5() = 0;
  virtual HRESULT STDMETHODCALLTYPE SetVersion(int major, int minor) = 0;           // 6
  virtual HRESULT STDMETHODCALLTYPE Reserved7() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved8() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved9() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved10() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved11() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved12() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved13() = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateTypeLibrary(int instanceId, const char* targetPath,
                                                      const char* typeLibName,
                                                      int newSettingsFlag) = 0;     // 14
  // 15 model = the IDE's CActiveXGenModel object (layout ActiveXGenModelLayout); builds the library
  virtual HRESULT STDMETHODCALLTYPE SetModel(const void* model) = 0;
};

// =======================================================================================
// Generation service and companions (COM, HRESULT). A context is an instance id or a
// generation handle (0x40000001 and up). Only an invalid handle or context fails.
// Pin numbers count own pins from 1; element 0 = the boundary.
// =======================================================================================
class IFormatDescription;
class IFormatList;

class GenerationService : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE Reserved3() = 0;
  virtual HRESULT STDMETHODCALLTYPE LoadElement(int handle, const char* file, int one, int* ignored,
                                                int* outElementId, int* outSecond) = 0;  // 4
  virtual HRESULT STDMETHODCALLTYPE Reserved5() = 0;
  // 6/7 placement = a PinPlacement or PinDefinition object
  virtual HRESULT STDMETHODCALLTYPE AddInputPin(int handle, int format, int* outPin,
                                                IUnknown* placement) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddOutputPin(int handle, int format, int* outPin,
                                                 IUnknown* placement) = 0;
  virtual HRESULT STDMETHODCALLTYPE DeleteInputPin(int handle, int pin) = 0;         // 8
  virtual HRESULT STDMETHODCALLTYPE DeleteOutputPin(int handle, int pin) = 0;        // 9
  virtual HRESULT STDMETHODCALLTYPE CountInputPins(int handle, int* out) = 0;        // 10
  virtual HRESULT STDMETHODCALLTYPE CountOutputPins(int handle, int* out) = 0;       // 11
  virtual HRESULT STDMETHODCALLTYPE SetInputPinName(int handle, const char* name, int pin) = 0;   // 12
  virtual HRESULT STDMETHODCALLTYPE SetOutputPinName(int handle, const char* name, int pin) = 0;  // 13
  virtual HRESULT STDMETHODCALLTYPE Reserved14() = 0;
  virtual HRESULT STDMETHODCALLTYPE Connect(int handle, int fromEl, int fromPin, int toEl,
                                            int toPin) = 0;                         // 15
  virtual HRESULT STDMETHODCALLTYPE Reserved16() = 0;
  virtual HRESULT STDMETHODCALLTYPE SetFaceBitmap(int handle, HBITMAP bmp) = 0;      // 17 service copies
  virtual HRESULT STDMETHODCALLTYPE PresetElementInput(int ctx, int container, int elementId,
                                                       int input, const void* value) = 0;  // 18
  virtual HRESULT STDMETHODCALLTYPE Reserved19() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved20() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved21() = 0;
  virtual HRESULT STDMETHODCALLTYPE ImportFormat(int srcCtx, int format, int dstCtx,
                                                 int* outFormat) = 0;               // 22
  virtual HRESULT STDMETHODCALLTYPE SetElementData(int ctx, int elementId, const void* record) = 0;  // 23
  virtual HRESULT STDMETHODCALLTYPE Reserved24() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved25() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved26() = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCaption(int handle, const char* text) = 0;    // 27
  virtual HRESULT STDMETHODCALLTYPE CreateFormat(int ctx, IFormatDescription* d, int* outId) = 0;  // 28
  virtual HRESULT STDMETHODCALLTYPE GetFormat(int ctx, int format, IFormatDescription** out) = 0;  // 29
  // 30 record word 1 = wire colour (COLORREF)
  virtual HRESULT STDMETHODCALLTYPE GetFormatAppearance(int ctx, int format, const int** outRecord,
                                                        int* outWidth) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetInputPinPosition(int handle, int pin, PinPosition* out) = 0;   // 31
  virtual HRESULT STDMETHODCALLTYPE GetOutputPinPosition(int handle, int pin, PinPosition* out) = 0;  // 32
  // 33/34 element = diagram number of the container (GetDiagramId)
  virtual HRESULT STDMETHODCALLTYPE GetInputPinFormat(int ctx, int element, int pin, int* outFormat) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetOutputPinFormat(int ctx, int element, int pin, int* outFormat) = 0;
  virtual HRESULT STDMETHODCALLTYPE ListFormats(int ctx, IFormatList** out) = 0;     // 35
  // 36 (binding choice) new structure format usable by following AddOutputPin calls
  virtual HRESULT STDMETHODCALLTYPE DefineStructFormat(int handle, const char* name, int flags,
                                                       int dims, SAFEARRAY* memberIds,
                                                       int* outId) = 0;
};

class GenerationTransaction : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE Commit(int handle, int diagramId, int* containerId) = 0;  // 3
  virtual HRESULT STDMETHODCALLTYPE Begin(int diagramId, int containerElementId,
                                          int* outHandle) = 0;                      // 4
};

class GenerationCancel : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE Reserved3() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved4() = 0;
  virtual HRESULT STDMETHODCALLTYPE Cancel(int handle) = 0;                          // 5
};

class PinPlacement : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE Reserved3() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;                                     // 4
  virtual HRESULT STDMETHODCALLTYPE NextPinTop() = 0;                                // 5 side 3
  virtual HRESULT STDMETHODCALLTYPE NextPinBottom() = 0;                             // 6 side 1
  virtual HRESULT STDMETHODCALLTYPE NextPinLeft() = 0;                               // 7 side 2
  virtual HRESULT STDMETHODCALLTYPE NextPinRight() = 0;                              // 8 side 0
  virtual HRESULT STDMETHODCALLTYPE GapTop() = 0;                                    // 9
  virtual HRESULT STDMETHODCALLTYPE GapBottom() = 0;                                 // 10
  virtual HRESULT STDMETHODCALLTYPE GapLeft() = 0;                                   // 11
  virtual HRESULT STDMETHODCALLTYPE GapRight() = 0;                                  // 12
  virtual HRESULT STDMETHODCALLTYPE SetTopCount(int n) = 0;                          // 13
  virtual HRESULT STDMETHODCALLTYPE SetBottomCount(int n) = 0;                       // 14
  virtual HRESULT STDMETHODCALLTYPE SetLeftCount(int n) = 0;                         // 15
  virtual HRESULT STDMETHODCALLTYPE SetRightCount(int n) = 0;                        // 16
};

class PinDefinition : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE Reserved3() = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPosition(const PinPosition* position) = 0;    // 4
};

class IFormatDescription : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE GetFlags(int* out) = 0;                          // 3
  virtual HRESULT STDMETHODCALLTYPE GetDimensions(int* out) = 0;                     // 4
  virtual HRESULT STDMETHODCALLTYPE GetName(char** out) = 0;                         // 5 names list
  virtual HRESULT STDMETHODCALLTYPE GetMemberCount(int* out) = 0;                    // 6
  virtual HRESULT STDMETHODCALLTYPE GetMembers(int** out) = 0;                       // 7
  virtual HRESULT STDMETHODCALLTYPE Define(int zero, const char* name, int flags, int dims,
                                           int count, const int* members) = 0;      // 8
  virtual HRESULT STDMETHODCALLTYPE GetId(int* out) = 0;                             // 9
};

class IFormatList : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE GetCount(int* out) = 0;                          // 3
  virtual HRESULT STDMETHODCALLTYPE Reserved4() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved5() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetItem(int index, IFormatDescription** out) = 0;  // 6 from 1
};

// =======================================================================================
// Type-information services (COM; "handles" are the service's own int32 handles).
// Callers test SUCCEEDED, not == S_OK.
// =======================================================================================
class OcxTypeInfoService : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE LoadByClsid(CLSID clsid) = 0;                    // 3 by value; < 0 not installed
  virtual HRESULT STDMETHODCALLTYPE Reserved4() = 0;
  virtual HRESULT STDMETHODCALLTYPE CollectTypeInfo() = 0;                           // 5
  virtual HRESULT STDMETHODCALLTYPE Reserved6() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFunctionCount(int handle, USHORT* count) = 0; // 7 members
  virtual HRESULT STDMETHODCALLTYPE Reserved8() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetVariableCount(int handle, USHORT* count) = 0; // 9 properties
  virtual HRESULT STDMETHODCALLTYPE Reserved10() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved11() = 0;
  virtual HRESULT STDMETHODCALLTYPE DescribeFunction(int handle, int index, OcxMemberDesc* out) = 0;    // 12
  virtual HRESULT STDMETHODCALLTYPE Reserved13() = 0;
  virtual HRESULT STDMETHODCALLTYPE DescribeVariable(int handle, int index, OcxPropertyDesc* out) = 0;  // 14
  virtual HRESULT STDMETHODCALLTYPE Reserved15() = 0;
  virtual int STDMETHODCALLTYPE GetDefaultInterface() = 0;                           // 16 handle, 0 none
  virtual int STDMETHODCALLTYPE GetEventInterface() = 0;                             // 17 handle, 0 none
};

class ComTypeInfoService : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE LoadByClsid(CLSID clsid) = 0;                    // 3 by value
  virtual HRESULT STDMETHODCALLTYPE Reserved4() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved5() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved6() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFunctionCount(int handle, USHORT* count) = 0; // 7
  virtual HRESULT STDMETHODCALLTYPE Reserved8() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved9() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved10() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved11() = 0;
  virtual HRESULT STDMETHODCALLTYPE DescribeFunction(int handle, int index, OcxMemberDesc* out) = 0;  // 12
  virtual HRESULT STDMETHODCALLTYPE Reserved13() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved14() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved15() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved16() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved17() = 0;
  virtual const OcxInterfaceList* STDMETHODCALLTYPE ListInterfaces() = 0;            // 18 service-owned or null
  virtual int STDMETHODCALLTYPE GetTypeInfoAt(int recordHandle) = 0;                 // 19 handle, 0 none
};

// =======================================================================================
// ITolqDll: what the engine calls on each element's library object (one per element).
// =======================================================================================
class ITolqDll : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE CreateElement(int type) = 0;                     // 3 0, 1 no element, E_FAIL
  virtual HRESULT STDMETHODCALLTYPE LoadElement(void* buf, int len) = 0;             // 4 always 0
  virtual HRESULT STDMETHODCALLTYPE SaveElement(void** buf, int* len) = 0;           // 5 CoTaskMemAlloc'd
  // 6 1 unknown input, E_FAIL context not popped
  virtual HRESULT STDMETHODCALLTYPE DeliverMessage(SCPU* ctx, int elementId, int input, void* data,
                                                   int size) = 0;
};

__CRT_UUID_DECL(SystemService, 0xCF74C19F, 0x550D, 0x4574, 0x89, 0x9F, 0xDD, 0xB4, 0x5B, 0x33, 0x5D, 0x1F)
__CRT_UUID_DECL(MessageEngine, 0x3A8EEE08, 0x093E, 0x4CD7, 0x8D, 0xBD, 0x83, 0x69, 0x19, 0x4E, 0x09, 0xBE)
__CRT_UUID_DECL(WindowRegistry, 0x21EA317E, 0x0B19, 0x4A1D, 0x8F, 0x73, 0xD3, 0x9E, 0x7E, 0x20, 0xB6, 0x15)
__CRT_UUID_DECL(TypeLibraryMaker, 0x0B625FB3, 0xB322, 0x4A10, 0xB5, 0x9C, 0xE9, 0x58, 0x02, 0x0B, 0xA4, 0x1E)
__CRT_UUID_DECL(GenerationService, 0x4ED08807, 0xD431, 0x4F7A, 0xAB, 0x80, 0x68, 0x49, 0xD5, 0x75, 0xA5, 0x47)
__CRT_UUID_DECL(GenerationTransaction, 0x55B6B2B3, 0xD947, 0x4A83, 0xBA, 0x25, 0x07, 0xAF, 0xD7, 0x66, 0x6B, 0xEC)
__CRT_UUID_DECL(GenerationCancel, 0x7BDDE828, 0xD6F8, 0x4121, 0xB6, 0xAC, 0x53, 0x39, 0x04, 0x0A, 0x52, 0xBD)
__CRT_UUID_DECL(PinPlacement, 0xCF3EE2ED, 0x3C4D, 0x47A5, 0x82, 0xE3, 0x17, 0x37, 0x36, 0xE7, 0xFA, 0xDD)
__CRT_UUID_DECL(PinDefinition, 0x5AC2C072, 0xFAA9, 0x417A, 0x9E, 0x4D, 0x4D, 0xCF, 0x87, 0xCB, 0x33, 0xB8)
__CRT_UUID_DECL(IFormatDescription, 0x337A14A4, 0xCD80, 0x4852, 0x95, 0xB0, 0xC8, 0x83, 0xF7, 0x83, 0x89, 0xA0)
__CRT_UUID_DECL(IFormatList, 0xA865873F, 0x7426, 0x4047, 0xA4, 0x27, 0xC9, 0x8C, 0xE8, 0xC0, 0x04, 0x24)
__CRT_UUID_DECL(OcxTypeInfoService, 0x596F49E0, 0x2B87, 0x11D1, 0x9E, 0x16, 0x00, 0x60, 0x97, 0x7A, 0x5B, 0xED)
__CRT_UUID_DECL(ComTypeInfoService, 0x596F49E2, 0x2B87, 0x11D1, 0x9E, 0x16, 0x00, 0x60, 0x97, 0x7A, 0x5B, 0xED)
__CRT_UUID_DECL(ITolqDll, 0x3463C118, 0x0DE3, 0x4D98, 0x98, 0x4E, 0xBF, 0x97, 0xFF, 0x5A, 0x12, 0xE8)

// =======================================================================================
// Layout checks of every record above
// =======================================================================================
#define TOLQ_AT(T, field, off) static_assert(offsetof(T, field) == (off), #T "::" #field)

static_assert(sizeof(void*) == 4, "the binary contract is 32-bit");
static_assert(sizeof(BSTMESSAGE) == 16);
TOLQ_AT(BSTMESSAGE, Message, 0); TOLQ_AT(BSTMESSAGE, pSender, 4);
TOLQ_AT(BSTMESSAGE, intParam, 8); TOLQ_AT(BSTMESSAGE, vpParam, 12);

static_assert(sizeof(DeferredOutput) == 16);
TOLQ_AT(DeferredOutput, element, 0); TOLQ_AT(DeferredOutput, output, 4);
TOLQ_AT(DeferredOutput, data, 8); TOLQ_AT(DeferredOutput, size, 12);

static_assert(sizeof(ScpuLevelRecord) == 16);
TOLQ_AT(ScpuLevelRecord, diagramNumber, 0); TOLQ_AT(ScpuLevelRecord, identity, 4);
TOLQ_AT(ScpuLevelRecord, node, 8); TOLQ_AT(ScpuLevelRecord, elementId, 12);
static_assert(sizeof(SCPU) == 40);
TOLQ_AT(SCPU, magic, 0); TOLQ_AT(SCPU, instance, 4); TOLQ_AT(SCPU, level, 8);
TOLQ_AT(SCPU, elementId, 12); TOLQ_AT(SCPU, input, 16); TOLQ_AT(SCPU, depth, 20);
TOLQ_AT(SCPU, reserved, 24); TOLQ_AT(SCPU, first, 32); TOLQ_AT(SCPU, last, 36);

static_assert(sizeof(ViewTransform) == 136);
TOLQ_AT(ViewTransform, type, 0); TOLQ_AT(ViewTransform, reserved, 4); TOLQ_AT(ViewTransform, m, 8);
static_assert(offsetof(ViewTransform, m[0][3]) == 8 + 8 * 3 && offsetof(ViewTransform, m[1][3]) == 8 + 8 * 7);

static_assert(sizeof(PinRecord) == 40);
TOLQ_AT(PinRecord, index, 0); TOLQ_AT(PinRecord, flag, 4); TOLQ_AT(PinRecord, present, 8);
TOLQ_AT(PinRecord, side, 12); TOLQ_AT(PinRecord, x, 16); TOLQ_AT(PinRecord, y, 24);
TOLQ_AT(PinRecord, format, 32); TOLQ_AT(PinRecord, reserved, 36);

static_assert(sizeof(PinTable) == 12);
TOLQ_AT(PinTable, capacity, 0); TOLQ_AT(PinTable, count, 4); TOLQ_AT(PinTable, pins, 8);

static_assert(sizeof(NameRecord) == 16);
TOLQ_AT(NameRecord, name, 0); TOLQ_AT(NameRecord, tableANames, 4);
TOLQ_AT(NameRecord, tableBNames, 8); TOLQ_AT(NameRecord, functionNames, 12);

static_assert(sizeof(VendorRecord) == 14 * 4);
TOLQ_AT(VendorRecord, texts[VENDOR_REMARKS], 52);

static_assert(sizeof(TypeDescriptor) == 44);
TOLQ_AT(TypeDescriptor, flags, 0); TOLQ_AT(TypeDescriptor, pinStyle, 4);
TOLQ_AT(TypeDescriptor, tableA.capacity, 8); TOLQ_AT(TypeDescriptor, tableA.count, 12);
TOLQ_AT(TypeDescriptor, tableA.pins, 16); TOLQ_AT(TypeDescriptor, tableB.capacity, 20);
TOLQ_AT(TypeDescriptor, tableB.count, 24); TOLQ_AT(TypeDescriptor, tableB.pins, 28);
TOLQ_AT(TypeDescriptor, names, 32); TOLQ_AT(TypeDescriptor, vendor, 36);
TOLQ_AT(TypeDescriptor, comments, 40);

static_assert(sizeof(SymbolRecord) == 28);
TOLQ_AT(SymbolRecord, bitmap, 0); TOLQ_AT(SymbolRecord, width, 4); TOLQ_AT(SymbolRecord, height, 8);
TOLQ_AT(SymbolRecord, reserved, 12); TOLQ_AT(SymbolRecord, infoText, 16);
TOLQ_AT(SymbolRecord, imageSize, 20); TOLQ_AT(SymbolRecord, image, 24);

static_assert(sizeof(ComponentNode) == 64);
TOLQ_AT(ComponentNode, elementId, 0); TOLQ_AT(ComponentNode, identity, 4);
TOLQ_AT(ComponentNode, kind, 8); TOLQ_AT(ComponentNode, engineReserved, 12);
TOLQ_AT(ComponentNode, x, 16); TOLQ_AT(ComponentNode, y, 20);
TOLQ_AT(ComponentNode, rect.left, 24); TOLQ_AT(ComponentNode, rect.top, 28);
TOLQ_AT(ComponentNode, rect.right, 32); TOLQ_AT(ComponentNode, rect.bottom, 36);
TOLQ_AT(ComponentNode, rotation, 40); TOLQ_AT(ComponentNode, symbol, 44);
TOLQ_AT(ComponentNode, descriptor, 48); TOLQ_AT(ComponentNode, outputListCount, 52);
TOLQ_AT(ComponentNode, outputLists, 56); TOLQ_AT(ComponentNode, next, 60);

static_assert(sizeof(ConnectionNode) == 36);
TOLQ_AT(ConnectionNode, pointCount, 0); TOLQ_AT(ConnectionNode, points, 4);
TOLQ_AT(ConnectionNode, source, 8); TOLQ_AT(ConnectionNode, target, 12);
TOLQ_AT(ConnectionNode, format, 16); TOLQ_AT(ConnectionNode, targetPin, 20);
TOLQ_AT(ConnectionNode, sourcePin, 24); TOLQ_AT(ConnectionNode, next, 28);
TOLQ_AT(ConnectionNode, junctionBits, 32);

static_assert(sizeof(LOGFONTA) == 60);
static_assert(sizeof(CommentRecord) == 88);
TOLQ_AT(CommentRecord, x, 0); TOLQ_AT(CommentRecord, y, 4); TOLQ_AT(CommentRecord, text, 8);
TOLQ_AT(CommentRecord, next, 12); TOLQ_AT(CommentRecord, font, 16);
TOLQ_AT(CommentRecord, flags, 76); TOLQ_AT(CommentRecord, width, 80);
TOLQ_AT(CommentRecord, height, 84);

static_assert(sizeof(InfoRecord) == 8);
TOLQ_AT(InfoRecord, firstNode, 0); TOLQ_AT(InfoRecord, root, 4);
static_assert(sizeof(ComponentRecord) == 8);
TOLQ_AT(ComponentRecord, firstNode, 0); TOLQ_AT(ComponentRecord, boundary, 4);

static_assert(sizeof(LogEntry) == 28);
TOLQ_AT(LogEntry, kind, 0); TOLQ_AT(LogEntry, a, 4); TOLQ_AT(LogEntry, b, 8);
TOLQ_AT(LogEntry, c, 12); TOLQ_AT(LogEntry, text1, 16); TOLQ_AT(LogEntry, text2, 20);
TOLQ_AT(LogEntry, sequence, 24);
static_assert(sizeof(LogRecord) == 16);
TOLQ_AT(LogRecord, count, 8); TOLQ_AT(LogRecord, entries, 12);

static_assert(sizeof(FormatDescA) == 20);
TOLQ_AT(FormatDescA, names, 0); TOLQ_AT(FormatDescA, flags, 4); TOLQ_AT(FormatDescA, dims, 8);
TOLQ_AT(FormatDescA, memberCount, 12); TOLQ_AT(FormatDescA, members, 16);
static_assert(sizeof(FormatDescB) == 80);
TOLQ_AT(FormatDescB, name, 0); TOLQ_AT(FormatDescB, flags, 64); TOLQ_AT(FormatDescB, dims, 68);
TOLQ_AT(FormatDescB, memberCount, 72); TOLQ_AT(FormatDescB, members, 76);
static_assert(sizeof(FormatListEntry8) == 8);
TOLQ_AT(FormatListEntry8, id, 0); TOLQ_AT(FormatListEntry8, name, 4);
static_assert(sizeof(FormatStyle) == sizeof(LOGBRUSH) && sizeof(FormatStyle) == 12);
TOLQ_AT(FormatStyle, style, 0); TOLQ_AT(FormatStyle, color, 4); TOLQ_AT(FormatStyle, hatch, 8);

static_assert(sizeof(CopyBufferEntry) == 8);
TOLQ_AT(CopyBufferEntry, kind, 0); TOLQ_AT(CopyBufferEntry, index, 4);
static_assert(sizeof(PinPosition) == 16);
TOLQ_AT(PinPosition, x, 0); TOLQ_AT(PinPosition, y, 8);
static_assert(sizeof(ViewCommand) == 16);
TOLQ_AT(ViewCommand, message, 0); TOLQ_AT(ViewCommand, view, 4);
TOLQ_AT(ViewCommand, param, 8); TOLQ_AT(ViewCommand, data, 12);
static_assert(sizeof(ElementRecord) == 16);
TOLQ_AT(ElementRecord, elementId, 0); TOLQ_AT(ElementRecord, identity, 4);
TOLQ_AT(ElementRecord, kind, 8); TOLQ_AT(ElementRecord, linkFlag, 12);

static_assert(sizeof(Gui41Record) == 28);
TOLQ_AT(Gui41Record, state, 0); TOLQ_AT(Gui41Record, target, 4);
TOLQ_AT(Gui41Record, sourceInstanceId, 8); TOLQ_AT(Gui41Record, leftObject, 12);
TOLQ_AT(Gui41Record, paths, 16); TOLQ_AT(Gui41Record, pathLengths, 20);
TOLQ_AT(Gui41Record, count, 24);

static_assert(sizeof(WatchAddRecord) == 20);
TOLQ_AT(WatchAddRecord, instanceId, 0); TOLQ_AT(WatchAddRecord, key, 4);
TOLQ_AT(WatchAddRecord, halt, 8); TOLQ_AT(WatchAddRecord, name, 12); TOLQ_AT(WatchAddRecord, index, 16);
static_assert(sizeof(WatchValueRecord) == 20);
TOLQ_AT(WatchValueRecord, index, 0); TOLQ_AT(WatchValueRecord, value, 4);
TOLQ_AT(WatchValueRecord, format, 8); TOLQ_AT(WatchValueRecord, newName, 12);
TOLQ_AT(WatchValueRecord, halt, 16);
static_assert(sizeof(WatchStopMark) == 8);
TOLQ_AT(WatchStopMark, index, 0); TOLQ_AT(WatchStopMark, halt, 4);
static_assert(sizeof(WatchBlock) == 8 && sizeof(WatchBlockRequest) == 8);
TOLQ_AT(WatchBlock, size, 0); TOLQ_AT(WatchBlock, block, 4);
TOLQ_AT(WatchBlockRequest, index, 0); TOLQ_AT(WatchBlockRequest, block, 4);

static_assert(sizeof(PickListEntry) == 8 && sizeof(PickList) == 8);
TOLQ_AT(PickListEntry, idWord, 0); TOLQ_AT(PickListEntry, code, 4);
TOLQ_AT(PickList, count, 0); TOLQ_AT(PickList, entries, 4);

static_assert(sizeof(PinAssignment) == 532);
TOLQ_AT(PinAssignment, pin, 0); TOLQ_AT(PinAssignment, name, 4); TOLQ_AT(PinAssignment, direction, 260);
TOLQ_AT(PinAssignment, role, 264); TOLQ_AT(PinAssignment, partner, 268);
TOLQ_AT(PinAssignment, reserved, 272); TOLQ_AT(PinAssignment, text, 276);
static_assert(sizeof(ActiveXGenModelLayout) == 1104);
TOLQ_AT(ActiveXGenModelLayout, views, 4); TOLQ_AT(ActiveXGenModelLayout, viewCount, 20);
TOLQ_AT(ActiveXGenModelLayout, table, 24); TOLQ_AT(ActiveXGenModelLayout, cursor, 28);
TOLQ_AT(ActiveXGenModelLayout, count, 32); TOLQ_AT(ActiveXGenModelLayout, documentRecord, 40);
TOLQ_AT(ActiveXGenModelLayout, zero, 512); TOLQ_AT(ActiveXGenModelLayout, className, 516);
TOLQ_AT(ActiveXGenModelLayout, typeLibName, 772); TOLQ_AT(ActiveXGenModelLayout, reserved, 1028);
TOLQ_AT(ActiveXGenModelLayout, errorList, 1068); TOLQ_AT(ActiveXGenModelLayout, newSettingsFlag, 1088);
TOLQ_AT(ActiveXGenModelLayout, version, 1092);

static_assert(sizeof(OcxParamDesc) == 518);
TOLQ_AT(OcxParamDesc, vt, 0); TOLQ_AT(OcxParamDesc, modifier, 2); TOLQ_AT(OcxParamDesc, flags, 4);
TOLQ_AT(OcxParamDesc, name, 6); TOLQ_AT(OcxParamDesc, typeName, 262);
static_assert(sizeof(OcxMemberDesc) == 788);
TOLQ_AT(OcxMemberDesc, vt, 0); TOLQ_AT(OcxMemberDesc, modifier, 2); TOLQ_AT(OcxMemberDesc, typeName, 4);
TOLQ_AT(OcxMemberDesc, name, 260); TOLQ_AT(OcxMemberDesc, doc, 516);
TOLQ_AT(OcxMemberDesc, memberId, 772); TOLQ_AT(OcxMemberDesc, paramCount, 776);
TOLQ_AT(OcxMemberDesc, invokeKind, 780); TOLQ_AT(OcxMemberDesc, params, 784);
static_assert(sizeof(OcxPropertyDesc) == 776);
TOLQ_AT(OcxPropertyDesc, vt, 0); TOLQ_AT(OcxPropertyDesc, modifier, 2);
TOLQ_AT(OcxPropertyDesc, typeName, 4); TOLQ_AT(OcxPropertyDesc, name, 260);
TOLQ_AT(OcxPropertyDesc, doc, 516); TOLQ_AT(OcxPropertyDesc, memberId, 772);
static_assert(sizeof(OcxInterfaceRecord) == 152);
TOLQ_AT(OcxInterfaceRecord, handle, 0); TOLQ_AT(OcxInterfaceRecord, iid, 4);
TOLQ_AT(OcxInterfaceRecord, name, 20); TOLQ_AT(OcxInterfaceRecord, flags, 148);
static_assert(sizeof(OcxInterfaceList) == 8);

#undef TOLQ_AT
