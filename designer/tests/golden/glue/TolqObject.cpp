#define INITGUID
#define STRICT
#include "TolqSystem.h"
#include "TolqCreate.h"
DEFINE_GUID (CLSID_TOLQ, 0x1a2b3c4d, 0x5e6f, 0x7a8b, 0x9c, 0xd, 0x1e, 0x2f, 0x3a, 0x4b, 0x5c, 0x6d);
HRESULT CreateTolqObject(int intObjNr, CElemObjectUnknown** ppElemObject)
{
  switch (intObjNr) {
   case 1 : *ppElemObject = Create_CZaehler();
    break;
   case 2 : *ppElemObject = Create_CAnzeige();
    break;
   case 4 : *ppElemObject = Create_CSteuer();
    break;
    default:
      return E_FAIL;
  }
  return NO_ERROR;
  }
int GetTolqObjectCount()
{
  return 3;
}
