/*
 * Maps a catalogue number to a freshly allocated component through a single switch. Allocation
 * uses the non-throwing new, so running out of memory does not change the result code: the caller
 * gets S_OK with a null element and has to test the pointer as well as the HRESULT.
 */
#include "DateLibrary.h"

#include <new>

#include "DateElements.h"

namespace tolq::date {

HRESULT CreateDateElement(int type, CElemObjectUnknown** element) {
  switch (type) {
    case kTypeSchaltjahr: *element = new (std::nothrow) CSchaltjahr; return S_OK;
    case kTypeTagesnummer: *element = new (std::nothrow) CTagesnummer; return S_OK;
    case kTypeMonat: *element = new (std::nothrow) CMonat; return S_OK;
    case kTypeKonvMonatZuZahl: *element = new (std::nothrow) CKonvMonat_zu_Zahl; return S_OK;
    case kTypeKonvZahlZuMonat: *element = new (std::nothrow) CKonvZahl_zu_Monat; return S_OK;
    case kTypeKonvWochentagZuZahl: *element = new (std::nothrow) CKonvWochentag_zu_Zahl; return S_OK;
    case kTypeKonvertZahlZuWochentag: *element = new (std::nothrow) CKonvertZahl_zu_Wochentag; return S_OK;
    case kTypeWochentag: *element = new (std::nothrow) CWochentag; return S_OK;
    case kTypeDatum: *element = new (std::nothrow) CDatum; return S_OK;
    case kTypeTagImMonat: *element = new (std::nothrow) CTag_im_Monat; return S_OK;
    case kTypeOstersonntag: *element = new (std::nothrow) COstersonntag; return S_OK;
    case kTypeDatumSplitten: *element = new (std::nothrow) CDatum_splitten; return S_OK;
    case kTypeHeute: *element = new (std::nothrow) CHeute; return S_OK;
    case kTypeJetzt: *element = new (std::nothrow) CJetzt; return S_OK;
    case kTypeJetzt2: *element = new (std::nothrow) CJetzt2; return S_OK;
    case kTypeMillisekundenSeitWinStart: *element = new (std::nothrow) CMillisekunden_seit_WinStart; return S_OK;
    // An unknown number leaves *element as the caller set it, so the pointer means nothing after
    // E_FAIL unless it was initialised beforehand.
    default: return E_FAIL;
  }
}

}  // namespace tolq::date
