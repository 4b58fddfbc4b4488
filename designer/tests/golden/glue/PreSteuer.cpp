#include "TolqSystem.h"
#include "UDefTypes.h"
// MODANDESIGNER_BEGIN_CLASS
class CSteuer : public CElemObjectUIOcx
// MODANDESIGNER_END_CLASS
{

// MODANDESIGNER_BEGIN_CLASSDEFINITION
// don´t edit this part of the class definition
public:
  // construction/destruction
  CSteuer();
  virtual ~CSteuer();

protected:
  void OnCreate();

protected:
  // dataexchange between object and database
  virtual HResult_t UnpackData();
  virtual HResult_t PackData();

private:
  // variables used by Tolq
  static OBJ_PROC m_userEntrys[];
  void* m_vpPlace;

private:
  BOOL SetEvents();

// OCX events
protected:
  void _stdcall TOLQ_Gedreht(DISPPARAMS* disp, VARIANT* var, EXCEPINFO* exc, UINT* ui);
  void Gedreht(long Winkel);

// OCX methods
protected:
  long Drehen(long Winkel);

// OCX properties
protected:
  void Wert(double param);
  double Wert();


// MODANDESIGNER_END_CLASSDEFINITION
};



OBJ_PROC CSteuer::m_userEntrys[] = {
       NULL
  };

/////////////////////////////////////////////////////////
// OnCreate
// this function is called during construction of the object
void CSteuer::OnCreate()
{
	 m_vpPlace = NULL;
	 UESet(m_userEntrys, 0);
}

BOOL CSteuer::SetEvents()
{
  EvtCallbInfo_t cbInfo;
  HRESULT hr;

  cbInfo.count = 1;
  cbInfo.evtCallb = (EvtCallb_t*) malloc( cbInfo.count * sizeof(EvtCallb_t) );
  if (!cbInfo.evtCallb)
    return FALSE;

  cbInfo.evtCallb[0].memberId = 2;
  cbInfo.evtCallb[0].func =  (CallbFunc_t)&CSteuer::TOLQ_Gedreht;
  hr = SetNotifications ( &cbInfo);
  free(cbInfo.evtCallb);
  return (SUCCEEDED(hr));
}
void _stdcall CSteuer::TOLQ_Gedreht(DISPPARAMS* disp, VARIANT* var, EXCEPINFO* exc, UINT* ui)
{
  int i = 0;
  if (!disp || (disp->cArgs < 1))
    return;
  long Winkel = disp->rgvarg[0].lVal;
  Gedreht(Winkel);
}


long CSteuer::Drehen(long Winkel)
{
  VARIANTARG vArg[3];
  VARIANT vRet;
  long ret = 0;
  int i;
  HRESULT hr;
  WCHAR* wcharCopy = NULL;
  DISPID dispid = 1;

  for (i=0; i<1; i++)
    VariantInit(&vArg[i]);

  VariantInit(&vRet);
  vArg[0].vt = 3;
  vArg[0].lVal = Winkel;
  hr = InvokeMethod("Drehen", 1, &vArg[0], &vRet);
  if (SUCCEEDED(hr) && (vRet.vt != 3))
    hr = VariantChangeType(&vRet, &vRet, 0, 3);
  if (SUCCEEDED(hr)) {
    ret = vRet.lVal;
  }

  for (i=0; i<1; i++)
    VariantClear(&vArg[i]);
  if ((vRet.vt != VT_DISPATCH) && (vRet.vt != VT_UNKNOWN))
    VariantClear(&vRet);
  return ret;
}

void CSteuer::Wert(double param)
{
  VARIANTARG vArg[3];
  VARIANT vRet;
  int i;
  HRESULT hr;
  WCHAR* wcharCopy = NULL;
  DISPID dispid = 3;

  for (i=0; i<1; i++)
    VariantInit(&vArg[i]);

  VariantInit(&vRet);
  vArg[0].vt = 5;
  vArg[0].dblVal = param;
  hr = PropertyPut("Wert", 1, &vArg[0], &vRet);
  for (i=0; i<1; i++)
    VariantClear(&vArg[i]);
  if ((vRet.vt != VT_DISPATCH) && (vRet.vt != VT_UNKNOWN))
    VariantClear(&vRet);
}

double CSteuer::Wert()
{
  VARIANTARG vArg[2];
  VARIANT vRet;
  double ret = 0.0;
  int i;
  HRESULT hr;
  WCHAR* wcharCopy = NULL;
  DISPID dispid = 3;

  for (i=0; i<0; i++)
    VariantInit(&vArg[i]);

  VariantInit(&vRet);
  hr = PropertyGet("Wert", 0, &vArg[0], &vRet);
  if (SUCCEEDED(hr) && (vRet.vt != 5))
    hr = VariantChangeType(&vRet, &vRet, 0, 5);
  if (SUCCEEDED(hr)) {
    ret = vRet.dblVal;
  }

  for (i=0; i<0; i++)
    VariantClear(&vArg[i]);
  if ((vRet.vt != VT_DISPATCH) && (vRet.vt != VT_UNKNOWN))
    VariantClear(&vRet);
  return ret;
}

