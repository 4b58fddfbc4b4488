/////////////////////////////////////////////////////////
// Implementation of CSteuer
// Modan Designer V1.0001 (Tolq) generated File
// generated at 5.3.2005

#define STRICT


#include "TolqSystem.h"
#include "UDefTypes.h"

// MODANDESIGNER_BEGIN_INCLUDE
#include "Steuer.h"
// MODANDESIGNER_END_INCLUDE

#include "resource.h"


// MODANDESIGNER_BEGIN_NV_METHODS

// MODANDESIGNER_END_NV_METHODS


// MODANDESIGNER_BEGIN_USERMETHOD 5,-1
CSteuer::CSteuer()
// MODANDESIGNER_FUNCTION_BODY 5,-1
{
  OnCreate();
  strcpy (m_data_CSteuer.version, CSTEUER_VERSION);
  // Initialize your object here
}
// MODANDESIGNER_END_USERMETHOD 5,-1


// MODANDESIGNER_BEGIN_USERMETHOD 5,-2
CSteuer::~CSteuer()
// MODANDESIGNER_FUNCTION_BODY 5,-2
{
}
// MODANDESIGNER_END_USERMETHOD 5,-2


// MODANDESIGNER_BEGIN_USERMETHOD 5,-3
// returns the object's state memory to write it to database
HResult_t CSteuer::PackData()
// MODANDESIGNER_FUNCTION_BODY 5,-3
{
  WriteData((BYTE*) &m_data_CSteuer, sizeof(m_data_CSteuer));
  // exit this function with a call to the object's base class Pack function
  return CElemObjectUIOcx::PackData();
}
// MODANDESIGNER_END_USERMETHOD 5,-3


// MODANDESIGNER_BEGIN_USERMETHOD 5,-4
// gets the object's state memory from the database
HResult_t CSteuer::UnpackData()
// MODANDESIGNER_FUNCTION_BODY 5,-4
{
  byte_t* pData;
  uint32_t length=0;

  GetDataPtr (&pData, &length);
  if (pData && length == sizeof(CSTEUER_DATA) &&
      !strncmp (CSTEUER_VERSION, ((CSTEUER_DATA*)pData)->version, sizeof(m_data_CSteuer.version))) {
    memcpy (&m_data_CSteuer, pData, sizeof(m_data_CSteuer));
  }
  // exit this function with a call to the object's base class Unpack function
  return CElemObjectUIOcx::UnpackData();
}
// MODANDESIGNER_END_USERMETHOD 5,-4




// MODANDESIGNER_BEGIN_USERMETHOD -3,128
void CSteuer::OnGUIMessage (GUIMESSAGE* pGUIMessage)
// MODANDESIGNER_FUNCTION_BODY -3,128
{
  switch (pGUIMessage->Message) {
    case GUIMSG_INIT: {
      if ( GetHwnd(SHELL_VIEW) ) {
        HRESULT hr;
        HWND hwnd;
        RECT rect = {0, 0, 200, 200};
        CLSID clsid = {0x11223344, 0x5566, 0x7788, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff, 0x1};

        // Creating an object of Regler
        // ProgID Demo.Regler.1
        hr = Create(clsid, &rect, GetHwnd(SHELL_VIEW));
        if (SUCCEEDED(hr)) {
          SetPickRect(SHELL_VIEW, 1, FM_FILLED, &rect);
          SetMarkRect(SHELL_VIEW,&rect);
          hwnd = GetControlWnd();
          SetObjectWindow (hwnd, &rect, SHELL_VIEW);
        }
        else {
          // the object couldn´t be created
          char szMessage[256];
          LoadString(hInst, IDS_OBJECTNOTFOUND, szMessage, sizeof(szMessage));
          MessageBox(GetActiveWindow(), szMessage, "Regler", MB_OK);
        }
      }
      break;
    }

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
        ShowPropertyPage(GetHwnd(SHELL_VIEW), "CSteuer");
        SetChanged();
      }
      break;
    }
#endif /* WIN32 */


    default:
      break;
  }

  CElemObjectUIOcx::OnGUIMessage(pGUIMessage);
}
// MODANDESIGNER_END_USERMETHOD -3,128


// MODANDESIGNER_BEGIN_OCXEVENT 2,1
void CSteuer::Gedreht(long Winkel)
// MODANDESIGNER_OCXEVENT_BODY 2,1
{
  // Insert your code here!
}
// MODANDESIGNER_END_OCXEVENT 2,1


