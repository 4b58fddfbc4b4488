#include "ReglerEvents.h"

DReglerEvents::DReglerEvents()
{
  GUID clsid = {0x11223344, 0x5566, 0x7788, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff, 0x1};
  GUID iid	= {0xa1b2c3d5, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x1};
  CreateInstance(clsid, iid);
  SetEvents();
}

BOOL DReglerEvents::SetEvents()
{
  BOOL bRet = TRUE;
  EvtCallbackInfo_t cbInfo;
  cbInfo.count = 2;
  cbInfo.evtCallb = (EvtCallback_t*) malloc( cbInfo.count * sizeof(EvtCallback_t) );
  if (cbInfo.evtCallb) {
    cbInfo.evtCallb[0].func = (CallbackFunc_t)&DReglerEvents::CB_Geaendert;
    cbInfo.evtCallb[1].func = (CallbackFunc_t)&DReglerEvents::CB_Klick;
    bRet = SUCCEEDED(ConnectToEvents(&cbInfo));
    free(cbInfo.evtCallb);
  }
  else
    bRet = FALSE;
  return bRet;
}
void _stdcall DReglerEvents::CB_Geaendert(DISPPARAMS* disp, VARIANT* var, EXCEPINFO* exc, UINT* ui)
{
  int i = 0;
  char* strIn[3];
  if (!disp || (disp->cArgs < 3))
    return;
  long Neu = disp->rgvarg[2].lVal;
  char* Name;
  i = 0;
  if ((disp->rgvarg[1].vt == 8) && disp->rgvarg[1].bstrVal) {
    i = wcstombs(NULL, disp->rgvarg[1].bstrVal, 0);
    if (i < 0)
      i = 0;
  }
  Name = (char*) malloc((i+1)*sizeof(char));
  if (Name) {
    if (i > 0)
      wcstombs(Name, disp->rgvarg[1].bstrVal, i+1);
    (Name)[i] = 0;
  }
  char* Rueckgabe = NULL;
  if ((disp->rgvarg[0].vt == 16392) && *disp->rgvarg[0].pbstrVal) {
    i = 0;
    if (*disp->rgvarg[0].pbstrVal) {
      i = wcstombs(NULL, *disp->rgvarg[0].pbstrVal, 0);
      if (i < 0)
        i = 0;
    }
    Rueckgabe = (char*) malloc((i+1)*sizeof(char));
    if (Rueckgabe) {
      if (i > 0)
        wcstombs(Rueckgabe, *disp->rgvarg[0].pbstrVal, i+1);
      (Rueckgabe)[i] = 0;
    }
  }
  strIn[2] = Rueckgabe;
  Geaendert(Neu, Name, &Rueckgabe);
  free(Name);
  if (disp->rgvarg[0].vt == 16392)
  {
    WCHAR* tmp = NULL;
    int len;
    SysFreeString(*disp->rgvarg[0].pbstrVal);
    *disp->rgvarg[0].pbstrVal = NULL;
    if ( Rueckgabe )
    {
      len = strlen(Rueckgabe);
      tmp = (WCHAR*) malloc(sizeof(WCHAR)*(len+1));
      if (tmp) {
        mbstowcs(tmp, Rueckgabe, len+1);
        *disp->rgvarg[0].pbstrVal = SysAllocString(tmp);
        free(tmp);
      }
    }
  }
  if (strIn[2] != Rueckgabe)
    free(strIn[2]);
  free(Rueckgabe);
}


void _stdcall DReglerEvents::CB_Klick(DISPPARAMS* disp, VARIANT* var, EXCEPINFO* exc, UINT* ui)
{
  int i = 0;
  Klick();
}


void DReglerEvents::Geaendert(long Neu, char* Name, char** Rueckgabe)
{
  // Insert your code here!
}


void DReglerEvents::Klick()
{
  // Insert your code here!
}


