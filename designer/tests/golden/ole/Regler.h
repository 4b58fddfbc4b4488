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
  double Skaliere(double Faktor, VARIANT_BOOL Runden, long* Zaehler);
  VARIANT_BOOL Aktiv();
  void Aktiv(VARIANT_BOOL param);
};

#endif
