// The six components of TolqFAcc.
//
// CFileAccess has views (inputs 0 reset, 1 standard, 2 GUI, own from 3; outputs 0, 1, own
// from 2); the byte-stream converters are plain elements (own inputs from 2, own output 1).
// A byte stream has the String layout {length, bytes}; its bytes may hold zeros, so only the
// length counts. Each state block opens with the record "Version 01.0000"; the records after
// it are taken only when it matches.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "framework/ElemObjectUI.h"
#include "base/Handles.h"
#include "framework/PropertySheet.h"

namespace tolq::facc {

// Status codes of CFileAccess output 2.
enum class Status : int32_t {
  kCloseFailed = 1,
  kNoName = 2,
  kOpenFailed = 3,
  kSeekFailed = 4,
  kReadFailed = 5,
  kWriteFailed = 6,
  kNoMemory = 7,
};

// The record of the seek input.
struct SeekRecord {
  int32_t distance;
  int32_t origin;
};
static_assert(sizeof(SeekRecord) == 8);

// The longest file name the page takes.
inline constexpr int kNameField = 259;

// The open-file dialog of the page's "..." button: non-zero and the chosen path, or 0.
// Tests put a function of their own in its place (the real one is modal).
using ChooseFileFunction = int (*)(HWND owner, std::string* path);
int ChooseFile(HWND owner, std::string* path);
ChooseFileFunction& FileChooser();

class CFileAccess : public CElemObjectUI, public tolq::CPropertySheets {
 public:
  static constexpr int kStatusOutput = 2, kDataOutput = 3, kWrittenOutput = 4, kEndOutput = 5, kSizeOutput = 6;
  CFileAccess();
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;
  virtual void InOpen(void* data);
  virtual void InName(void* data);
  virtual void InRead(void* data);
  virtual void InWrite(void* data);
  virtual void InSeek(void* data);
  virtual void InClose(void* data);
  virtual void InDisposition(void* data);
  virtual void InSize(void* data);

  // The property sheet, modal over the active window: PropertySheetA's result; a result
  // above 0 reports the change to the host.
  int ShowProperties();
  void OnInitDialog(HWND page) override;
  int ProcessWindowMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override;
  int OnApplyDialog(HWND page) override;

  const std::string& Name() const { return name_; }
  int32_t Disposition() const { return disposition_; }
  bool IsOpen() const { return static_cast<bool>(file_); }

 protected:
  void InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) override;

 private:
  void SendStatus(Status status);
  std::string name_;
  tolq::UniqueFile file_;
  int32_t disposition_ = OPEN_ALWAYS;
  int32_t shareMode_ = FILE_SHARE_READ;
  int32_t reserved_ = 0;
  std::string pageTitle_;  // while the sheet is shown
};

// Converters of numbers into 4-byte streams: input 2 in memory order, input 3 reversed.
class CConvertIntToByteStream : public CElemObject {
 public:
  CConvertIntToByteStream();
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  virtual void InForward(void* data);
  virtual void InReversed(void* data);
};

class CConvertFloatToByteStream : public CElemObject {
 public:
  CConvertFloatToByteStream();
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  virtual void InForward(void* data);
  virtual void InReversed(void* data);
};

// Converters of streams into numbers: input 2 the stream (the first 4 bytes; a shorter
// stream is ignored), input 3 the reverse flag.
class CConvertByteStreamToInt : public CElemObject {
 public:
  CConvertByteStreamToInt();
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  virtual void InStream(void* data);
  virtual void InReverse(void* data);
  int32_t Reverse() const { return reverse_; }

 private:
  int32_t reverse_ = 0;
};

class CConvertByteStreamToFloat : public CElemObject {
 public:
  CConvertByteStreamToFloat();
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  virtual void InStream(void* data);
  virtual void InReverse(void* data);
  int32_t Reverse() const { return reverse_; }

 private:
  int32_t reverse_ = 0;
};

class CSizeOfNumber : public CElemObject {
 public:
  CSizeOfNumber();
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  virtual void InFirst(void* data);
  virtual void InSecond(void* data);
};

}  // namespace tolq::facc
