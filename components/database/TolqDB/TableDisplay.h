// The table display (type 1, "Tabelle anzeigen"): reads a table or the result of a command
// through its own connection and sends the names of the shown fields, the number of rows,
// whether the table is empty, and the rows — one String array per row ("Als &Strom"), all
// rows in one two-dimensional array ("Als &Feld"), or nothing ("Als &Tabelle"). Failures go
// out as error records.
//
// Confirming its property sheet rebuilds the generated component that holds it: caption,
// pins (the path input only for an MS Access file) and their wiring to its own pins.
//
// Inputs 0 reset, 1 standard, 2 GUI, then own 1-7: path, open, close, filter texts, output
// the data, user name, password. Outputs 0 standard, 1 GUI, then own 1-5: error record,
// field names, row count, rows, empty flag.
//
// Stored record: the 17-byte header {"Version 01.0000", path input present}, then the
// settings record (Properties.h); taken only when it begins with the version text.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "DBConnection.h"
#include "DBSheet.h"
#include "DisplayShared.h"
#include "framework/ElemObjectUI.h"
#include "Properties.h"

namespace tolq::db {

struct TableHeader {
  char version[16];
  uint8_t pathInput;
};
static_assert(sizeof(TableHeader) == 17 && offsetof(TableHeader, pathInput) == 16);

class CDBAnzeigeTabelle : public CElemObjectUI, public CDatabaseSheet {
 public:
  enum Output {
    kOutputError = kOutputErrorRecord,
    kOutputFieldNames = 3,
    kOutputRowCount = 4,
    kOutputRows = 5,
    kOutputEmpty = 6,
  };
  // Own inputs as the generation wires them.
  enum OwnInput { kOwnPath = 1, kOwnOpen, kOwnClose, kOwnFilters, kOwnOutputData, kOwnUser, kOwnPassword };

  CDBAnzeigeTabelle();
  ~CDBAnzeigeTabelle() override;

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnStandardMessage(BSTMESSAGE* msg) override;
  void OnGUIMessage(GUIMESSAGE* msg) override;

  virtual void SetPathInput(int32_t length, const char* text);
  virtual void Open();
  virtual void Close();
  virtual void SetFilterTexts(int32_t dimensions, const int32_t* sizes, const tolq::StringValue* elements);
  virtual void OutputData();
  virtual void SetUserInput(int32_t length, const char* text);
  virtual void SetPasswordInput(int32_t length, const char* text);
  virtual std::string GetDisplayName();

  // Inputs 3-9.
  void InPath(void* data);
  void InOpen(void* data);
  void InClose(void* data);
  void InFilters(void* data);
  void InOutputData(void* data);
  void InUser(void* data);
  void InPassword(void* data);

  // The property sheet over `parent`; once it has closed, regenerates when OK or Apply was
  // pressed (after Apply and Cancel with the restored settings).
  void ShowProperties(HWND parent);
  int OnApplyDialog(HWND page) override;
  // Rebuilds the generated component from the settings; true when it was committed.
  bool Regenerate();

  const TableHeader& Header() const { return header_; }
  CProperties& Settings() { return settings_; }
  bool HoldsTable() const { return table_ != nullptr; }

 private:
  void FilterAndCount();
  void SendRows();

  DBConnection connection_;
  CProperties settings_;
  TableHeader header_{};
  DBTableInterface* table_ = nullptr;
  FilterTexts filters_;
  bool sheetApplied_ = false;
  DisplayHost host_;
  DisplayRegistration registration_{&header_, sizeof header_, &settings_};
};

}  // namespace tolq::db
