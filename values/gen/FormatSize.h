// The format size: every value on "eingehender Wert" is answered with the number of bytes it
// takes as a contiguous memory block, an Integer on the container's output.
#pragma once
#include <cstdint>

#include "GenRes.h"
#include "Generator.h"

namespace tolq::gen {

class CGeneratorFormatSize final : public CGenerator {
 public:
  static constexpr int kMenu = IDM_GEN_FORMAT_SIZE;

  CGeneratorFormatSize();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;

  void OnValue(void* data);

  int Format() const { return format_; }
  void SetFormat(int format) { format_ = format; }
  int Generate();
  void ShowProperties();

  void OnPageInit(HWND page, int dialog) override;
  void OnPageCommand(HWND page, int dialog, int control, int code) override;
  void OnPageApply(HWND page, int dialog) override;
  void OnNewFormat(HWND page, int dialog, int format) override;

 private:
  char version_[16] = {};
  int32_t format_ = -1;
  int32_t size_ = 0;  // the answer while it is sent
};

}  // namespace tolq::gen
