/////////////////////////////////////////////////////////
// Implementation of CSpezial
// Modan Designer V1.0001 (Tolq) generated File
// generated at 5.3.2005

#define STRICT


#include "TolqSystem.h"
#include "UDefTypes.h"

// MODANDESIGNER_BEGIN_INCLUDE
#include "Spezial.h"
// MODANDESIGNER_END_INCLUDE

#include "resource.h"


// MODANDESIGNER_BEGIN_NV_METHODS

// MODANDESIGNER_END_NV_METHODS


// MODANDESIGNER_BEGIN_USERMETHOD 4,-1
CSpezial::CSpezial()
// MODANDESIGNER_FUNCTION_BODY 4,-1
{
  OnCreate();
  strcpy (m_data_CSpezial.version, CSPEZIAL_VERSION);
  // Initialize your object here
}
// MODANDESIGNER_END_USERMETHOD 4,-1


// MODANDESIGNER_BEGIN_USERMETHOD 4,-2
CSpezial::~CSpezial()
// MODANDESIGNER_FUNCTION_BODY 4,-2
{
}
// MODANDESIGNER_END_USERMETHOD 4,-2


// MODANDESIGNER_BEGIN_USERMETHOD 4,-3
// returns the object's state memory to write it to database
HResult_t CSpezial::PackData()
// MODANDESIGNER_FUNCTION_BODY 4,-3
{
  WriteData((BYTE*) &m_data_CSpezial, sizeof(m_data_CSpezial));
  // exit this function with a call to the object's base class Pack function
  return CAnzeige::PackData();
}
// MODANDESIGNER_END_USERMETHOD 4,-3


// MODANDESIGNER_BEGIN_USERMETHOD 4,-4
// gets the object's state memory from the database
HResult_t CSpezial::UnpackData()
// MODANDESIGNER_FUNCTION_BODY 4,-4
{
  byte_t* pData;
  uint32_t length=0;

  GetDataPtr (&pData, &length);
  if (pData && length == sizeof(CSPEZIAL_DATA) &&
      !strncmp (CSPEZIAL_VERSION, ((CSPEZIAL_DATA*)pData)->version, sizeof(m_data_CSpezial.version))) {
    memcpy (&m_data_CSpezial, pData, sizeof(m_data_CSpezial));
  }
  // exit this function with a call to the object's base class Unpack function
  return CAnzeige::UnpackData();
}
// MODANDESIGNER_END_USERMETHOD 4,-4




// MODANDESIGNER_BEGIN_USERMETHOD 2,1
// 
void CSpezial::IN_Text(STRING s)
// MODANDESIGNER_FUNCTION_BODY 2,1
{
  // Insert your code here!
}
// MODANDESIGNER_END_USERMETHOD 2,1


// QUARRY_BEGIN_PROPDLGINTERFACE
#ifdef WIN32

void CSpezial::CopyProperties()
{
  CPropertySheets::CopyProperties();
}

void CSpezial::FreeCopiedProperties()
{
  CPropertySheets::FreeCopiedProperties();
}

void CSpezial::InsertPropertySheets (PROPSHEETPAGE **sheets, int *cPages)
{
  int anzPages = 2;   // number of propertypages to insert

  // call method of base class first
  CPropertySheets::InsertPropertySheets (sheets, cPages);

  *sheets = (PROPSHEETPAGE*) realloc(*sheets, sizeof(PROPSHEETPAGE)*(*cPages+anzPages)) ;
  ZeroMemory((*sheets)+*cPages, anzPages*sizeof(PROPSHEETPAGE));
  
  // first page
  (*sheets+*cPages+0)->dwSize	     = sizeof(PROPSHEETPAGE);
  (*sheets+*cPages+0)->dwFlags	   = PSP_USETITLE | PSP_USECALLBACK;
  (*sheets+*cPages+0)->hInstance	 = hInst;
  (*sheets+*cPages+0)->pszTemplate = MAKEINTRESOURCE(IDD_PROPSHEET1);      // id of property-sheet-page
  (*sheets+*cPages+0)->pszIcon	   = NULL;
  (*sheets+*cPages+0)->pfnDlgProc	 = NULL;
  (*sheets+*cPages+0)->pszTitle	   = MAKEINTRESOURCE(IDS_PROPSHEETNAME1); // title of property-sheet-page
  (*sheets+*cPages+0)->lParam		   = (long)this;
  (*sheets+*cPages+0)->pfnCallback = NULL;

  // second page
  (*sheets+*cPages+1)->dwSize	     = sizeof(PROPSHEETPAGE);
  (*sheets+*cPages+1)->dwFlags	   = PSP_USETITLE | PSP_USECALLBACK;
  (*sheets+*cPages+1)->hInstance	 = hInst;
  (*sheets+*cPages+1)->pszTemplate = MAKEINTRESOURCE(IDD_PROPSHEET2);      // id of property-sheet-page
  (*sheets+*cPages+1)->pszIcon	   = NULL;
  (*sheets+*cPages+1)->pfnDlgProc	 = NULL;
  (*sheets+*cPages+1)->pszTitle	   = MAKEINTRESOURCE(IDS_PROPSHEETNAME2); // title of property-sheet-page
  (*sheets+*cPages+1)->lParam		   = (long)this;
  (*sheets+*cPages+1)->pfnCallback = NULL;

  *cPages += anzPages;

}

void CSpezial::OnInitDialog(HWND hwnd)
{
  CPropertySheets::OnInitDialog(hwnd);
}

int CSpezial::ProcessWindowMessage (HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  return CPropertySheets::ProcessWindowMessage (hwnd, msg, wParam, lParam);
}

int CSpezial::OnApplyDialog(HWND hwnd)
{
  return CPropertySheets::OnApplyDialog(hwnd);
}

void CSpezial::RestoreProperties()
{
  CPropertySheets::RestoreProperties();
}

#endif /* WIN32 */

// QUARRY_END_PROPDLGINTERFACE
