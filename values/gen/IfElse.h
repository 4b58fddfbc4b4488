// The branch: a value arriving on input 4 leaves on output 2 ("TRUE") when the condition
// last received on input 3 is not 0, else on output 3 ("FALSE"). Its sheet chooses the
// format of the value; confirming it regenerates the container.
#pragma once
#include "GenRes.h"
#include "Generator.h"

namespace tolq::gen {

class CGeneratorIfElse final : public CGenerator {
 public:
  static constexpr int kMenu = IDM_GEN_IF_ELSE;
  static constexpr int kFaceWidth = 16;
  static constexpr int kFaceHeight = 17;

  CGeneratorIfElse();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;

  void SetCondition(void* data);
  void OnValue(void* data);

  // The format of the value (as chosen; the imported id after a generation), -1 before.
  int ValueFormat() const { return valueFormat_; }
  void SetValueFormat(int format) { valueFormat_ = format; }
  int Condition() const { return condition_; }
  // Rebuilds the container: 1, or 0 without a container.
  int Generate();
  void ShowProperties();

  void OnPageInit(HWND page, int dialog) override;
  void OnPageCommand(HWND page, int dialog, int control, int code) override;
  void OnPageApply(HWND page, int dialog) override;
  void OnNewFormat(HWND page, int dialog, int format) override;

 private:
  void DrawFace();

  char version_[16] = {};
  int32_t valueFormat_ = -1;
  int32_t condition_ = 0;
};

}  // namespace tolq::gen
