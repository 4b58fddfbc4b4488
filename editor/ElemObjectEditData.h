// The raw-data element (type 2): keeps the state it was loaded from and writes it back
// unchanged in front of a fresh element section.
#pragma once
#include <vector>

#include "framework/ElemObject.h"

class CElemObjectEditData : public CElemObject {
 public:
  int LoadState(const void* buffer, int length) override;
  int SaveState(void** buffer, int* length) override;
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnStandardMessage(BSTMESSAGE* msg) override;

 private:
  // Offset of the element section marker in the copy, or the copy's length without the
  // element's level record (never negative).
  int KeptLength() const;
  void DeliverDrawModeToEditor(const int* instanceId);

  std::vector<BYTE> copy_;
  bool loaded_ = false;
  int kept_ = 0;
};
