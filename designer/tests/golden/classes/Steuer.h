/////////////////////////////////////////////////////
//  header file of CSteuer
// Modan Designer V1.0001 (Tolq) generated File
// generated at 5.3.2005



#ifndef CSTEUER_H
#define CSTEUER_H


// MODANDESIGNER_BEGIN_INCLUDE
// MODANDESIGNER_END_INCLUDE


// MODANDESIGNER_BEGIN_STATESTRUCT
typedef struct {
  char_t version[16];
  // insert the variables that define the state of your object
} CSTEUER_DATA;
// MODANDESIGNER_END_STATESTRUCT


/////////////////////////////////////////////////////
// Versionstring of CSteuer
// change on use
#define CSTEUER_VERSION "Version 01.0000"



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

protected:
  // virtual functions of baseclasses to overwrite
  virtual void OnGUIMessage (GUIMESSAGE* pGUIMessage);

// MODANDESIGNER_END_CLASSDEFINITION

// begin your class definition here
protected:
  // statevariable of the object
  CSTEUER_DATA m_data_CSteuer;

};

#endif
