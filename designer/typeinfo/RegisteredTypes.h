// The registered type library of a COM class, found through the registry without creating
// the class: the library id below the class's "TypeLib" key, the highest version registered
// for that library, loaded with LoadRegTypeLib. The type informations a caller works with are
// handed out as small handles (1, 2, ...) that stay valid until the next load.
#pragma once
#include <windows.h>
#include <oaidl.h>

#include <vector>

#include "base/Handles.h"

namespace tolq::typeinfo {

// The library of a registered class; REGDB_E_CLASSNOTREG without a class key,
// TYPE_E_LIBNOTREGISTERED without a readable "TypeLib" key or a registered version, or the
// failure of LoadRegTypeLib (a missing or damaged library file).
HRESULT LoadClassTypeLibrary(REFCLSID clsid, ITypeLib** out);

class RegisteredTypes {
 public:
  // Forgets the previous library and its handles first.
  HRESULT Load(REFCLSID clsid);
  ITypeLib* Library() const { return library_.get(); }
  const CLSID& Clsid() const { return clsid_; }

  // The handle of a type information (the same one for the same object); 0 for null.
  int HandleOf(ITypeInfo* info);
  // The type information at the library's index as a handle; 0 when there is none.
  int HandleAt(int index);
  // Null for 0 and for handles not handed out since the last load.
  ITypeInfo* InfoOf(int handle) const;

 private:
  CLSID clsid_ = {};
  ComPtr<ITypeLib> library_;
  std::vector<ComPtr<ITypeInfo>> handles_;
};

}  // namespace tolq::typeinfo
