// The error-info component (type 6): takes the error records of the display components on
// input 4, sends the reporting component's name on output 2 and the code's German text with
// the record's text on output 3, and shows both in a message box while boxes are on (input 3).
//
// Stored record: the 17-byte block {"Version 01.0000", show boxes}, taken only whole.
#pragma once
#include <windows.h>

#include <cstdint>

#include "DBError.h"
#include "framework/ElemObjectUI.h"

namespace tolq::db {

struct ErrorInfoBlock {
  char version[16];
  uint8_t showMessages;
};
static_assert(sizeof(ErrorInfoBlock) == 17);

class CDBErrorInfo : public CElemObjectUI {
 public:
  static constexpr int kOutputSource = 2;
  static constexpr int kOutputText = 3;

  CDBErrorInfo();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;

  // 1 switches the message boxes on, any other value off.
  virtual void SetShowMessages(int32_t value);
  virtual void ReportError(const DBErrorRecord& record);

  bool ShowsMessages() const { return block_.showMessages != 0; }

  // Inputs 3 and 4.
  void InShowMessages(void* data);
  void InError(void* data);

 private:
  ErrorInfoBlock block_;
};

}  // namespace tolq::db
