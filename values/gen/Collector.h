// The format collector: the generated component assembles a value of a structure format
// from one input per member ("%d. Komponente") and sends it on "Struktur". One slot element
// per member tags its value with index and format for the one collector element.
#pragma once
#include <cstdint>
#include <vector>

#include "GenRes.h"
#include "MemberGenerator.h"

namespace tolq::gen {

class CGeneratorCollector final : public CMemberGenerator {
 public:
  static constexpr int kMenu = IDM_GEN_COLLECTOR;

  CGeneratorCollector();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;

  int CollectorElement() const { return join_; }
  // Rebuilds the container: 1, or 0 without a container or for a built-in format.
  int Generate();
  void ShowProperties();

  void OnPageInit(HWND page, int dialog) override;
  void OnPageCommand(HWND page, int dialog, int control, int code) override;
  void OnPageApply(HWND page, int dialog) override;
  void OnNewFormat(HWND page, int dialog, int format) override;

 private:
  void DrawFace();
  // After loading: the slots' formats and the collector's container, once.
  void SendFormats();

  std::vector<int32_t> indices_, diagramFormats_;
  int32_t container_ = 0;
  char version_[16] = {};
  bool formatsSent_ = false;
};

}  // namespace tolq::gen
