#include "TolqSystem.h"
#include "UDefTypes.h"
#ifdef WIN32
#include "PropertySheets.h"
#endif /* WIN32*/
#ifdef WIN32
#include "PropertySheets.h"
#endif /* WIN32*/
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


// MODANDESIGNER_END_CLASSDEFINITION
};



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

  // userdefined io-functions
private:
  void TOLQ_IN_Text (void* TolqIn);
  void TOLQ_NV_IN_Text(STRING text);
protected:
  virtual void IN_Text(STRING text);


// MODANDESIGNER_END_CLASSDEFINITION
};



OBJ_PROC CSpezial::m_userEntrys[] = {
     (OBJ_PROC)TOLQ_IN_Text,
  };

/////////////////////////////////////////////////////////
// OnCreate
// this function is called during construction of the object
void CSpezial::OnCreate()
{
	 m_vpPlace = NULL;
	 UESet(m_userEntrys, 1);
}

void CSpezial::TOLQ_IN_Text(void* TolqIn)
{
  STRING USERIn = *(STRING*) TolqIn;
  TOLQ_NV_IN_Text(USERIn);
}


