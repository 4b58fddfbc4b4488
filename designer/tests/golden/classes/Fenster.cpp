/////////////////////////////////////////////////////////
// Implementation of CFenster
// Modan Designer V1.0001 (Tolq) generated File
// generated at 5.3.2005

#define STRICT


#include "TolqSystem.h"
#include "UDefTypes.h"

// MODANDESIGNER_BEGIN_INCLUDE
#include "Fenster.h"
// MODANDESIGNER_END_INCLUDE

#include "resource.h"


// MODANDESIGNER_BEGIN_NV_METHODS

void CFenster::TOLQ_NV_IN_Start()
{
  // don´t edit this code
  // edit the code in IN_Start
  IN_Start();
}

// MODANDESIGNER_END_NV_METHODS


// MODANDESIGNER_BEGIN_USERMETHOD 3,-1
CFenster::CFenster()
// MODANDESIGNER_FUNCTION_BODY 3,-1
{
  OnCreate();
  strcpy (m_data_CFenster.version, CFENSTER_VERSION);
  // Initialize your object here
}
// MODANDESIGNER_END_USERMETHOD 3,-1


// MODANDESIGNER_BEGIN_USERMETHOD 3,-2
CFenster::~CFenster()
// MODANDESIGNER_FUNCTION_BODY 3,-2
{
}
// MODANDESIGNER_END_USERMETHOD 3,-2


// MODANDESIGNER_BEGIN_USERMETHOD 3,-3
// returns the object's state memory to write it to database
HResult_t CFenster::PackData()
// MODANDESIGNER_FUNCTION_BODY 3,-3
{
  WriteData((BYTE*) &m_data_CFenster, sizeof(m_data_CFenster));
  // exit this function with a call to the object's base class Pack function
  return CElemObjectUIWindow::PackData();
}
// MODANDESIGNER_END_USERMETHOD 3,-3


// MODANDESIGNER_BEGIN_USERMETHOD 3,-4
// gets the object's state memory from the database
HResult_t CFenster::UnpackData()
// MODANDESIGNER_FUNCTION_BODY 3,-4
{
  byte_t* pData;
  uint32_t length=0;

  GetDataPtr (&pData, &length);
  if (pData && length == sizeof(CFENSTER_DATA) &&
      !strncmp (CFENSTER_VERSION, ((CFENSTER_DATA*)pData)->version, sizeof(m_data_CFenster.version))) {
    memcpy (&m_data_CFenster, pData, sizeof(m_data_CFenster));
  }
  // exit this function with a call to the object's base class Unpack function
  return CElemObjectUIWindow::UnpackData();
}
// MODANDESIGNER_END_USERMETHOD 3,-4


// MODANDESIGNER_BEGIN_USERMETHOD 3,1
// 
void CFenster::IN_Start()
// MODANDESIGNER_FUNCTION_BODY 3,1
{
  // Insert your code here!
}
// MODANDESIGNER_END_USERMETHOD 3,1




void CFenster::OnCreateWindow()
{
  // Insert your code here!
}
