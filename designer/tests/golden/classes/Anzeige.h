/////////////////////////////////////////////////////
//  header file of CAnzeige
// Modan Designer V1.0001 (Tolq) generated File
// generated at 5.3.2005



#ifndef CANZEIGE_H
#define CANZEIGE_H


// MODANDESIGNER_BEGIN_INCLUDE
#ifdef WIN32
#include "PropertySheets.h"
#endif /* WIN32*/
// MODANDESIGNER_END_INCLUDE


// MODANDESIGNER_BEGIN_STATESTRUCT
typedef struct {
  char_t version[16];
  // insert the variables that define the state of your object
} CANZEIGE_DATA;
// MODANDESIGNER_END_STATESTRUCT


/////////////////////////////////////////////////////
// Versionstring of CAnzeige
// change on use
#define CANZEIGE_VERSION "Version 01.0000"



// MODANDESIGNER_BEGIN_CLASS
class CAnzeige : public CElemObjectUI
#ifdef WIN32
, public CPropertySheets
#endif /* WIN32 */
// MODANDESIGNER_END_CLASS
{

// MODANDESIGNER_BEGIN_CLASSDEFINITION
// don´t edit this part of the class definition
public:
  // construction/destruction
  CAnzeige();
  virtual ~CAnzeige();

#ifdef WIN32
protected:
  virtual void CopyProperties();
  virtual void FreeCopiedProperties();
  virtual void InsertPropertySheets (PROPSHEETPAGE **sheets, int *cPages);

public:
  virtual void OnInitDialog(HWND hwnd);
  virtual int ProcessWindowMessage (HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  virtual int OnApplyDialog(HWND hwnd);
  virtual void RestoreProperties();

#endif /* WIN32 */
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

  // userdefined io-functions
private:
  void TOLQ_IN_Text (void* TolqIn);
  void TOLQ_NV_IN_Text(STRING s);
protected:
  virtual void IN_Text(STRING s);

protected:
  // virtual functions of baseclasses to overwrite
#ifdef WIN32
  virtual void OnDraw(int view, HDC hdc, RECT* pDrawRect);
#endif /* WIN32 */
#ifdef WIN32
  virtual void OnMouseMessage(MOUSEMESSAGE* pMouseMessage);
#endif /* WIN32 */
#ifdef WIN32
  virtual void OnKeyMessage(KEYMESSAGE* pKeyMessage);
#endif /* WIN32 */
  virtual void OnGUIMessage (GUIMESSAGE* pGUIMessage);

// MODANDESIGNER_END_CLASSDEFINITION

// begin your class definition here
protected:
  // statevariable of the object
  CANZEIGE_DATA m_data_CAnzeige;

};

#endif
