/////////////////////////////////////////////////////
//  header file of CFoo
// Modan Designer V1.0001 (Tolq) generated File
// generated at 5.3.2005



#ifndef CFOO_H
#define CFOO_H


// MODANDESIGNER_BEGIN_INCLUDE
// MODANDESIGNER_END_INCLUDE


// MODANDESIGNER_BEGIN_STATESTRUCT
typedef struct {
  char_t version[16];
  // insert the variables that define the state of your object
} CFOO_DATA;
// MODANDESIGNER_END_STATESTRUCT


/////////////////////////////////////////////////////
// Versionstring of CFoo
// change on use
#define CFOO_VERSION "Version 01.0000"



// MODANDESIGNER_BEGIN_CLASS
class CFoo : public CElemObjectUI
// MODANDESIGNER_END_CLASS
{

// MODANDESIGNER_BEGIN_CLASSDEFINITION
// don´t edit this part of the class definition
public:
  // construction/destruction
  CFoo();
  virtual ~CFoo();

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
  void TOLQ_IN_A (void* TolqIn);
  void TOLQ_NV_IN_A(int32_t v);
protected:
  virtual void IN_A(int32_t v);

protected:
  void OUT_B(double_t r);


// MODANDESIGNER_END_CLASSDEFINITION

// begin your class definition here
protected:
  // statevariable of the object
  CFOO_DATA m_data_CFoo;

};

#endif
