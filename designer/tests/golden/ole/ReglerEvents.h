#ifndef REGLEREVENTS_H
#define REGLEREVENTS_H

#include "ComServices.h"

class DReglerEvents : public CSComObjectEventDispatch {
public:
  DReglerEvents();
private:
  SetEvents();
protected:
  void _stdcall CB_Geaendert(DISPPARAMS* disp, VARIANT* var, EXCEPINFO* exc, UINT* ui);
  void _stdcall CB_Klick(DISPPARAMS* disp, VARIANT* var, EXCEPINFO* exc, UINT* ui);
public:
  void Geaendert(long Neu, char* Name, char** Rueckgabe);
  void Klick();
};

#endif
