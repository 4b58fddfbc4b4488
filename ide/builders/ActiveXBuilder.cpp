#include "ide/builders/ActiveXBuilder.h"

#include "base/Handles.h"
#include "base/MessageBox.h"
#include "framework/Module.h"
#include "ide/builders/ApplicationBuilder.h"
#include "ide/core/AppState.h"
#include "ide/core/IdeRes.h"
#include "ide/core/ServiceSettings.h"

namespace {

constexpr const char* kControlStub = "stub\\axstub.stu";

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
  bool built = PrepareStubCopy(stubPath, target, document, kControlMarkerPrefix);
  CreateTypeLibrary(target, document->instance->GetId(), model, makeMaker);
  if (built)
    built = WriteApplicationData(target, document, IDS_PROGRESS_CONTROL) == ENGINE_OK;
  if (!built) {
    const std::string library = std::string(target) + ".tlb";
    DeleteFileA(library.c_str());
    return DeleteTarget(target);
  }
  return 1;
}

int BuildActiveXControl(const char* target, const DocumentRecord* document, const CActiveXGenModel& model) {
  return BuildActiveXControlFromStub(ModuleFolder(App().instance) + kControlStub, target, document, model);
}
