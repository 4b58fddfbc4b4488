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

// The shared part of both: the list of entries and formats, and the two-page sheet that
// edits a work copy of them.
class CCaseListGenerator : public CGenerator {
 public:
  const std::vector<CaseEntry>& Entries() const { return entries_; }
  const std::vector<int32_t>& Formats() const { return formats_; }
  virtual int Generate() = 0;
  void ShowProperties();

  void OnPageInit(HWND page, int dialog) override;
  void OnPageCommand(HWND page, int dialog, int control, int code) override;
  void OnNewFormat(HWND page, int dialog, int format) override;
  LRESULT OnPageNotify(HWND page, int dialog, NMHDR* notice, bool* handled) override;

  // The controls of the two pages and the texts of one generator.
  struct SheetIds {
    int entriesPage, entryList, valueEdit, textEdit, addEntry, deleteEntry;
    int formatsPage, formatList, formatCombo, addFormat, deleteFormat, createFormat;
    int caption, title;
    int textLimit;
  };

 protected:
  explicit CCaseListGenerator(const SheetIds& ids) : ids_(ids) {}
  // The case branch: at most eight cases, numbered outputs, duplicates checked against the
  // entries before; editing starts with the first "Hinzufügen".
  virtual bool IsBranch() const = 0;
  bool SheetWanted() const;

  std::vector<CaseEntry> entries_;
  std::vector<int32_t> formats_;

 private:
  void FillEntryList(HWND page);
  void FillFormatList(HWND page);
  std::string LineOf(const CaseEntry& entry) const;
  void ShowEntry(HWND page, int index);
  void EnableEntries(HWND page, bool enable);
  void AddEntry(HWND page);
  void DeleteEntry(HWND page);
  void EditEntry(HWND page, int control);
  void AddFormat(HWND page);
  void DeleteFormat(HWND page);
  // The page's check on apply: its list has a line and no value repeats.
  bool Acceptable(HWND page, int dialog);

  const SheetIds ids_;
  std::vector<CaseEntry> workEntries_;
  std::vector<int32_t> workFormats_;
  bool editing_ = true;   // the branch's first "Hinzufügen" happened
  bool showing_ = false;  // the edits are being filled, not typed in
};

class CGeneratorCase final : public CCaseListGenerator {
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
  const std::vector<CaseEntry>& Cases() const { return entries_; }
  // Rebuilds the container: 1, or 0 without a container.
  int Generate() override;

 protected:
  bool IsBranch() const override { return true; }

 private:
  void BuildPins();
  void ConnectPins();
  void DrawFace();

  char version_[16] = {};
  int32_t reserved_ = 0;
  CaseTableRecord table_{};
  std::vector<int> caseElements_;
};

class CGeneratorCaseControl final : public CCaseListGenerator {
 public:
  static constexpr int kMenu = IDM_GEN_CASE_CONTROL;
  static constexpr int kFaceWidth = 39;

  CGeneratorCaseControl();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;

  void Set(const std::vector<CaseChoice>& constants, const std::vector<int>& formats);
  const std::vector<CaseEntry>& Constants() const { return entries_; }
  int Generate() override;

 protected:
  bool IsBranch() const override { return false; }

 private:
  void BuildPins();
  void ConnectPins();
  void DrawFace();

  char version_[16] = {};
  std::vector<int> constantElements_;
};

}  // namespace tolq::gen
