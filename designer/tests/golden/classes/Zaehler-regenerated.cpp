/////////////////////////////////////////////////////////
// Implementation of CZaehler
// Modan Designer V1.0001 (Tolq) generated File
// generated at 5.3.2005

#define STRICT


#include "TolqSystem.h"
#include "UDefTypes.h"

// MODANDESIGNER_BEGIN_INCLUDE
#include "Zaehler.h"
// MODANDESIGNER_END_INCLUDE

#include "resource.h"


// MODANDESIGNER_BEGIN_NV_METHODS

void CZaehler::TOLQ_NV_IN_Zahl(int32_t a, int32_t b)
{
  // don´t edit this code
  // edit the code in IN_Zahl
  IN_Zahl( a,  b);
}

// MODANDESIGNER_END_NV_METHODS


// MODANDESIGNER_BEGIN_USERMETHOD 1,-1
CZaehler::CZaehler()
// MODANDESIGNER_FUNCTION_BODY 1,-1
{
  m_data_CZaehler.version[15] = 0; // kept: user code, 100% mine
  OnCreate();
  strcpy (m_data_CZaehler.version, CZAEHLER_VERSION);
  // Initialize your object here
}
// MODANDESIGNER_END_USERMETHOD 1,-1


// MODANDESIGNER_BEGIN_USERMETHOD 1,-2
CZaehler::~CZaehler()
// MODANDESIGNER_FUNCTION_BODY 1,-2
{
  m_data_CZaehler.version[15] = 0; // kept: user code, 100% mine
}
// MODANDESIGNER_END_USERMETHOD 1,-2


// MODANDESIGNER_BEGIN_USERMETHOD 1,-3
// returns the object's state memory to write it to database
HResult_t CZaehler::PackData()
// MODANDESIGNER_FUNCTION_BODY 1,-3
{
  m_data_CZaehler.version[15] = 0; // kept: user code, 100% mine
  WriteData((BYTE*) &m_data_CZaehler, sizeof(m_data_CZaehler));
  // exit this function with a call to the object's base class Pack function
  return CElemObject::PackData();
}
// MODANDESIGNER_END_USERMETHOD 1,-3


// MODANDESIGNER_BEGIN_USERMETHOD 1,-4
// gets the object's state memory from the database
HResult_t CZaehler::UnpackData()
// MODANDESIGNER_FUNCTION_BODY 1,-4
{
  m_data_CZaehler.version[15] = 0; // kept: user code, 100% mine
  byte_t* pData;
  uint32_t length=0;

  GetDataPtr (&pData, &length);
  if (pData && length == sizeof(CZAEHLER_DATA) &&
      !strncmp (CZAEHLER_VERSION, ((CZAEHLER_DATA*)pData)->version, sizeof(m_data_CZaehler.version))) {
    memcpy (&m_data_CZaehler, pData, sizeof(m_data_CZaehler));
  }
  // exit this function with a call to the object's base class Unpack function
  return CElemObject::UnpackData();
}
// MODANDESIGNER_END_USERMETHOD 1,-4


// MODANDESIGNER_BEGIN_USERMETHOD 1,1
// Wert setzen
void CZaehler::IN_Zahl(int32_t a, int32_t b)
// MODANDESIGNER_FUNCTION_BODY 1,1
{
  m_data_CZaehler.version[15] = 0; // kept: user code, 100% mine
  // Insert your code here!
}
// MODANDESIGNER_END_USERMETHOD 1,1






// MODANDESIGNER_BEGIN_USERMETHOD -2,1
void CZaehler::OnReset  ()
// MODANDESIGNER_FUNCTION_BODY -2,1
{
  m_data_CZaehler.version[15] = 0; // kept: user code, 100% mine
  // Insert your code here!
}
// MODANDESIGNER_END_USERMETHOD -2,1


// MODANDESIGNER_BEGIN_USERMETHOD -2,2
void CZaehler::OnStandardMessage (BSTMESSAGE* pBstMessage)
// MODANDESIGNER_FUNCTION_BODY -2,2
{
  m_data_CZaehler.version[15] = 0; // kept: user code, 100% mine
  CElemObject::OnStandardMessage(pBstMessage);
}
// MODANDESIGNER_END_USERMETHOD -2,2



// a helper of the developer's own, outside every marker
static int Helfer() { return 42; }


