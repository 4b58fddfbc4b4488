#include "Regler.h"

IRegler::IRegler()
{
  GUID clsid = {0x11223344, 0x5566, 0x7788, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff, 0x1};
  GUID iid	= {0xa1b2c3d4, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x0};
  CreateInstance(clsid, iid);
}

char* IRegler::Rechne(long Wert, char* Text, char** Antwort)
{
  VARIANTARG vArg[5];
  VARIANT vRet;
  char* ret = NULL;
  BSTR bstrRef[3];
  int i;
  HRESULT hr;
  WCHAR* wcharCopy = NULL;
  DISPID dispid = 1;

  for (i=0; i<3; i++)
    VariantInit(&vArg[i]);

  VariantInit(&vRet);
  vArg[2].vt = 3;
  vArg[2].lVal = Wert;
  vArg[1].vt = 8;
  i = strlen(Text);
  wcharCopy = (WCHAR*) malloc(sizeof(WCHAR)*(i+1));
  mbstowcs(wcharCopy, Text, i+1);
  vArg[1].bstrVal = SysAllocString(wcharCopy);
  free(wcharCopy);
  wcharCopy = NULL;
  vArg[0].vt = 16392;
  bstrRef[2] = NULL;
  vArg[0].pbstrVal = &bstrRef[2];
  if (*Antwort)
  {
    i = strlen(*Antwort);
    wcharCopy = (WCHAR*) malloc(sizeof(WCHAR)*(i+1));
    mbstowcs(wcharCopy, *Antwort, i+1);
    *vArg[0].pbstrVal = SysAllocString(wcharCopy);
    free(wcharCopy);
    wcharCopy = NULL;
  }
  hr = InvokeMethod("Rechne", 3, &vArg[0], &vRet);
  if (SUCCEEDED(hr) && (vRet.vt != 8))
    hr = VariantChangeType(&vRet, &vRet, 0, 8);
  if (SUCCEEDED(hr)) {
    i = 0;
    if (vRet.bstrVal) {
      i = wcstombs(NULL, vRet.bstrVal, 0);
      if (i < 0)
        i = 0;
    }
    ret = (char*) malloc((i+1)*sizeof(char));
    if (ret) {
      if (i > 0)
        wcstombs(ret, vRet.bstrVal, i+1);
      (ret)[i] = 0;
    }
  }

  if (SUCCEEDED(hr)) {
    i = 0;
    if (bstrRef[2]) {
      i = wcstombs(NULL, bstrRef[2], 0);
      if (i < 0)
        i = 0;
    }
    *Antwort = (char*) malloc((i+1)*sizeof(char));
    if (*Antwort) {
      if (i > 0)
        wcstombs(*Antwort, bstrRef[2], i+1);
      (*Antwort)[i] = 0;
    }
  }
  SysFreeString(bstrRef[2]);
  for (i=0; i<3; i++)
    VariantClear(&vArg[i]);
  if ((vRet.vt != VT_DISPATCH) && (vRet.vt != VT_UNKNOWN))
    VariantClear(&vRet);
  return ret;
}

VARIANT IRegler::Wert()
{
  VARIANTARG vArg[2];
  VARIANT vRet;
  VARIANT ret;
  int i;
  HRESULT hr;
  WCHAR* wcharCopy = NULL;
  DISPID dispid = 2;

  for (i=0; i<0; i++)
    VariantInit(&vArg[i]);

  VariantInit(&vRet);
  VariantInit(&ret);
  hr = PropertyGet("Wert", 0, &vArg[0], &vRet);
  if (SUCCEEDED(hr)) {
    ret = vRet;
    VariantInit(&vRet);
  }

  for (i=0; i<0; i++)
    VariantClear(&vArg[i]);
  if ((vRet.vt != VT_DISPATCH) && (vRet.vt != VT_UNKNOWN))
    VariantClear(&vRet);
  return ret;
}

void IRegler::Wert(VARIANT param)
{
  VARIANTARG vArg[3];
  VARIANT vRet;
  int i;
  HRESULT hr;
  WCHAR* wcharCopy = NULL;
  DISPID dispid = 2;

  for (i=0; i<1; i++)
    VariantInit(&vArg[i]);

  VariantInit(&vRet);
  VariantCopy(&vArg[0], &param);
  hr = PropertyPut("Wert", 1, &vArg[0], &vRet);
  for (i=0; i<1; i++)
    VariantClear(&vArg[i]);
  if ((vRet.vt != VT_DISPATCH) && (vRet.vt != VT_UNKNOWN))
    VariantClear(&vRet);
}

VARIANT IRegler::Liste()
{
  VARIANTARG vArg[2];
  VARIANT vRet;
  VARIANT ret;
  int i;
  HRESULT hr;
  WCHAR* wcharCopy = NULL;
  DISPID dispid = 3;

  for (i=0; i<0; i++)
    VariantInit(&vArg[i]);

  VariantInit(&vRet);
  VariantInit(&ret);
  hr = InvokeMethod("Liste", 0, &vArg[0], &vRet);
  if (SUCCEEDED(hr)) {
    ret = vRet;
    VariantInit(&vRet);
  }

  for (i=0; i<0; i++)
    VariantClear(&vArg[i]);
  if ((vRet.vt != VT_DISPATCH) && (vRet.vt != VT_UNKNOWN))
    VariantClear(&vRet);
  return ret;
}

void IRegler::Reset()
{
  VARIANTARG vArg[2];
  VARIANT vRet;
  int i;
  HRESULT hr;
  WCHAR* wcharCopy = NULL;
  DISPID dispid = 4;

  for (i=0; i<0; i++)
    VariantInit(&vArg[i]);

  VariantInit(&vRet);
  hr = InvokeMethod("Reset", 0, &vArg[0], &vRet);
  for (i=0; i<0; i++)
    VariantClear(&vArg[i]);
  if ((vRet.vt != VT_DISPATCH) && (vRet.vt != VT_UNKNOWN))
    VariantClear(&vRet);
}

double IRegler::Skaliere(double Faktor, VARIANT_BOOL Runden, long* Zaehler)
{
  VARIANTARG vArg[5];
  VARIANT vRet;
  double ret = 0.0;
  int i;
  HRESULT hr;
  WCHAR* wcharCopy = NULL;
  DISPID dispid = 5;

  for (i=0; i<3; i++)
    VariantInit(&vArg[i]);

  VariantInit(&vRet);
  vArg[2].vt = 5;
  vArg[2].dblVal = Faktor;
  vArg[1].vt = 11;
  vArg[1].boolVal = Runden;
  vArg[0].vt = 16387;
  vArg[0].plVal = Zaehler;
  hr = InvokeMethod("Skaliere", 3, &vArg[0], &vRet);
  if (SUCCEEDED(hr) && (vRet.vt != 5))
    hr = VariantChangeType(&vRet, &vRet, 0, 5);
  if (SUCCEEDED(hr)) {
    ret = vRet.dblVal;
  }

  for (i=0; i<3; i++)
    VariantClear(&vArg[i]);
  if ((vRet.vt != VT_DISPATCH) && (vRet.vt != VT_UNKNOWN))
    VariantClear(&vRet);
  return ret;
}

VARIANT_BOOL IRegler::Aktiv()
{
  VARIANTARG vArg[2];
  VARIANT vRet;
  VARIANT_BOOL ret = FALSE;
  int i;
  HRESULT hr;
  WCHAR* wcharCopy = NULL;
  DISPID dispid = 6;

  for (i=0; i<0; i++)
    VariantInit(&vArg[i]);

  VariantInit(&vRet);
  hr = PropertyGet("Aktiv", 0, &vArg[0], &vRet);
  if (SUCCEEDED(hr) && (vRet.vt != 11))
    hr = VariantChangeType(&vRet, &vRet, 0, 11);
  if (SUCCEEDED(hr)) {
    ret = vRet.boolVal;
  }

  for (i=0; i<0; i++)
    VariantClear(&vArg[i]);
  if ((vRet.vt != VT_DISPATCH) && (vRet.vt != VT_UNKNOWN))
    VariantClear(&vRet);
  return ret;
}

void IRegler::Aktiv(VARIANT_BOOL param)
{
  VARIANTARG vArg[3];
  VARIANT vRet;
  int i;
  HRESULT hr;
  WCHAR* wcharCopy = NULL;
  DISPID dispid = 6;

  for (i=0; i<1; i++)
    VariantInit(&vArg[i]);

  VariantInit(&vRet);
  vArg[0].vt = 11;
  vArg[0].boolVal = param;
  hr = PropertyPut("Aktiv", 1, &vArg[0], &vRet);
  for (i=0; i<1; i++)
    VariantClear(&vArg[i]);
  if ((vRet.vt != VT_DISPATCH) && (vRet.vt != VT_UNKNOWN))
    VariantClear(&vRet);
}

