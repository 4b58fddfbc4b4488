// The COM interface generator: the registered COM classes of the machine (ActiveX controls
// left out), the interfaces and members of a chosen class described by the type-information
// service from its registered type library, their CLSID and IID texts on the clipboard, and a
// C++ wrapper class written for a chosen interface. Dialog 257 shows them in two trees.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "OleWrapper.h"
#include "PtrList.h"

namespace tolq::designer {

// One registered COM class and, once loaded, the interfaces of its type library with their
// members.
class CCOMInterfaceInfo : public CPtr {
 public:
  CCOMInterfaceInfo(std::string name, std::string progId, const CLSID& clsid)
      : name(std::move(name)), progId(std::move(progId)), clsid(clsid) {}
  ~CCOMInterfaceInfo() override { ReleaseTypeInfo(); }
  CCOMInterfaceInfo(const CCOMInterfaceInfo&) = delete;
  CCOMInterfaceInfo& operator=(const CCOMInterfaceInfo&) = delete;

  bool SameClsid(const CCOMInterfaceInfo& other) const { return IsEqualCLSID(clsid, other.clsid) != 0; }

  // "Create Instanz": asks the type-information service for the class's interfaces and their
  // members. The class counts as loaded from the start, also when this fails.
  bool LoadTypeInfo();
  // Frees the interfaces and their members; nothing when the class is not loaded.
  void ReleaseTypeInfo();
  bool Loaded() const { return loaded_; }
  const std::vector<generate::OcxInterfaceDesc>& Interfaces() const { return interfaces_; }

  std::string name;
  std::string progId;
  CLSID clsid;

 private:
  std::vector<generate::OcxInterfaceDesc> interfaces_;
  bool loaded_ = false;
};

// Appends every class below HKEY_CLASSES_ROOT\CLSID that has a name and a "ProgID" and no
// "Control" key; false when "CLSID" cannot be opened.
bool EnumComClasses(CPtrList& list);

// The tree text of a class: "<name> [<ProgID>]".
std::string ComClassText(const CCOMInterfaceInfo& info);
// The signature of a member as the dialog shows it: result type, name and the parameters with
// their directions (the flags' in and out bits; optional, retval and the others do not count).
std::string ComMemberSignature(const OcxMemberDesc& member);
// Places the text on the clipboard (CF_TEXT); false when it could not.
bool CopyTextToClipboard(HWND owner, const std::string& text);
// Writes the wrapper class of the interface under the file name of `chosenPath` (its
// extension dropped) with ".h" and ".cpp" into its folder: the writer's code.
int WriteComWrapperFiles(generate::GenerationRun& run, const std::string& chosenPath, const CLSID& clsid,
                         const generate::OcxInterfaceDesc& iface);

// Dialog 257 over the parent with the registered classes; the wrappers are written with the
// run's document settings and failed-file list. 0.
int ShowComInterfaces(HWND parent, generate::GenerationRun& run);
INT_PTR CALLBACK ComInterfacesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tolq::designer
