/////////////////////////////////////////////////////
//  header file of CBasis
// Modan Designer V1.0001 (Tolq) generated File
// generated at 5.3.2005



#ifndef CBASIS_H
#define CBASIS_H


// MODANDESIGNER_BEGIN_INCLUDE
// MODANDESIGNER_END_INCLUDE


// MODANDESIGNER_BEGIN_STATESTRUCT
typedef struct {
  char_t version[16];
  // insert the variables that define the state of your object
} CBASIS_DATA;
// MODANDESIGNER_END_STATESTRUCT


/////////////////////////////////////////////////////
// Versionstring of CBasis
// change on use
#define CBASIS_VERSION "Version 01.0000"



// MODANDESIGNER_BEGIN_CLASS
class CBasis : public CElemObject
// MODANDESIGNER_END_CLASS
{

// MODANDESIGNER_BEGIN_CLASSDEFINITION
// don´t edit this part of the class definition
public:
  // construction/destruction
  CBasis();
  virtual ~CBasis() = 0;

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
  CBASIS_DATA m_data_CBasis;

};

#endif
