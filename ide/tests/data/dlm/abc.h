//////////////////////////////////////////////////////////////////////
// abc.h
// Tolq Tolqide generated headerfile
// for OS/9 Dynamic Link Module abc

#ifndef _abc_HEADER_INCLUDED_
#define _abc_HEADER_INCLUDED_

#define _OPT_PROTOS
#include <module.h>
#include "sorva.h"
#include "sorvaos.h"
#include "DLModule.h"

//////////////////////////////////////////////////////////////////////
// Nonstandard datatypes used by Wevra inputs and outputs

typedef struct _Innen {
	int32_t selem01;
	bool_t selem02;
} Innen;


typedef int32_t Zahl

;typedef struct _Au_en {
	Innen selem01;
	STRING selem02;
	Zahl selem03;
} Au_en;


typedef struct _Liste {
	int32_t  count;
	int32_t* dims;
	Innen* pData;
} Liste;


typedef struct _Wahl {
	int32_t  type;
	union {
		float_t uelem01;
		Au_en uelem02;
	};
} Wahl;


//////////////////////////////////////////////////////////////////////
// Wrapper class CDLMabc for sorvagram

class CDLMabc : public CDLModule {
public:
	CDLMabc();
	void MessageFromSorvstein(int32_t anr, void* pData);
	void MsgToStart_00();
	void MsgTo_2_Wert_01(Au_en* pData);
	void MsgToListe_03(Liste* pData);
	void MsgFromErgebnis_00(float_t* pData);
	void MsgFromFertig_01();
	void MsgFromWahl_02(Wahl* pData);
};

#endif
