// CGenInt: the client of the engine's generation service.
//
// Generators hold one as a second base to rebuild their container component (pins,
// internal elements, wiring, face bitmap) inside a generation transaction; memory blocks,
// the format dialog and the internal elements use it to look formats up.
//
// Every operation creates its service object (and companion) for this one call, makes its
// calls, releases them and returns 1; any failure (creation, missing interface, failing
// result) ends the operation with 0. Nothing escapes to the caller. Out-parameters written
// before a failure keep their values.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Formats.h"
#include "base/Handles.h"
#include "engine/include/TolqEngine.h"

namespace tvn_ssl {

// The failure raised inside CGenInt's operations: the HRESULT and an empty text.
struct XError {
  HRESULT code;
  char text[256];
};
static_assert(sizeof(XError) == 260);

}  // namespace tvn_ssl

// One entry of CGenInt::ListFormats: a format id with one of its names (at most 63
// characters; longer names are cut).
struct FormatListEntry {
  int32_t id;
  char name[64];
};
static_assert(sizeof(FormatListEntry) == 68);
static_assert(offsetof(FormatListEntry, id) == 0 && offsetof(FormatListEntry, name) == 4);

class CGenInt {
 public:
  CGenInt();
  virtual ~CGenInt();
  CGenInt(const CGenInt&) = delete;
  CGenInt& operator=(const CGenInt&) = delete;

  void SetDiagramId(int diagramId) { diagramId_ = diagramId; }
  int GetDiagramId() const { return diagramId_; }
  int GetGenerationHandle() const { return handle_; }

  // Transactions. The handle stays set after a commit; a successful cancel clears it.
  int BeginGeneration(int diagramId, int containerId);
  int CommitGeneration(int containerId);
  int CancelGeneration();

  // Internal elements and wiring (element 0 is the container's own boundary).
  int LoadElement(const char* elementFile, int* elementId, int* secondId);
  int Connect(int fromElement, int fromPin, int toElement, int toPin);
  int SetElementData(int context, int elementId, const void* record);
  int PresetElementInput(int context, int containerId, int elementId, int input,
                         const void* value);

  // Boundary pins on the sides PINSIDE_RIGHT (0), BOTTOM (1), LEFT (2) and TOP (3).
  // SetPinLayout must come before a pin or gap on side 0 to 3 (the
  // placement object it creates is kept until destruction); other sides place nothing.
  int SetPinLayout(int leftCount, int topCount, int rightCount, int bottomCount);
  int AddInputPin(int format, int side, int* pin, const char* name);
  int AddOutputPin(int format, int side, int* pin, const char* name);
  int AddInputPinDefined(int format, PinPosition position, int* pin, const char* name);
  int AddOutputPinDefined(int format, PinPosition position, int* pin, const char* name);
  int AddPinGap(int side);
  int DeleteInputPin(int pin);
  int DeleteOutputPin(int pin);
  int CountInputPins(int* count);   // count is 0 unless the service answers
  int CountOutputPins(int* count);
  int GetInputPinPosition(int pin, PinPosition* position);
  int GetOutputPinPosition(int pin, PinPosition* position);
  int GetInputPinFormat(int diagramId, int elementId, int pin, int* format);
  int GetOutputPinFormat(int diagramId, int elementId, int pin, int* format);

  // Face of the container.
  int SetFaceBitmap(HBITMAP bitmap);  // the service copies it; the caller deletes its own
  int SetCaption(const char* text);

  // Format catalogue. After GetFormat the record's name and members point into this
  // object, valid until its next GetFormat; the entries of ListFormats until its next
  // ListFormats.
  int GetFormat(int context, int format, FormatDescriptionRecord* record);
  int CreateFormat(int context, const FormatDescriptionRecord* record, int* newId);
  int ListFormats(int context, int* count, FormatListEntry** entries);
  int ImportFormat(int sourceContext, int format, int targetContext, int* newId);
  int GetFormatAppearance(int context, int format, const int** record, int* width);

 private:
  void AddPin(bool input, int format, IUnknown* placement, int* pin, const char* name);
  PinPlacement& Placement();

  std::vector<int32_t> memberIds_;
  tolq::ComPtr<PinPlacement> placement_;
  std::string name_;
  int handle_ = 0;
  int diagramId_ = 0;
  std::vector<FormatListEntry> formatList_;
};
