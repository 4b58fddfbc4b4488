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
  int32_t zaehlerstand; // kept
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

  // userdefined io-functions
  // Wert setzen
private:
  void TOLQ_IN_Wert (void* TolqIn);
  void TOLQ_NV_IN_Wert(int32_t a, int32_t b);
protected:
  virtual void IN_Wert(int32_t a, int32_t b);

  // Summe
protected:
  void OUT_Summe(double_t s);

private:
  void TOLQ_Rechne(void* TolqIn);
  void TOLQ_NV_Rechne(int32_t x, double_t* y);
protected:
  virtual void Rechne(int32_t x, double_t* y);

  // Frage stellen
private:
  void TOLQ_Frage(void* TolqIn);
protected:
  void Frage(int32_t* q);

protected:
  // virtual functions of baseclasses to overwrite
  virtual void OnReset();
  virtual void OnStandardMessage(BSTMESSAGE* pBstMessage);

// MODANDESIGNER_END_CLASSDEFINITION

// begin your class definition here
protected:
  // statevariable of the object
  CZAEHLER_DATA m_data_CZaehler;

};

#endif
