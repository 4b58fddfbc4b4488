// The converters: CGeneratorConvert turns a value of one basic format (bool, Float,
// Integer, String) into another or into a pulse; CGeneratorConvToImpuls turns a message of
// any format into a pulse (also loaded alone as an internal element by other generators).
#pragma once
#include <cstdint>

#include "GenRes.h"
#include "Generator.h"

namespace tolq::gen {

// How a String becomes a bool.
enum StringToBoolMode : int32_t {
  kTrueWhenWordTrue = 0,  // the text equals "true", ignoring case
  kTrueWhenNotEmpty = 1,
};

class CGeneratorConvert final : public CGenerator {
 public:
  static constexpr int kMenu = IDM_GEN_CONVERT;
  static constexpr int kFaceSide = 11;
  // Texts made from numbers keep at most this many characters.
  static constexpr int kMaxNumberText = 19;

  CGeneratorConvert();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;

  void OnInput(void* data);

  int InputFormat() const { return inputFormat_; }
  int OutputFormat() const { return outputFormat_; }
  int32_t Mode() const { return record_.mode; }
  void SetFormats(int input, int output) {
    inputFormat_ = input;
    outputFormat_ = output;
  }
  void SetMode(int32_t mode) { record_.mode = mode; }
  int Generate();
  void ShowProperties();

  void OnPageInit(HWND page, int dialog) override;
  void OnPageCommand(HWND page, int dialog, int control, int code) override;
  void OnPageApply(HWND page, int dialog) override;

 private:
  struct VersionAndMode {
    char version[16];
    int32_t mode;
  };
  static_assert(sizeof(VersionAndMode) == 20);

  void ShowModeChoice(HWND page);
  void DrawFace();

  VersionAndMode record_{};
  int32_t inputFormat_ = FORMAT_NONE;
  int32_t outputFormat_ = FORMAT_NONE;
  // The results while they are sent.
  int32_t word_ = 0;
  double number_ = 0;
  StringValue text_{};
  char numberText_[kMaxNumberText + 1] = {};
};

class CGeneratorConvToImpuls final : public CGenerator {
 public:
  static constexpr int kMenu = IDM_GEN_CONV_TO_IMPULS;
  static constexpr int kFaceSide = 11;

  CGeneratorConvToImpuls();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;

  void OnInput(void* data);

  int InputFormat() const { return inputFormat_; }
  void SetInputFormat(int format) { inputFormat_ = format; }
  int Generate();
  void ShowProperties();

  void OnPageInit(HWND page, int dialog) override;
  void OnPageCommand(HWND page, int dialog, int control, int code) override;
  void OnPageApply(HWND page, int dialog) override;
  void OnNewFormat(HWND page, int dialog, int format) override;

 private:
  void DrawFace();

  int32_t inputFormat_ = -1;
  char version_[16] = {};
};

// The converter's face: the lower right triangle in the output's colour, the upper left in
// the input's, the plus sign on top.
void DrawConverterFace(FaceCanvas& face, COLORREF output, COLORREF input, COLORREF inputPen);

}  // namespace tolq::gen
