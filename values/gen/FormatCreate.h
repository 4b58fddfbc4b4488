// CFormatCreate: the dialog "Format erzeugen" behind every generator page's button
// "&Format erzeugen ...". The user builds a structure or union of existing formats, or an
// array of one format; the new format is created through the generation service and every
// registered page window receives WM_USER (0, new id).
//
//   CFormatCreate creator(libraryInstance, diagramId);
//   creator.RegisterWindow(pageWindow);
//   creator.Open(pageWindow);                 // modal
#pragma once
#include <windows.h>

#include <list>
#include <string>
#include <vector>

#include "GenInt.h"

namespace tolq::gen {

class CFormatCreate : public CGenInt {
 public:
  CFormatCreate(HINSTANCE library, int diagramId);
  ~CFormatCreate() override;

  void RegisterWindow(HWND window) { windows_.push_back(window); }
  int WindowCount() const { return static_cast<int>(windows_.size()); }
  void NotifyWindows(int formatId);

  // The modal dialog; its result.
  INT_PTR Open(HWND parent);
  // The same dialog without its own message loop (its end destroys it).
  HWND OpenModeless(HWND parent);

  // The creation behind "&OK": the new format's id, or 0 when nothing was created.
  int Create(HWND dialog);

 private:
  static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  void Initialise(HWND dialog);
  void FillDataTypes(HWND dialog);
  void OnCommand(HWND dialog, int control, int code);
  void UpdateOk(HWND dialog);
  void ProposeArrayName(HWND dialog);
  std::string FormatName(int id);
  void End(HWND dialog, INT_PTR result);

  HINSTANCE library_;
  std::list<HWND> windows_;
  bool modal_ = true;
};

}  // namespace tolq::gen
