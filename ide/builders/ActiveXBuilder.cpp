#include "ide/builders/ActiveXBuilder.h"

#include "base/FileReplacement.h"
#include "base/Handles.h"
#include "base/MessageBox.h"
#include "framework/Module.h"
#include "ide/builders/ApplicationBuilder.h"
#include "ide/core/AppState.h"
#include "ide/core/IdeRes.h"
#include "ide/core/ServiceSettings.h"

namespace {

constexpr const char* kControlStub = "stub\\axstub.stu";
// The type library beside a control: the control's path and this.
constexpr char kLibraryExtension[] = ".tlb";

void Check(HRESULT result) {
  if (FAILED(result))
    throw XCom(result);
}

void ShowTypeLibraryBox(UINT textId, UINT icon) {
  tolq::ShowMessageBox(nullptr, tolq::LoadText(textId).c_str(), tolq::LoadText(IDS_ACTIVEX_CAPTION).c_str(),
                       MB_OK | icon);
}

}  // namespace

HRESULT CreateRegisteredTypeLibraryMaker(TypeLibraryMaker** out) {
  return CoCreateInstance(CLSID_TypeLibraryMaker, nullptr, CLSCTX_INPROC_SERVER, IID_TypeLibraryMaker,
                          reinterpret_cast<void**>(out));
}

void CreateTypeLibrary(const char* target, int instanceId, const CActiveXGenModel& model,
                       TypeLibraryMakerFactory makeMaker) {
  tolq::ComPtr<TypeLibraryMaker> maker;
  if (!makeMaker || FAILED(makeMaker(maker.put())) || !maker) {
    ShowTypeLibraryBox(IDS_TYPELIB_MAKER_MISSING, 0);
    return;
  }
  try {
    Check(maker->CreateTypeLibrary(instanceId, target, model.typeLibName, model.newSettings));
    int major = 0;
    int minor = 0;
    SplitVersion(model.version, &major, &minor);
    Check(maker->SetVersion(major, minor));
    Check(maker->SetModel(&model));
  } catch (const XCom&) {
    maker.reset();
    ShowTypeLibraryBox(IDS_TYPELIB_FAILED, MB_ICONERROR);
  }
}

int BuildActiveXControlFromStub(const std::string& stubPath, const char* target, const DocumentRecord* document,
                                const CActiveXGenModel& model, TypeLibraryMakerFactory makeMaker) {
  if (!target || !*target || !document || !document->instance)
    return 0;
  // Made beside the target and moved over it after the last step, as a program is: a failed
  // build leaves an existing control and its type library as they were; a read-only one of
  // them is refused, never made writable.
  const std::string library = std::string(target) + kLibraryExtension;
  if (tolq::IsReadOnlyFile(library))
    return 0;
  tolq::FileReplacement file(target);
  if (!file.Ready())
    return 0;
  // The maker writes the library beside the file it is given when it cannot build it in.
  const std::string madeLibrary = file.Path() + kLibraryExtension;
  const auto dropMadeLibrary = tolq::ScopeExit([&] { DeleteFileA(madeLibrary.c_str()); });
  bool built = PrepareStubCopy(stubPath, file.Path().c_str(), document, kControlMarkerPrefix);
  CreateTypeLibrary(file.Path().c_str(), document->instance->GetId(), model, makeMaker);
  if (built)
    built = WriteApplicationData(file.Path().c_str(), document, IDS_PROGRESS_CONTROL) == ENGINE_OK;
  if (!built || !file.Commit())
    return 0;
  // The library goes where the control went; one built in leaves none beside it.
  if (GetFileAttributesA(madeLibrary.c_str()) != INVALID_FILE_ATTRIBUTES)
    MoveFileExA(madeLibrary.c_str(), library.c_str(), MOVEFILE_REPLACE_EXISTING);
  else
    DeleteFileA(library.c_str());
  return 1;
}

int BuildActiveXControl(const char* target, const DocumentRecord* document, const CActiveXGenModel& model) {
  return BuildActiveXControlFromStub(ModuleFolder(App().instance) + kControlStub, target, document, model);
}
