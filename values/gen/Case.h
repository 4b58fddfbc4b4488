// The case branch and the case control.
//
// The case branch routes a value by an integer selector: one value input per format, one
// output per case and format, one "Default" output per format and an output "Fall" that
// repeats the selector; one case element per format does the routing. The case control is
// its reverse: a value on the input of constant k and format j leaves on the output of
// format j while constant k's integer leaves on "Konstanter Wert"; one constant element
// per constant supplies it. Neither generator element takes part in the run-time work.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "GenRes.h"
#include "Generator.h"
#include "InternalElements.h"

namespace tolq::gen {

// A case (or constant) as the generators take it from their settings.
struct CaseChoice {
  int32_t value;
  std::string text;
};

class CGeneratorCase final : public CGenerator {
 public:
  static constexpr int kMenu = IDM_GEN_CASE;
  static constexpr int kMaxCases = 8;
  static constexpr int kFaceWidth = 38;

  CGeneratorCase();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;
  void OnSelector(void*) {}

  // The cases (at most kMaxCases; false and no change for more) and the value formats.
  bool Set(const std::vector<CaseChoice>& cases, const std::vector<int>& formats);
  const std::vector<CaseEntry>& Cases() const { return cases_; }
  const std::vector<int32_t>& Formats() const { return formats_; }
  // Rebuilds the container: 1, or 0 without a container.
  int Generate();

 private:
  void BuildPins();
  void ConnectPins();
  void DrawFace();

  char version_[16] = {};
  int32_t reserved_ = 0;
  std::vector<CaseEntry> cases_;
  std::vector<int32_t> formats_;
  CaseTableRecord table_{};
  std::vector<int> caseElements_;
};

class CGeneratorCaseControl final : public CGenerator {
 public:
  static constexpr int kMenu = IDM_GEN_CASE_CONTROL;
  static constexpr int kFaceWidth = 39;

  CGeneratorCaseControl();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;

  void Set(const std::vector<CaseChoice>& constants, const std::vector<int>& formats);
  const std::vector<CaseEntry>& Constants() const { return constants_; }
  const std::vector<int32_t>& Formats() const { return formats_; }
  int Generate();

 private:
  void BuildPins();
  void ConnectPins();
  void DrawFace();

  char version_[16] = {};
  std::vector<CaseEntry> constants_;
  std::vector<int32_t> formats_;
  std::vector<int> constantElements_;
};

}  // namespace tolq::gen
