#include "MyWrapper.h"

DTolqTestCtl::DTolqTestCtl()
{
  GUID clsid = {0x12abcd, 0x1, 0x2, 0x3, 0x4, 0x5, 0x6, 0x7, 0x8, 0x9, 0xa};
  GUID iid	= {0x888a36c0, 0x9c2e, 0x494c, 0x88, 0x7f, 0x65, 0x2c, 0x96, 0xe6, 0x96, 0xf5};
  CreateInstance(clsid, iid);
}

long DTolqTestCtl::Value()
{
  VARIANTARG vArg[2];
  VARIANT vRet;
  long ret = 0;
  int i;
  HRESULT hr;
  WCHAR* wcharCopy = NULL;
  DISPID dispid = 1;

  for (i=0; i<0; i++)
    VariantInit(&vArg[i]);

  VariantInit(&vRet);
  hr = PropertyGet("Value", 0, &vArg[0], &vRet);
  if (SUCCEEDED(hr) && (vRet.vt != 3))
    hr = VariantChangeType(&vRet, &vRet, 0, 3);
  if (SUCCEEDED(hr)) {
    ret = vRet.lVal;
  }

  for (i=0; i<0; i++)
    VariantClear(&vArg[i]);
  if ((vRet.vt != VT_DISPATCH) && (vRet.vt != VT_UNKNOWN))
    VariantClear(&vRet);
  return ret;
}

void DTolqTestCtl::Value(long quarryParam0)
{
  VARIANTARG vArg[3];
  VARIANT vRet;
  int i;
  HRESULT hr;
  WCHAR* wcharCopy = NULL;
  DISPID dispid = 1;

  for (i=0; i<1; i++)
    VariantInit(&vArg[i]);

  VariantInit(&vRet);
  vArg[0].vt = 3;
  vArg[0].lVal = quarryParam0;
  hr = PropertyPut("Value", 1, &vArg[0], &vRet);
  for (i=0; i<1; i++)
    VariantClear(&vArg[i]);
  if ((vRet.vt != VT_DISPATCH) && (vRet.vt != VT_UNKNOWN))
    VariantClear(&vRet);
}

char* DTolqTestCtl::Caption()
{
  VARIANTARG vArg[2];
  VARIANT vRet;
  char* ret = NULL;
  int i;
  HRESULT hr;
  WCHAR* wcharCopy = NULL;
  DISPID dispid = 2;

  for (i=0; i<0; i++)
    VariantInit(&vArg[i]);

  VariantInit(&vRet);
  hr = PropertyGet("Caption", 0, &vArg[0], &vRet);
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

  for (i=0; i<0; i++)
    VariantClear(&vArg[i]);
  if ((vRet.vt != VT_DISPATCH) && (vRet.vt != VT_UNKNOWN))
    VariantClear(&vRet);
  return ret;
}

void DTolqTestCtl::Caption(char* quarryParam0)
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
  vArg[0].vt = 8;
  i = strlen(quarryParam0);
  wcharCopy = (WCHAR*) malloc(sizeof(WCHAR)*(i+1));
  mbstowcs(wcharCopy, quarryParam0, i+1);
  vArg[0].bstrVal = SysAllocString(wcharCopy);
  free(wcharCopy);
  wcharCopy = NULL;
  hr = PropertyPut("Caption", 1, &vArg[0], &vRet);
  for (i=0; i<1; i++)
    VariantClear(&vArg[i]);
  if ((vRet.vt != VT_DISPATCH) && (vRet.vt != VT_UNKNOWN))
    VariantClear(&vRet);
}

long DTolqTestCtl::Foo(long a, char* b)
{
  VARIANTARG vArg[4];
  VARIANT vRet;
  long ret = 0;
  int i;
  HRESULT hr;
  WCHAR* wcharCopy = NULL;
  DISPID dispid = 3;

  for (i=0; i<2; i++)
    VariantInit(&vArg[i]);

  VariantInit(&vRet);
  vArg[1].vt = 3;
  vArg[1].lVal = a;
  vArg[0].vt = 8;
  i = strlen(b);
  wcharCopy = (WCHAR*) malloc(sizeof(WCHAR)*(i+1));
  mbstowcs(wcharCopy, b, i+1);
  vArg[0].bstrVal = SysAllocString(wcharCopy);
  free(wcharCopy);
  wcharCopy = NULL;
  hr = InvokeMethod("Foo", 2, &vArg[0], &vRet);
  if (SUCCEEDED(hr) && (vRet.vt != 3))
    hr = VariantChangeType(&vRet, &vRet, 0, 3);
  if (SUCCEEDED(hr)) {
    ret = vRet.lVal;
  }

  for (i=0; i<2; i++)
    VariantClear(&vArg[i]);
  if ((vRet.vt != VT_DISPATCH) && (vRet.vt != VT_UNKNOWN))
    VariantClear(&vRet);
  return ret;
}

void DTolqTestCtl::Twice(long a, long* b)
{
  VARIANTARG vArg[4];
  VARIANT vRet;
  int i;
  HRESULT hr;
  WCHAR* wcharCopy = NULL;
  DISPID dispid = 4;

  for (i=0; i<2; i++)
    VariantInit(&vArg[i]);

  VariantInit(&vRet);
  vArg[1].vt = 3;
  vArg[1].lVal = a;
  vArg[0].vt = 16387;
  vArg[0].plVal = b;
  hr = InvokeMethod("Twice", 2, &vArg[0], &vRet);
  for (i=0; i<2; i++)
    VariantClear(&vArg[i]);
  if ((vRet.vt != VT_DISPATCH) && (vRet.vt != VT_UNKNOWN))
    VariantClear(&vRet);
}

void DTolqTestCtl::Shade(long tone)
{
  VARIANTARG vArg[3];
  VARIANT vRet;
  int i;
  HRESULT hr;
  WCHAR* wcharCopy = NULL;
  DISPID dispid = 5;

  for (i=0; i<1; i++)
    VariantInit(&vArg[i]);

  VariantInit(&vRet);
  vArg[0].vt = 3;
  vArg[0].lVal = tone;
  hr = InvokeMethod("Shade", 1, &vArg[0], &vRet);
  for (i=0; i<1; i++)
    VariantClear(&vArg[i]);
  if ((vRet.vt != VT_DISPATCH) && (vRet.vt != VT_UNKNOWN))
    VariantClear(&vRet);
}

void DTolqTestCtl::Attach(IUnknown* part)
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
  vArg[0].vt = 13;
  vArg[0].punkVal = part;
  if (part)
    part->AddRef();
  hr = InvokeMethod("Attach", 1, &vArg[0], &vRet);
  for (i=0; i<1; i++)
    VariantClear(&vArg[i]);
  if ((vRet.vt != VT_DISPATCH) && (vRet.vt != VT_UNKNOWN))
    VariantClear(&vRet);
}

void DTolqTestCtl::Fire()
{
  VARIANTARG vArg[2];
  VARIANT vRet;
  int i;
  HRESULT hr;
  WCHAR* wcharCopy = NULL;
  DISPID dispid = 7;

  for (i=0; i<0; i++)
    VariantInit(&vArg[i]);

  VariantInit(&vRet);
  hr = InvokeMethod("Fire", 0, &vArg[0], &vRet);
  for (i=0; i<0; i++)
    VariantClear(&vArg[i]);
  if ((vRet.vt != VT_DISPATCH) && (vRet.vt != VT_UNKNOWN))
    VariantClear(&vRet);
}

