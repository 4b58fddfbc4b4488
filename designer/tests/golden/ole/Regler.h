#ifndef REGLER_H
#define REGLER_H

#include "ComServices.h"

class IRegler : public CSComObjectDispatch {
public:
  IRegler();
public:
    char* Rechne(long Wert, char* Text, char** Antwort);
  VARIANT Wert();
  void Wert(VARIANT param);
  VARIANT Liste();
  void Reset();
};

#endif
