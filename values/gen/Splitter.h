// The format splitter: the generated component takes a value of a structure format on
// "Struktur" apart and sends every member on its own output ("%d. Ausgang"); on request a
// pulse before the members ("Start der Ausgabe") and one after them ("Ende der Ausgabe").
// One splitter element lists the members, one slot element per member sends its member,
// two pulse converters make the pulses (loaded whether the option is on or not).
#pragma once
#include <cstdint>
#include <vector>

#include "GenRes.h"
#include "MemberGenerator.h"

namespace tolq::gen {

class CGeneratorSplitter final : public CMemberGenerator {
 public:
  static constexpr int kMenu = IDM_GEN_SPLITTER;
  static constexpr int kFaceWidth = 20;

  CGeneratorSplitter();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;

  void SetPulses(bool pulses) { pulses_ = pulses ? 1 : 0; }
  bool Pulses() const { return pulses_ != 0; }
  int SplitterElement() const { return join_; }
  // Rebuilds the container: 1, or 0 without a container or for a built-in format.
  int Generate();
  void ShowProperties();

  // The face height for n members.
  static int FaceHeight(int members, bool pulses) { return members * 8 + (pulses ? 24 : 8); }

  void OnPageInit(HWND page, int dialog) override;
  void OnPageCommand(HWND page, int dialog, int control, int code) override;
  void OnPageApply(HWND page, int dialog) override;
  void OnNewFormat(HWND page, int dialog, int format) override;
  LRESULT OnPageNotify(HWND page, int dialog, NMHDR* notice, bool* handled) override;

 private:
  void DrawFace();
  // After loading: the formats of the splitter and its slots, once.
  void SendFormats();

  char version_[16] = {};
  std::vector<ThreeWords> slotPresets_;
  int32_t startPulse_ = -1, endPulse_ = -1, pulseSecond_ = 0;
  int32_t pulses_ = 0;
  bool formatsSent_ = false;
  int32_t structureInDiagram_ = 0;
};

}  // namespace tolq::gen
