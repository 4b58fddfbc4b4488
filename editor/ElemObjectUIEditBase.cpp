/*
 * Keeps an element's editor settings in records that go ahead of the framework's own state, and
 * works out where a pin lies in the view. Saving and loading have to follow the same order: raster
 * record, watch record, empty closing record, then the base class's data. A pin query comes in as
 * a standard message, is resolved through the virtual GetPinPoint, and goes out again as a GUI
 * message.
 */
#include "ElemObjectUIEditBase.h"

#include <algorithm>
#include <cstring>

#include "engine/include/TolqMessages.h"
#include "framework/ViewTransform.h"

using namespace tolq::editor;

HRESULT CElemObjectUIEditBase::SaveEditorState() {
  const RasterRecord raster = rasters_.ToRecord();
  WriteData(&raster, sizeof raster);
  const std::vector<BYTE> watches = watches_.ToRecord();
  WriteData(watches.data(), static_cast<int>(watches.size()));
  WriteData(&raster, 0);   // the closing empty record
  return CElemObjectUI::PackData();
}

HRESULT CElemObjectUIEditBase::LoadEditorState() {
  const void* record = nullptr;
  int length = 0;
  // Fetched with false to judge the version, then again with true once it is known to be an editor
  // record. With version 0 neither branch runs, and UnpackData reads the data as the framework's
  // own.
  GetDataPtr(&record, &length, false);
  const int version = EditorRecordVersion(record, length);
  if (version != 0) {
    GetDataPtr(&record, &length, true);
    RasterRecord raster{};
    tolq::RecordReader reader(record, length);
    if (reader.Read(&raster))
      rasters_.FromRecord(raster);
  }
  // Only version 2 has a watch record and a closing record after the raster record; the closing
  // one is fetched just to get past it.
  if (version == 2) {
    GetDataPtr(&record, &length, true);
    watches_.FromRecord(record, length);
    GetDataPtr(&record, &length, true);
  }
  const HRESULT result = CElemObjectUI::UnpackData();
  GuardViewScale();
  return result;
}

void CElemObjectUIEditBase::OnStandardMessage(BSTMESSAGE* msg) {
  if (msg->Message == STDMSG_PINPOINT) {
    AnswerPinPoint(static_cast<const PinPointQuery*>(msg->vpParam));
    return;
  }
  CElemObjectUIEditRun::OnStandardMessage(msg);
}

void CElemObjectUIEditBase::AnswerPinPoint(const PinPointQuery* query) {
  if (!query || !query->node || !Instance())
    return;
  ComponentRecord* record = Instance()->GetComponent(query->node->identity);
  POINT point{};
  PinSide side = PinSide::Right;
  GetPinPoint(record, query->node, query->pinIndex, query->direction, &point, &side);
  // The answer points at a local, so it is valid only while MessageFromElObj runs.
  GUIMESSAGE answer{GUIMSG_PINPOINT, nullptr, static_cast<int>(side), &point};
  MessageFromElObj(kEditorOutputUp, &answer, sizeof answer);
}

void CElemObjectUIEditBase::GetPinPoint(ComponentRecord*, ComponentNode* node, int pinIndex,
                                        int direction, POINT* point, PinSide* side) {
  if (!node || node->elementId != Diagram().elementId || node->identity != Diagram().identity) {
    *point = POINT{0, 0};
    *side = PinSide::Right;
    return;
  }
  const PinTable* table = nullptr;
  if (node->descriptor)
    table = direction == -1 ? &node->descriptor->tableA : direction == 1 ? &node->descriptor->tableB : nullptr;
  // Leaves point and side untouched, so the caller must preset them, as AnswerPinPoint does with
  // (0, 0) and Right.
  if (!table || !table->pins || pinIndex < 0 || pinIndex >= table->count)
    return;
  const PinRecord& pin = table->pins[pinIndex];
  const ViewPlacement* placement = GetPlacement(0);
  const RECT own = placement->rect;
  const int w = own.right - own.left;
  const int h = own.bottom - own.top;
  // Keeps a pin at the far edge inside the rectangle: width 40 and pin.x 1.0 give 39, not 40.
  const int a = std::min(static_cast<int>(w * pin.x), w - 1);
  const int b = std::min(static_cast<int>(h * pin.y), h - 1);
  const int rotation = node->rotation & 3;
  *side = RotatePinSide(static_cast<PinSide>(pin.side & 3), rotation);

  POINT corners[2] = {{own.left, own.top}, {own.right, own.bottom}};
  const ViewTransform* transform = GetLevel() <= 1 ? placement->current : placement->object;
  if (transform)
    tolq::TransformPoints(transform, 2, corners, corners);
  RECT r{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  // The transform may swap the corners, and the cases below rely on left <= right and top <=
  // bottom.
  tolq::NormalizeRect(&r);
  // Each step is a clockwise quarter turn. With a = 39, b = 10 and a turned rectangle (0, 0, 20,
  // 40), case 1 gives (10, 39): a pin on the right edge moves to the bottom.
  switch (rotation) {
    case 0: *point = POINT{r.left + a, r.top + b}; break;
    case 1: *point = POINT{r.right - b, r.top + a}; break;
    case 2: *point = POINT{r.right - a, r.bottom - b}; break;
    default: *point = POINT{r.left + b, r.bottom - a}; break;
  }
}
