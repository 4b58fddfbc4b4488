// The editor base element: the run view plus raster settings, watch points and the
// editor record in front of the framework's state sections.
#pragma once
#include "EditSides.h"
#include "EditorState.h"
#include "ElemObjectUIEditRun.h"

namespace tolq::editor {

// vpParam of the pin-point query (standard message 17).
struct PinPointQuery {
  ComponentNode* node;
  int direction;   // -1 input table, 1 output table
  int pinIndex;
};
static_assert(sizeof(PinPointQuery) == 12);

}  // namespace tolq::editor

class CElemObjectUIEditBase : public CElemObjectUIEditRun {
 public:
  CElemObjectUIEditBase() = default;
  ~CElemObjectUIEditBase() override = default;

  HRESULT UnpackData() override { return LoadEditorState(); }
  HRESULT PackData() override { return SaveEditorState(); }
  void OnStandardMessage(BSTMESSAGE* msg) override;

  // Slot added by the base: the device point and turned side of a pin of `node`.
  virtual void GetPinPoint(ComponentRecord* record, ComponentNode* node, int pinIndex, int direction,
                           POINT* point, tolq::editor::PinSide* side);

  HRESULT LoadEditorState();
  HRESULT SaveEditorState();

  const tolq::editor::RasterSettings& Rasters() const { return rasters_; }
  tolq::editor::RasterSettings& Rasters() { return rasters_; }
  const tolq::editor::WatchMap& Watches() const { return watches_; }
  tolq::editor::WatchMap& Watches() { return watches_; }

 private:
  void AnswerPinPoint(const tolq::editor::PinPointQuery* query);

  tolq::editor::RasterSettings rasters_;
  tolq::editor::WatchMap watches_;
};
