//////////////////////////////////////////////////////////////////////
// abc.cpp
// Tolq Tolqide generated file
// for OS/9 Dynamic Link Module abc

#define _OPT_PROTOS
#include "sorvaos.h"
#include "DLModule.h"
#include "abc.h"

//////////////////////////////////////////////////////////////////////
// constructor

CDLMabc::CDLMabc() : CDLModule("abc")
{
}

//////////////////////////////////////////////////////////////////////
// MessageFromSorvstein handles all sorvagram output

void CDLMabc::MessageFromSorvstein(int32_t anr, void* pData)
{
	switch(anr) {
		case 0:
			MsgFromErgebnis_00((float_t*)pData);
			break;
		case 1:
			MsgFromFertig_01();
			break;
		case 2:
			MsgFromWahl_02((Wahl*)pData);
			break;
	}
}

//////////////////////////////////////////////////////////////////////
// Funktions for all sorvagram inputs

void CDLMabc::MsgToStart_00()
{
	MessageToSorvstein(0, 0);
}

void CDLMabc::MsgTo_2_Wert_01(Au_en* pData)
{
	MessageToSorvstein(1, (void*) pData);
}

void CDLMabc::MsgToListe_03(Liste* pData)
{
	MessageToSorvstein(3, (void*) pData);
}

//////////////////////////////////////////////////////////////////////
// Funktions for all sorvagram outputs

void CDLMabc::MsgFromErgebnis_00(float_t* pData)
{
	// Insert your Code here!
}

void CDLMabc::MsgFromFertig_01()
{
	// Insert your Code here!
}

void CDLMabc::MsgFromWahl_02(Wahl* pData)
{
	// Insert your Code here!
}

