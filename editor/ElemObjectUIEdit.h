// The editing view element: the editor element of a diagram in the development
// environment and the component designer (element type 1 outside run-time mode).
#pragma once
#include "ElemObjectUIEditBase.h"

class CElemObjectUIEdit : public CElemObjectUIEditBase {
 public:
  CElemObjectUIEdit() = default;
  ~CElemObjectUIEdit() override = default;
};
