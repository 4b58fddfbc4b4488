// TolqFGen2, the formula library: its identifier, its catalogue by type number, and the
// register of the formula components that configure their calculators (the pointers its
// inner elements pass to each other are guarded by tolq::InFlight).
#pragma once
#include <windows.h>

#include "framework/ElemObject.h"
#include "framework/InFlight.h"

// {1A712DED-339B-4E2F-BA69-EACB0A6E0383}
inline constexpr CLSID CLSID_TolqFGen2 = {0x1A712DED, 0x339B, 0x4E2F, {0xBA, 0x69, 0xEA, 0xCB, 0x0A, 0x6E, 0x03, 0x83}};

namespace tolq::fgen2 {

class CKnoten;
class CVarList;

enum FGen2Type { kTypeGenerator = 1, kTypeKonverter = 2, kTypeCalculator = 3 };
inline constexpr int kFGen2ClassCount = 3;

// The element of a catalogue type: S_OK (null when memory ran out), E_FAIL for another number.
HRESULT CreateFGen2Element(int type, CElemObjectUnknown** element);

// What a formula component hands its calculator with standard message 12.
class FormulaHolder {
 public:
  virtual const CKnoten* HeldTree() const = 0;
  virtual const CVarList& HeldVariables() const = 0;
  virtual bool HeldAllSetOption() const = 0;

 protected:
  ~FormulaHolder() = default;
};

// The live formula components, by the pointer they send as standard message 12's data.
void RegisterHolder(const void* identity, const FormulaHolder* holder);
void UnregisterHolder(const void* identity);
// The holder registered under the pointer, or null for anything else.
const FormulaHolder* FindHolder(const void* identity);

}  // namespace tolq::fgen2
