#include "ReglerEvents.h"

DReglerEvents::DReglerEvents()
{
  GUID clsid = {0x11223344, 0x5566, 0x7788, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff, 0x1};
  GUID iid	= {0x0, 0x0, 0x0, 0x0, 0x0, 0x0, 0x0, 0x0, 0x0, 0x0, 0x0};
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
  long Neu = disp->rgvarg[2].lVal;
  char* Name;
  i = wcstombs(NULL, disp->rgvarg[1].bstrVal, 0);
  Name = (char*) malloc((i+1)*sizeof(char));
  wcstombs(Name, disp->rgvarg[1].bstrVal, i+1);
  char* Rueckgabe = NULL;
  Geaendert(Neu, Name, &Rueckgabe);
  free(Name);
  if ( Rueckgabe )
  {
    WCHAR* tmp = NULL;
    int len;
    len = strlen(Rueckgabe);
    tmp = (WCHAR*) malloc(sizeof(WCHAR)*(len+1));
    mbstowcs(tmp, Rueckgabe, len+1);
    SysFreeString(*disp->rgvarg[0].pbstrVal);
    *disp->rgvarg[0].pbstrVal = SysAllocString(tmp);
    free(tmp);
  }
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


