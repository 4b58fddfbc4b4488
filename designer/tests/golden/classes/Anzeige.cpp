/////////////////////////////////////////////////////////
// Implementation of CAnzeige
// Modan Designer V1.0001 (Tolq) generated File
// generated at 5.3.2005

#define STRICT


#include "TolqSystem.h"
#include "UDefTypes.h"

// MODANDESIGNER_BEGIN_INCLUDE
#include "Anzeige.h"
// MODANDESIGNER_END_INCLUDE

#include "resource.h"


// MODANDESIGNER_BEGIN_NV_METHODS

void CAnzeige::TOLQ_NV_IN_Text(STRING s)
{
  // don´t edit this code
  // edit the code in IN_Text
  IN_Text( s);
}

// MODANDESIGNER_END_NV_METHODS


// MODANDESIGNER_BEGIN_USERMETHOD 2,-1
CAnzeige::CAnzeige()
// MODANDESIGNER_FUNCTION_BODY 2,-1
{
  OnCreate();
  strcpy (m_data_CAnzeige.version, CANZEIGE_VERSION);
  // Initialize your object here
}
// MODANDESIGNER_END_USERMETHOD 2,-1


// MODANDESIGNER_BEGIN_USERMETHOD 2,-2
CAnzeige::~CAnzeige()
// MODANDESIGNER_FUNCTION_BODY 2,-2
{
}
// MODANDESIGNER_END_USERMETHOD 2,-2


// MODANDESIGNER_BEGIN_USERMETHOD 2,-3
// returns the object's state memory to write it to database
HResult_t CAnzeige::PackData()
// MODANDESIGNER_FUNCTION_BODY 2,-3
{
  WriteData((BYTE*) &m_data_CAnzeige, sizeof(m_data_CAnzeige));
  // exit this function with a call to the object's base class Pack function
  return CElemObjectUI::PackData();
}
// MODANDESIGNER_END_USERMETHOD 2,-3


// MODANDESIGNER_BEGIN_USERMETHOD 2,-4
// gets the object's state memory from the database
HResult_t CAnzeige::UnpackData()
// MODANDESIGNER_FUNCTION_BODY 2,-4
{
  byte_t* pData;
  uint32_t length=0;

  GetDataPtr (&pData, &length);
  if (pData && length == sizeof(CANZEIGE_DATA) &&
      !strncmp (CANZEIGE_VERSION, ((CANZEIGE_DATA*)pData)->version, sizeof(m_data_CAnzeige.version))) {
    memcpy (&m_data_CAnzeige, pData, sizeof(m_data_CAnzeige));
  }
  // exit this function with a call to the object's base class Unpack function
  return CElemObjectUI::UnpackData();
}
// MODANDESIGNER_END_USERMETHOD 2,-4


// MODANDESIGNER_BEGIN_USERMETHOD 2,1
// 
void CAnzeige::IN_Text(STRING s)
// MODANDESIGNER_FUNCTION_BODY 2,1
{
  // Insert your code here!
}
// MODANDESIGNER_END_USERMETHOD 2,1




// MODANDESIGNER_BEGIN_USERMETHOD -3,16
#ifdef WIN32
void CAnzeige::OnDraw (int view, HDC hdc, RECT* pDrawRect)
// MODANDESIGNER_FUNCTION_BODY -3,16
{
  //Modify this memberfunction
  CElemObjectUI::OnDraw (view, hdc, pDrawRect);
}
// MODANDESIGNER_END_USERMETHOD -3,16
#endif /* WIN32 */


// MODANDESIGNER_BEGIN_USERMETHOD -3,32
#ifdef WIN32
void CAnzeige::OnMouseMessage (MOUSEMESSAGE* pMouseMessage)
// MODANDESIGNER_FUNCTION_BODY -3,32
{
  //Modify this memberfunction
  switch(pMouseMessage->Message) {
    case MMSG_MOUSEMOVE:
    break;
    default:
    break;
  }
  CElemObjectUI::OnMouseMessage(pMouseMessage);
}
#endif /* WIN32 */
// MODANDESIGNER_END_USERMETHOD -3,32


// MODANDESIGNER_BEGIN_USERMETHOD -3,64
#ifdef WIN32
void CAnzeige::OnKeyMessage (KEYMESSAGE* pKeyMessage)
// MODANDESIGNER_FUNCTION_BODY -3,64
{
  //Modify this member function
  switch(pKeyMessage->Message) {
    default:
    break;
  }
  CElemObjectUI::OnKeyMessage(pKeyMessage);
}
#endif /* WIN32 */
// MODANDESIGNER_END_USERMETHOD -3,64


// MODANDESIGNER_BEGIN_USERMETHOD -3,128
void CAnzeige::OnGUIMessage (GUIMESSAGE* pGUIMessage)
// MODANDESIGNER_FUNCTION_BODY -3,128
{
  switch (pGUIMessage->Message) {

#ifdef WIN32
    case GUIMSG_MARKSINGLEOBJ: {
      short MenuId = *(short*) pGUIMessage->vpParam;
      int view = pGUIMessage->intParam;
      if (MenuId == GetPickSegmentId(view))
        SetObjectMenu(view, LoadMenu(hInst, MAKEINTRESOURCE(IDM_MENU)));
      break;
    }
#endif /* WIN32 */

#ifdef WIN32
    case GUIMSG_MENUSELECT: {
      // compare with the IDs of the menuitems
      if ( (*(int*) pGUIMessage->vpParam) == IDM_MENUITEM ) {
        // Insert the code that handles the selection of that menuitem
      }
      break;
    }
#endif /* WIN32 */


    default:
      break;
  }

  CElemObjectUI::OnGUIMessage(pGUIMessage);
}
// MODANDESIGNER_END_USERMETHOD -3,128


// QUARRY_BEGIN_PROPDLGINTERFACE
#ifdef WIN32

void CAnzeige::CopyProperties()
{
  CPropertySheets::CopyProperties();
}

void CAnzeige::FreeCopiedProperties()
{
  CPropertySheets::FreeCopiedProperties();
}

void CAnzeige::InsertPropertySheets (PROPSHEETPAGE **sheets, int *cPages)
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

void CAnzeige::OnInitDialog(HWND hwnd)
{
  CPropertySheets::OnInitDialog(hwnd);
}

int CAnzeige::ProcessWindowMessage (HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  return CPropertySheets::ProcessWindowMessage (hwnd, msg, wParam, lParam);
}

int CAnzeige::OnApplyDialog(HWND hwnd)
{
  return CPropertySheets::OnApplyDialog(hwnd);
}

void CAnzeige::RestoreProperties()
{
  CPropertySheets::RestoreProperties();
}

#endif /* WIN32 */

// QUARRY_END_PROPDLGINTERFACE
