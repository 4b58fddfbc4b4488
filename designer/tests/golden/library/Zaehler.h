/////////////////////////////////////////////////////
//  header file of CZaehler
// Modan Designer V1.0001 (Tolq) generated File
// generated at 5.3.2005



#ifndef CZAEHLER_H
#define CZAEHLER_H


// MODANDESIGNER_BEGIN_INCLUDE
// MODANDESIGNER_END_INCLUDE


// MODANDESIGNER_BEGIN_STATESTRUCT
typedef struct {
  char_t version[16];
  // insert the variables that define the state of your object
} CZAEHLER_DATA;
// MODANDESIGNER_END_STATESTRUCT


/////////////////////////////////////////////////////
// Versionstring of CZaehler
// change on use
#define CZAEHLER_VERSION "Version 01.0000"



// MODANDESIGNER_BEGIN_CLASS
class CZaehler : public CElemObject
// MODANDESIGNER_END_CLASS
{

// MODANDESIGNER_BEGIN_CLASSDEFINITION
// don´t edit this part of the class definition
public:
  // construction/destruction
  CZaehler();
  virtual ~CZaehler();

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

// begin your class definition here
protected:
  // statevariable of the object
  CZAEHLER_DATA m_data_CZaehler;

};

#endif
