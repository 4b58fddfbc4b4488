// The format collector: the generated component assembles a value of a structure format
// from one input per member ("%d. Komponente") and sends it on "Struktur". One slot element
// per member tags its value with index and format for the one collector element.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "GenRes.h"
#include "Generator.h"

namespace tolq::gen {

// The generator's own element data, handed over at every commit: the member count, the
// slot element ids and the collector element id (byte 20).
struct CollectorDataRecord {
  int32_t count;
  const int32_t* slots;
  const int32_t* seconds;
  const int32_t* formats;
  int32_t structure;
  int32_t collector;
};
static_assert(sizeof(CollectorDataRecord) == 24 && offsetof(CollectorDataRecord, collector) == 20);

class CGeneratorCollector final : public CGenerator {
 public:
  static constexpr int kMenu = IDM_GEN_COLLECTOR;
  static constexpr int kFirstUserFormat = 256;

  CGeneratorCollector();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnStandardMessage(BSTMESSAGE* msg) override;
  void OnGUIMessage(GUIMESSAGE* msg) override;

  void SetStructureFormat(int format) { structure_ = format; }
  int StructureFormat() const { return structure_; }
  int MemberCount() const { return static_cast<int>(slots_.size()); }
  int CollectorElement() const { return collector_; }
  // Rebuilds the container: 1, or 0 without a container or for a built-in format.
  int Generate();
  void ShowProperties();

  void OnPageInit(HWND page, int dialog) override;
  void OnPageCommand(HWND page, int dialog, int control, int code) override;
  void OnPageApply(HWND page, int dialog) override;
  void OnNewFormat(HWND page, int dialog, int format) override;

 private:
  void DrawFace();
  void FillDataRecord();
  // The structures and unions of the diagram, `format` selected.
  void FillStructures(HWND page, int format);
  // After loading: the slots' formats and the collector's container, once.
  void SendFormats();

  int32_t structure_ = -1;
  std::vector<int32_t> slots_, seconds_, formats_, indices_, diagramFormats_;
  int32_t count_ = 0;
  int32_t generated_ = 0;
  int32_t collector_ = -1;
  int32_t collectorSecond_ = 0;
  CollectorDataRecord record_{};
  int32_t container_ = 0;
  char version_[16] = {};
  bool formatsSent_ = false;
};

}  // namespace tolq::gen
