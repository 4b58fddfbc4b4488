// The formula component a user places: it keeps the formula text, its tree and variable
// list and the two options in its state, edits them on its two pages (the formula and the
// variables) and, when the sheet is confirmed, rebuilds its own inside.
//
// Inputs 0 reset, 1 standard, 2 GUI; outputs 0 standard, 1 GUI. The calculator it places
// inside takes the tree, the list and the all-set option from it by standard message 12,
// whose data is the component itself.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "framework/ElemObjectUI.h"
#include "FGen2Library.h"
#include "FormulaPlan.h"
#include "FormulaSettings.h"
#include "base/Handles.h"
#include "framework/PropertySheet.h"
#include "engine/include/TolqEngine.h"

namespace tolq::fgen2 {

class CGenerator : public CElemObjectUI, public tolq::CPropertySheets, private FormulaHolder {
 public:
  CGenerator();
  ~CGenerator() override;
  CGenerator(const CGenerator&) = delete;
  CGenerator& operator=(const CGenerator&) = delete;

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnStandardMessage(BSTMESSAGE* msg) override;
  void OnGUIMessage(GUIMESSAGE* msg) override;

  // Rebuilds the inside from the formula: true when it ran, false without a container record.
  virtual bool Generate();

  // The property sheet, modal over the active window; PropertySheetA's result. A result
  // above 0 (a confirmed change) runs the generation.
  int ShowProperties();

  const FormulaSettings& Settings() const { return settings_; }
  FormulaSettings& Settings() { return settings_; }
  // The pointer standard message 12 carries to the calculator.
  const void* Identity() const { return this; }
  EngineInstance* HeldInstance() const { return diagram_.get(); }
  const void* ContainerRecord() const { return container_; }

  void OnInitDialog(HWND page) override;
  int ProcessWindowMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override;
  int OnApplyDialog(HWND page) override;
  void RestoreProperties() override;

 protected:
  // Sends on the GUI output (the generation's requests and its replacement record).
  virtual int SendGui(GUIMESSAGE* msg) { return SendGUIMessage(msg); }
  void CopyProperties() override;
  void FreeCopiedProperties() override;
  void InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) override;

 private:
  const CKnoten* HeldTree() const override { return settings_.Tree(); }
  const CVarList& HeldVariables() const override { return settings_.Variables(); }
  bool HeldAllSetOption() const override { return settings_.AllSet(); }

  // The steps of Generate.
  bool PrepareGeneration(const ComponentNode& container);
  // The new element's id, or 0 when the file was not inserted.
  int InsertElementFile(const char* name);
  void SendConfiguration(int element, void* data);
  void PlacePin(int request, const PlannedPin& pin);
  void BuildInnerWiring(int calculator);
  void DrawFace();
  void CommitGeneration(ComponentNode& container);

  int LeaveFormulaPage(HWND page);
  void FillVariableList(HWND page);
  // The variable of the list view's selected row, or null.
  CVar* SelectedVariable(HWND page) const;
  void ShowVariable(HWND page, const CVar* variable);
  void UpdateRow(HWND page, const CVar& variable);
  void OnCommand(HWND page, int control, int notification);

  FormulaSettings settings_;
  tolq::ComPtr<EngineInstance> diagram_;
  tolq::ComPtr<EngineInstance> inner_;
  const void* container_ = nullptr;  // the engine's record, not owned
  std::string pageTitles_[2];
};

}  // namespace tolq::fgen2
