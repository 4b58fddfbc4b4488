// The distributors: the generated component hands its input "Eingang" straight to N outputs
// "%d. Ausgang" of one format, wired in the order 1 to N or, with the option "Ausgabe von
// Unten nach Oben", N down to 1; the message engine delivers in that order. The simple
// distributor has exactly one output.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>

#include "GenRes.h"
#include "Generator.h"

namespace tolq::gen {

// One entry of a saved property table (the pointer words carry no meaning in a state).
struct PropertyEntry {
  int32_t nameLength;
  uint32_t name;
  int32_t type;  // 11: a boolean
  int32_t valueLength;
  uint32_t value;
  int32_t flag;
  int32_t reserved[2];
  uint32_t handler;
};
static_assert(sizeof(PropertyEntry) == 36);

class CGeneratorDistributor : public CGenerator {
 public:
  static constexpr int kMenu = IDM_GEN_DISTRIBUTOR;
  static constexpr int kMaxOutputs = 9;
  static constexpr char kDirectionProperty[] = "DirectionBottomToTop";
  static constexpr char kVersion[] = "Version 01.0001";
  static constexpr char kOldVersion[] = "Version 01.0000";

  CGeneratorDistributor();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;

  void OnInput(void* data);

  int ValueFormat() const { return settings_.format; }
  int OutputCount() const { return settings_.count; }
  bool BottomToTop() const { return std::atoi(direction_.c_str()) != 0; }
  // The format and the output count (kept in 1 .. kMaxOutputs).
  void Set(int format, int count, bool bottomToTop);
  int Generate();
  void ShowProperties();

  void OnPageInit(HWND page, int dialog) override;
  void OnPageCommand(HWND page, int dialog, int control, int code) override;
  void OnPageApply(HWND page, int dialog) override;
  void OnNewFormat(HWND page, int dialog, int format) override;

 protected:
  virtual void DrawFace();
  // The page's controls: the format list, then (ordered only) the output count.
  virtual void FillFormatList(HWND page, int format);
  virtual int Dialog() const { return IDD_GEN_DISTRIBUTOR; }
  virtual int CaptionId() const { return IDS_GEN_DIST_CAPTION; }
  virtual int FormatControl() const { return IDC_GEN_DIST_FORMAT; }
  virtual int CreateControl() const { return IDC_GEN_DIST_CREATE; }
  // Reads the page on apply.
  virtual void ApplyPage(HWND page);

 private:
  // The element data the generation hands the element: {format, N}.
  struct Settings {
    int32_t format = -1;
    int32_t count = 1;
  };

  char version_[16] = {};
  Settings settings_;
  std::string direction_ = "0";
};

class CGeneratorDistributorSimple final : public CGeneratorDistributor {
 public:
  CGeneratorDistributorSimple();

  HRESULT UnpackData() override;
  HRESULT PackData() override;

 protected:
  void DrawFace() override;
  void FillFormatList(HWND page, int format) override;
  int Dialog() const override { return IDD_GEN_DISTRIBUTOR_SIMPLE; }
  int CaptionId() const override { return IDS_GEN_SDIST_CAPTION; }
  int FormatControl() const override { return IDC_GEN_SDIST_FORMAT; }
  int CreateControl() const override { return IDC_GEN_SDIST_CREATE; }
  void ApplyPage(HWND page) override;

 private:
  char version_[16] = {};
};

}  // namespace tolq::gen
