// The ID mapper inside an ActiveX container (type 3): between one pin of the container and
// the control handler it wraps what arrives into a call record with the identity of a
// control member (towards the handler), or lets through only the records meant for its pin
// (from the handler). Configured by standard message 12 (MapperSettings); its settings are
// saved. It has no window.
//
// Pins: inputs 0-2 as the framework, 3 data; outputs 0 and 1 as the framework, 2 data (pins
// 4 and 2 of its element file).
#pragma once
#include <windows.h>

#include "CallRecords.h"
#include "framework/ElemObjectUIWindow.h"

namespace tolq::axc {

class CIDMapper : public CElemObjectUIWindow {
 public:
  static constexpr int kDataOutput = 2;

  CIDMapper();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnStandardMessage(BSTMESSAGE* msg) override;
  void OnCreateWindow() override {}
  virtual void OnData(void* data);

  const MapperState& State() const { return state_; }

 private:
  void SendRecord(int32_t mode, const char* name, void* data);

  MapperState state_{};
};

}  // namespace tolq::axc
