#ifndef MYWRAPPER_H
#define MYWRAPPER_H

#include "ComServices.h"

class DTolqTestCtl : public CSComObjectDispatch {
public:
  DTolqTestCtl();
public:
  long Value();
  void Value(long quarryParam0);
  char* Caption();
  void Caption(char* quarryParam0);
  long Foo(long a, char* b);
  void Twice(long a, long* b);
  void Shade(long tone);
  void Attach(IUnknown* part);
  void Fire();
};

#endif
