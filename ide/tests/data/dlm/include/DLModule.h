// Stand-in: the base class of the generated wrapper class.
#pragma once
#include "sorva.h"
class CDLModule {
 public:
  explicit CDLModule(const char* name);
  virtual ~CDLModule();
  virtual void MessageFromSorvstein(int32_t anr, void* pData) = 0;
  void MessageToSorvstein(int32_t anr, void* pData);
};
