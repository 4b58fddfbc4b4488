// TolqDate, the library of date and time components: its identifier and its catalogue.
#pragma once
#include <windows.h>

#include "framework/ElemObject.h"

// {892461E3-870C-42A9-8E94-162748300D60}
inline constexpr CLSID CLSID_TolqDate = {0x892461E3, 0x870C, 0x42A9, {0x8E, 0x94, 0x16, 0x27, 0x48, 0x30, 0x0D, 0x60}};

namespace tolq::date {

enum DateType {
  kTypeSchaltjahr = 1,
  kTypeTagesnummer = 2,
  kTypeMonat = 3,
  kTypeKonvMonatZuZahl = 4,
  kTypeKonvZahlZuMonat = 5,
  kTypeKonvWochentagZuZahl = 6,
  kTypeKonvertZahlZuWochentag = 7,
  kTypeWochentag = 8,
  kTypeDatum = 9,
  kTypeTagImMonat = 10,
  kTypeOstersonntag = 11,
  kTypeDatumSplitten = 12,
  kTypeHeute = 13,
  kTypeJetzt = 14,
  kTypeJetzt2 = 15,
  kTypeMillisekundenSeitWinStart = 16,
};
inline constexpr int kDateClassCount = 16;

// The element of a catalogue type: S_OK (null when memory ran out), E_FAIL for another number.
HRESULT CreateDateElement(int type, CElemObjectUnknown** element);

}  // namespace tolq::date
