// The process-wide map from a control window to the element that adopted it.
//
// Created at process attach and freed at detach; while it does not exist every operation
// does nothing and lookups answer null. Used on the user-interface thread only.
#pragma once
#include <windows.h>

class CElemObjectUnknown;

// Polymorphic entry of the framework's singly linked lists.
class CPtr {
 public:
  virtual ~CPtr() = default;
  virtual bool IsEqual(const CPtr& other) const { return false; }
  CPtr* next = nullptr;
};

class CHWNDMapper : public CPtr {
 public:
  CHWNDMapper(HWND window, CElemObjectUnknown* element) : window(window), element(element) {}
  bool IsEqual(const CPtr& other) const override;
  HWND window;
  CElemObjectUnknown* element;
};

void CreateHwndMap();
void FreeHwndMap();
void HwndMapAdd(HWND window, CElemObjectUnknown* element);
void HwndMapRemove(HWND window);
CElemObjectUnknown* HwndMapLookup(HWND window);
