#include "TolqSystem.h"
#include "UDefTypes.h"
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
  void TOLQ_NV_IN_Wert(int32_t wert);
protected:
  virtual void IN_Wert(int32_t wert);

private:
  void TOLQ_IN_Ort (void* TolqIn);
  void TOLQ_NV_IN_Ort(int32_t x, int32_t y);
protected:
  virtual void IN_Ort(int32_t x, int32_t y);

  // Summe
protected:
  void OUT_Summe(int32_t summe);

protected:
  void OUT_Ziel(int32_t x, int32_t y);

protected:
  void OUT_Takt();

private:
  void TOLQ_Rechne(void* TolqIn);
  void TOLQ_NV_Rechne(int32_t x, double_t* y);
protected:
  virtual void Rechne(int32_t x, double_t* y);

  // Frage stellen
private:
  void TOLQ_Frage(void* TolqIn);
protected:
  void Frage(STRING frage, int32_t* antwort);


// MODANDESIGNER_END_CLASSDEFINITION
};



OBJ_PROC CZaehler::m_userEntrys[] = {
     (OBJ_PROC)TOLQ_IN_Wert,
     (OBJ_PROC)TOLQ_IN_Ort,
     (OBJ_PROC)TOLQ_Rechne,
     (OBJ_PROC)TOLQ_Frage,
  };

/////////////////////////////////////////////////////////
// OnCreate
// this function is called during construction of the object
void CZaehler::OnCreate()
{
	 m_vpPlace = NULL;
	 UESet(m_userEntrys, 4);
}

void CZaehler::TOLQ_IN_Wert(void* TolqIn)
{
  int32_t USERIn = *(int32_t*) TolqIn;
  TOLQ_NV_IN_Wert(USERIn);
}


void CZaehler::TOLQ_IN_Ort(void* TolqIn)
{
  PUNKT USERIn = *(PUNKT*) TolqIn;
  TOLQ_NV_IN_Ort(USERIn.x, USERIn.y);
}


void CZaehler::OUT_Summe(int32_t summe)
{
  int32_t anr = 1; // aktuelle Ausgangsnummer
  int32_t TolqOut;
  TolqOut = summe;
  MessageFromElObj(anr, &TolqOut, sizeof(TolqOut));
}


void CZaehler::OUT_Ziel(int32_t x, int32_t y)
{
  int32_t anr = 2; // aktuelle Ausgangsnummer
  PUNKT TolqOut;
  TolqOut.x = x;
  TolqOut.y = y;
  MessageFromElObj(anr, &TolqOut, sizeof(TolqOut));
}


void CZaehler::OUT_Takt()
{
  int32_t anr = 3; // aktuelle Ausgangsnummer
  MessageFromElObj(anr, IMPULS, sizeof(IMPULS));
}


void CZaehler::TOLQ_Rechne(void* TolqIn)
{
  int32_t anr = 4; // aktuelle Ausgangsnummer
  int32_t USERIn = *(int32_t*) TolqIn;
  static double_t USEROut;
  memset(&USEROut, 0, sizeof(USEROut));
  Rechne(USERIn, &USEROut);
  MessageFromElObj(anr, &USEROut, sizeof(USEROut));
}


void CZaehler::TOLQ_Frage(void* TolqIn)
{
  if (m_vpPlace && TolqIn) {
    *(int32_t*) m_vpPlace = *(int32_t*) TolqIn;
    m_vpPlace = NULL;
  }
}


void CZaehler::Frage(STRING frage, int32_t* antwort)
{
  int32_t anr = 5; // aktuelle Ausgangsnummer
  int32_t TolqIn;
  STRING TolqOut;
  TolqOut = frage;
  m_vpPlace = &TolqIn;
  MessageFromElObj(anr, &TolqOut, sizeof(TolqOut));
  if (m_vpPlace == NULL) {
    *antwort = TolqIn;
  }
  m_vpPlace = NULL;
}


