/////////////////////////////////////////////////////
//  header file of CSpezial
// Modan Designer V1.0001 (Tolq) generated File
// generated at 5.3.2005



#ifndef CSPEZIAL_H
#define CSPEZIAL_H


// MODANDESIGNER_BEGIN_INCLUDE
#include "Anzeige.h"
#ifdef WIN32
#include "PropertySheets.h"
#endif /* WIN32*/
// MODANDESIGNER_END_INCLUDE


// MODANDESIGNER_BEGIN_STATESTRUCT
typedef struct {
  char_t version[16];
  // insert the variables that define the state of your object
} CSPEZIAL_DATA;
// MODANDESIGNER_END_STATESTRUCT


/////////////////////////////////////////////////////
// Versionstring of CSpezial
// change on use
#define CSPEZIAL_VERSION "Version 01.0000"



// MODANDESIGNER_BEGIN_CLASS
class CSpezial : public CAnzeige
// MODANDESIGNER_END_CLASS
{

// MODANDESIGNER_BEGIN_CLASSDEFINITION
// don´t edit this part of the class definition
public:
  // construction/destruction
  CSpezial();
  virtual ~CSpezial() = 0;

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

protected:
  // virtual functions of baseclasses to overwrite
 virtual void IN_Text(STRING s);

// MODANDESIGNER_END_CLASSDEFINITION

// begin your class definition here
protected:
  // statevariable of the object
  CSPEZIAL_DATA m_data_CSpezial;

};

#endif
