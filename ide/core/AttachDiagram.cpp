/*
 * Opens diagrams through the engine service and connects them to their view windows. A load yields
 * a document record that holds the engine instance and is linked into the record list; the attach
 * functions then store the windows in it and send a series of set-up messages, each function in
 * its own order. Most messages find their instance through the diagram window, so the record has
 * to be linked and its views set before the first one goes out. New diagrams, sub-diagrams and
 * runs vary this path in how the instance is obtained and which steps follow.
 */
#include "ide/core/AttachDiagram.h"

#include <cstring>
#include <vector>

#include "framework/Bitmap.h"
#include "base/Handles.h"

#include "framework/EngineServices.h"
#include "engine/include/TolqMessages.h"
#include "ide/core/AppState.h"
#include "ide/core/IdeRes.h"
#include "ide/core/Progress.h"
#include "ide/core/SymbolGeometry.h"
#include "ide/core/TimestampBitmap.h"
#include "ide/core/WindowRegistryHost.h"

namespace {

// The element every new diagram gets first: the diagram editor of the editor library.
constexpr GUID kDiagramEditorClsid = {0x8FE72518, 0x654E, 0x4AFA, {0x9D, 0xCA, 0xB0, 0x56, 0xFC, 0x87, 0x54, 0xCB}};
constexpr int kEditorElementType = 1;

constexpr const char* kStartPictureExtension = ".lgo";
// The window class has to be registered before ShowStartPicture runs; otherwise the popup cannot
// be created and loading goes on without a picture.
constexpr const char* kStartPictureClass = "RUNTIMEINITWINDOW";

// Progress range the engine's own loading takes; the attach fills the rest.
constexpr int kLoadProgressEnd = 82;

// A sub-diagram is a copy of its component as the parent holds it: the copy's elements were
// taken back to the top level and their transforms reset by the attach, which their states
// show although the user changed nothing yet. Saving the copy once, to a file thrown away,
// makes the attached states the ones later changes are measured against.
void TakeAttachedStateAsUnchanged(EngineInstance* instance) {
  char folder[MAX_PATH] = {};
  char name[MAX_PATH] = {};
  // With a unique number of 0, GetTempFileNameA creates the file itself, so it exists even before
  // Save and has to be deleted afterwards. When no temporary name can be had, the step is skipped
  // and the attach still succeeds.
  if (!GetTempPathA(MAX_PATH, folder) || !GetTempFileNameA(folder, "tqa", 0, name))
    return;
  instance->Save(name);
  DeleteFileA(name);
}

// Sends the attach messages of one record in the order its caller chooses.
class AttachSequence {
 public:
  // The diagram window is copied here, once. The record's views must therefore be filled in before
  // the sequence is constructed, or every message would be looked up under an old or null window.
  explicit AttachSequence(DocumentRecord* record) : record_(record), view0_(record->views[kDiagramView]) {}

  void RegisterWindows(HWND view0, HWND view1, HWND view2) {
    WindowRegistry* registry = GetWindowRegistry();
    if (!registry)
      return;
    // Null windows are passed over, because a run has no print view and callers hand in nullptr
    // for it.
    for (HWND window : {view0, view1, view2})
      if (window)
        registry->AddWindow(window);
  }
  // Passes the address of the record's own view slot, not of a temporary, so the window must
  // already be stored in the record.
  void HostWindow(int view) { Gui(GUIMSG_HOSTWINDOW, nullptr, view, &record_->views[view]); }
  void InstanceId() {
    // The id is kept in a member because the message carries its address; it stays valid as long
    // as the sequence object lives.
    instanceId_ = record_->instance->GetId();
    Std(STDMSG_INSTANCEID, 0, &instanceId_);
  }
  void Transform() {
    ViewTransform transform;
    // Goes straight to the instance instead of through the window lookup. The matrix is a local,
    // and MakeIdentityTransform returns a reference to it so that its address can be taken in the
    // same expression.
    record_->instance->SetTransform(&MakeIdentityTransform(transform));
  }
  void GraphicsHost() {
    Gui(GUIMSG_ATTACHHOST, &App().frame, record_->instance->GetId(), GetWindowRegistry());
  }
  void UserInterfaceSetUp() { Gui(GUIMSG_DISPLAYON, nullptr, 1, &zero_); }
  void DisplayMode(int mode) { Std(STDMSG_DISPLAYMODE, mode, view0_); }
  void LevelUp() { Std(STDMSG_LEVELUP, 0, nullptr); }

 private:
  void Std(int message, int intParam, void* data) {
    BSTMESSAGE m{message, nullptr, intParam, data};
    SendToDiagram(view0_, &m);
  }
  void Gui(int message, void* sender, int intParam, void* data) {
    GUIMESSAGE m{message, sender, intParam, data};
    SendGuiToDiagram(view0_, &m);
  }

  DocumentRecord* record_;
  HWND view0_;
  int32_t instanceId_ = 0;
  int32_t zero_ = 0;
};

// Must run after the record is loaded and before an AttachSequence is built on it, since OpenInto
// and NewDiagram create their records with null views.
void SetViews(DocumentRecord* record, HWND view0, HWND view1, HWND view2) {
  record->views[kDiagramView] = view0;
  record->views[kUserInterfaceView] = view1;
  record->views[kPrintView] = view2;
}

}  // namespace

// A diagram in which parts were replaced by placeholders still counts as opened here. Runs are
// stricter and go through MapRunLoadCode, which turns that one code into a failure before asking
// this function.
int MapOpenCode(int engineCode) {
  switch (engineCode) {
    case ENGINE_OK:
    case ENGINE_W_REPLACED: return kAttachOk;
    case ENGINE_E_FILE: return kAttachDamagedFile;
    case ENGINE_E_FORMAT: return kAttachLoadError;
    case ENGINE_E_NEWER: return kAttachNewerVersion;
    case ENGINE_E_LIBRARY: return kAttachLibraryMissing;
    case ENGINE_E_KEY: return kAttachInsertOnly;
    case ENGINE_E_OUTOFMEMORY: return kAttachOutOfMemory;
    case ENGINE_E_INTERNAL: return kAttachInternalError;
    default: return kAttachFailed;
  }
}

// Narrower than MapOpenCode: ENGINE_W_REPLACED is no success here, and library, key and memory
// codes all fall to kAttachFailed.
int MapNewDiagramCode(int engineCode) {
  switch (engineCode) {
    case ENGINE_OK: return kAttachOk;
    case ENGINE_E_FILE: return kAttachDamagedFile;
    case ENGINE_E_FORMAT: return kAttachLoadError;
    case ENGINE_E_NEWER: return kAttachNewerVersion;
    default: return kAttachFailed;
  }
}

ViewTransform& MakeIdentityTransform(ViewTransform& transform) {
  // Reset first, so that values left from an earlier use do not survive beside the four diagonal
  // entries set below.
  transform = ViewTransform{};
  transform.type = TRANSFORM_IDENTITY;
  for (int i = 0; i < 4; ++i)
    transform.m[i][i] = 1.0;
  return transform;
}

// Answers 10 when the window has no record, the record has no instance or the message is null, and
// 0 otherwise. The 0 also covers a message that was held back, so it does not prove that the root
// received anything.
int SendToDiagram(HWND window, BSTMESSAGE* message) {
  DocumentRecord* record = FindDocumentRecord(window);
  if (!record || !record->instance || !message)
    return 10;
  // Start and stop are passed on only when they change the state: a second start while running is
  // 1 ends here with 0 and never reaches the root. The flag changes before the message is sent, so
  // code that runs during the send already sees the new state.
  if (message->Message == STDMSG_START) {
    if (record->running == 1)
      return 0;
    record->running = 1;
  } else if (message->Message == STDMSG_STOP) {
    if (record->running == 0)
      return 0;
    record->running = 0;
  }
  record->instance->SendToRoot(message);
  return 0;
}

int SendGuiToDiagram(HWND window, GUIMESSAGE* message) {
  DocumentRecord* record = FindDocumentRecord(window);
  if (!record || !record->instance || !message)
    return 10;
  record->instance->SendGuiMessage(message);
  return 0;
}

// Loads through `load` into a new record linked at the head of the list on success.
template <class Load>
static int OpenInto(const char* path, bool replacedCountsAsSuccess, DocumentRecord** opened, Load load) {
  // Cleared before anything can fail, so callers may test the record instead of the code. They
  // need to, because a load with placeholders gives a record together with a code other than
  // ENGINE_OK.
  if (opened)
    *opened = nullptr;
  SystemService* service = tolq::GetSystemService();
  if (!service)
    return ENGINE_E_INTERNAL;
  // Until release() below, this pointer owns the record, so each early return frees it along with
  // whatever instance the engine handed out.
  DocumentRecordPtr record(NewDocumentRecord(nullptr, nullptr, nullptr, path));
  if (!record)
    return ENGINE_E_OUTOFMEMORY;
  // The record takes over the reference the engine hands out, also on failure.
  const int code = load(service, &record->instance);
  const bool succeeded = EngineSucceeded(code, replacedCountsAsSuccess);
  // A success code without an instance becomes ENGINE_E_INTERNAL, so a caller is never told of
  // success while holding no record.
  if (!succeeded || !record->instance)
    return succeeded ? ENGINE_E_INTERNAL : code;
  // Linked only once the load has succeeded, so a failed load never shows up in the list. From the
  // release on, the list holds the record.
  LinkDocumentRecord(record.get());
  if (opened)
    *opened = record.get();
  record.release();
  return code;
}

int OpenDiagramFile(const char* path, DocumentRecord** opened) {
  return OpenInto(path, true, opened, [path](SystemService* service, EngineInstance** instance) {
    return service->OpenDiagram(path, instance);
  });
}

int OpenApplicationFile(const char* path, int startArgument, DocumentRecord** opened) {
  return OpenInto(path, false, opened, [path, startArgument](SystemService* service, EngineInstance** instance) {
    // The engine gets the address of a one-element array that lives only for the duration of this
    // call.
    const int startArguments[1] = {startArgument};
    return service->LoadApplication(path, startArguments, instance);
  });
}

std::string StartPictureName(const std::string& file) {
  // Replaces everything from the last dot: "demo.abc" gives "demo.lgo". Without a dot rfind
  // returns npos, the whole name is kept and "demo" also gives "demo.lgo".
  return file.substr(0, file.rfind('.')) + kStartPictureExtension;
}

int AttachDiagram(const char* path, HWND view0, HWND view1, HWND view2) {
  ShowProgress(IDS_PROGRESS_OPEN);
  // The engine reports its loading within 0 to 82. The steps below carry on from 84 in twos up to
  // 100, so the bar never moves backwards.
  if (SystemService* service = tolq::GetSystemService())
    service->SetProgressCallback(ProgressCallback, 0, kLoadProgressEnd);
  DocumentRecord* record = nullptr;
  const int code = OpenDiagramFile(path, &record);
  // The record decides, not the code: a load with placeholders carries on and attaches. The
  // progress display is ended on this path too, as it was already shown.
  if (!record) {
    EndProgress(IDS_PROGRESS_OPEN);
    return MapOpenCode(code);
  }
  TakeDiagramExtent(record);
  SetViews(record, view0, view1, view2);

  AttachSequence attach(record);
  attach.RegisterWindows(view0, view1, view2);
  ProgressCallback(84);
  attach.HostWindow(kDiagramView);
  ProgressCallback(86);
  attach.HostWindow(kUserInterfaceView);
  ProgressCallback(88);
  attach.HostWindow(kPrintView);
  ProgressCallback(90);
  attach.InstanceId();
  ProgressCallback(92);
  attach.Transform();
  ProgressCallback(94);
  attach.GraphicsHost();
  ProgressCallback(96);
  attach.Transform();
  ProgressCallback(98);
  attach.UserInterfaceSetUp();
  attach.DisplayMode(DISPLAYMODE_EDIT);
  ProgressCallback(100);
  EndProgress(IDS_PROGRESS_OPEN);
  return kAttachOk;
}

int AttachDiagramWithRetry(const char* templatePath, HWND view0, HWND view1, HWND view2, const char* newName,
                           AttachingProgram program) {
  // On failure the engine is asked to prepare the file for reopening, in the way that suits the
  // calling program, and the attach is tried exactly once more. The second result is final.
  int result = AttachDiagram(templatePath, view0, view1, view2);
  if (result != kAttachOk) {
    if (SystemService* service = tolq::GetSystemService()) {
      if (program == AttachingProgram::kDesigner)
        service->PrepareReopenInDesigner(templatePath);
      else
        service->PrepareReopen(templatePath);
    }
    result = AttachDiagram(templatePath, view0, view1, view2);
    if (result != kAttachOk)
      return result;
    SetDocumentFileName(FindDocumentRecordSlow(view0), newName);
    return kAttachOk;
  }
  DocumentRecord* record = FindDocumentRecordSlow(view0);
  SetDocumentFileName(record, newName);
  DrawTimestampBitmap(record);
  if (ComponentNode* root = record ? RootNodeOf(record->instance) : nullptr) {
    SystemService* service = tolq::GetSystemService();
    // The symbol is loaded only when the root has none or one without a bitmap. It is tested again
    // below because loading may still leave the root without a usable symbol.
    if (service && (!root->symbol || !root->symbol->bitmap))
      service->LoadSymbol(root);
    // The root component takes the size of its symbol. A template without a symbol (the
    // default one) keeps its root as it is: a size of nothing would collapse it.
    if (root->symbol && root->symbol->width > 0 && root->symbol->height > 0) {
      const RECT symbol = SymbolRectInclusive(*root->symbol);
      // The edges are subtracted as they come: a rectangle from 10 to 42 across gives a width of
      // 32.
      int32_t size[2] = {symbol.right - symbol.left, symbol.bottom - symbol.top};
      GUIMESSAGE symbolSize{GUIMSG_SIZE, nullptr, 0, size};
      record->instance->SendGuiToNode(root->elementId, &symbolSize);
    }
  }
  // Made, stamped and sized, the new diagram is as its template left it: untouched until the
  // user changes it.
  if (record && record->instance)
    record->instance->TakeAsUnchanged();
  if (view0)
    SendMessageA(view0, HM_REFRESHTOOL, 0, 0);
  return kAttachOk;
}

int NewDiagram(const char* fileName, HWND view0, HWND view1, HWND view2) {
  SystemService* service = tolq::GetSystemService();
  DocumentRecordPtr owned(NewDocumentRecord(nullptr, nullptr, nullptr, fileName));
  if (!owned || !service)
    return kAttachLoadError;
  DocumentRecord* record = owned.get();
  LinkDocumentRecord(record);
  const int code = service->NewDiagram(fileName, &record->instance);
  if (code != ENGINE_OK || !record->instance) {
    // The record was linked before the engine call, so it must leave the list before the owning
    // pointer frees it on return; otherwise the list would keep a dangling entry.
    UnlinkDocumentRecord(record);
    return code != ENGINE_OK ? MapNewDiagramCode(code) : kAttachFailed;
  }
  owned.release();  // the list holds it now

  int elementId = 0;
  int second = 0;
  CreateElementOf(*record->instance, kDiagramEditorClsid, kEditorElementType, &elementId, &second);
  // The first two words are what CreateElementOf filled in. They are addressed to the new element
  // itself, so the element has to exist before this message.
  int32_t setup[4] = {elementId, second, 1, 1};
  BSTMESSAGE editorSetup{STDMSG_ELEMENTDATA, nullptr, 0, setup};
  record->instance->SendToElement(elementId, &editorSetup);

  TakeDiagramExtent(record);
  SetViews(record, view0, view1, nullptr);
  AttachSequence attach(record);
  attach.RegisterWindows(view0, view1, view2);
  attach.HostWindow(kDiagramView);
  attach.HostWindow(kUserInterfaceView);
  attach.HostWindow(kPrintView);
  attach.InstanceId();
  attach.GraphicsHost();
  attach.DisplayMode(DISPLAYMODE_EDIT);
  attach.Transform();
  return kAttachOk;
}

// Opens the component elementId of the parent as a diagram of its own. The windows go into the
// record as it is created, so no SetViews call is needed. With keep false, the new instance is
// also linked to the parent's.
int AttachSubDiagram(HWND view0, HWND view1, HWND view2, DocumentRecord* parent, const int* elementId,
                     const char* name, int depth, bool keep) {
  if (!parent || !parent->instance || !elementId)
    return kAttachOutOfMemory;
  DocumentRecordPtr owned(NewDocumentRecord(view0, view1, view2, name));
  if (!owned)
    return kAttachOutOfMemory;
  DocumentRecord* record = owned.get();
  const int code = parent->instance->OpenSubInstance(*elementId, name, &record->instance);
  if (code != ENGINE_OK || !record->instance)
    return code != ENGINE_OK ? code : kAttachFailed;
  if (!keep)
    parent->instance->LinkSubInstance(record->instance);
  // Linking comes after the last early return, so no failure path has to take the record out of
  // the list again.
  LinkDocumentRecord(owned.release());

  EngineInstance* sub = record->instance;
  BSTMESSAGE levelDown{STDMSG_LEVELDOWN, nullptr, 0, nullptr};
  // Sends depth - 1 messages, and one more follows the transform reset below. A depth of 3 gives
  // two here and three in all; a depth of 1 skips the loop and gives just the last.
  for (int level = 1; level < depth; ++level)
    sub->SendToRoot(&levelDown);
  InfoRecord* info = sub->GetInfo();
  GUIMESSAGE reset{GUIMSG_RESETTRANSFORM, nullptr, 0, nullptr};
  // The reset goes to the first node of the instance, or to element 0 when there is no info record
  // or no node. It has to stand before the final level-down.
  sub->SendGuiToNode(info && info->firstNode ? info->firstNode->elementId : 0, &reset);
  sub->SendToRoot(&levelDown);

  TakeDiagramExtent(record);
  AttachSequence attach(record);
  attach.RegisterWindows(view0, view1, view2);
  for (int view = 0; view < kViewCount; ++view) {
    GUIMESSAGE host{GUIMSG_HOSTWINDOW, nullptr, view, &record->views[view]};
    sub->SendGuiMessage(&host);
  }
  attach.InstanceId();
  attach.GraphicsHost();
  attach.Transform();
  attach.UserInterfaceSetUp();
  attach.DisplayMode(DISPLAYMODE_EDIT);
  // Stays last: the save has to capture the state after all attach messages, or their effects
  // would later count as changes by the user.
  TakeAttachedStateAsUnchanged(sub);
  return kAttachOk;
}

namespace {

// The start picture: a popup showing the ".lgo" file beside the loaded one while it loads.
// The popup paints the bitmap once and deletes it; one never painted is deleted with it.
tolq::UniqueWindow ShowStartPicture(const char* file, HWND owner) {
  // The picture is optional. A missing, empty, unreadable or undecodable file gives an empty
  // window, and the caller loads without it.
  tolq::UniqueFile picture(CreateFileA(StartPictureName(file).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, 0, nullptr));
  if (!picture)
    return {};
  const DWORD size = GetFileSize(picture.get(), nullptr);
  if (size == INVALID_FILE_SIZE || size == 0)
    return {};
  std::vector<BYTE> image(size);
  DWORD read = 0;
  if (!ReadFile(picture.get(), image.data(), size, &read, nullptr) || read != size)
    return {};
  int width = 0;
  int height = 0;
  tolq::WindowDc screen(nullptr);
  tolq::UniqueBitmap bitmap(tolq::BmpImageToBitmap(screen.get(), image.data(), image.size(), &width, &height, nullptr));
  if (!bitmap)
    return {};
  // Centres the picture in the full-screen client area: with 1920 pixels across and a picture 400
  // wide, left is 760.
  const int left = (GetSystemMetrics(SM_CXFULLSCREEN) - width) / 2;
  const int top = (GetSystemMetrics(SM_CYFULLSCREEN) - height) / 2;
  tolq::UniqueWindow popup(CreateWindowExA(0, kStartPictureClass, nullptr, WS_POPUP | WS_VISIBLE | WS_BORDER, left,
                                           top, width, height, owner, nullptr, App().instance,
                                           bitmap.get()));
  if (!popup)
    return {};
  bitmap.release();  // the popup owns it now
  // The popup is raised and shown without being activated, so the keyboard focus stays where it
  // was. UpdateWindow then has it painted at once, before the load that follows keeps this thread
  // busy.
  SetWindowPos(popup.get(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ShowWindow(popup.get(), SW_SHOWNOACTIVATE);
  UpdateWindow(popup.get());
  return popup;
}

// Only a clean load runs: placeholders (code 19) count as a failure here.
int MapRunLoadCode(int engineCode) {
  return engineCode == ENGINE_W_REPLACED ? kAttachFailed : MapOpenCode(engineCode);
}

// A start argument other than 0 selects the application loader; 0 opens the file as an ordinary
// diagram.
int LoadForRun(const char* file, int startArgument, DocumentRecord** record) {
  const int code = startArgument ? OpenApplicationFile(file, startArgument, record) : OpenDiagramFile(file, record);
  // Only the diagram loader can return a record with a code other than ENGINE_OK. The record is
  // already linked, so it is unlinked before it is freed, and the caller's pointer is cleared to
  // signal the failure. The code itself is returned unchanged for mapping.
  if (code != ENGINE_OK && *record) {
    // A diagram opened with placeholders is closed again.
    UnlinkDocumentRecord(*record);
    FreeDocumentRecord(*record);
    *record = nullptr;
  }
  return code;
}

// Moves the run view out of sight, one pixel large, without repainting.
void HideRunView(HWND view1) {
  if (view1)
    SetWindowPos(view1, nullptr, GetSystemMetrics(SM_CXFULLSCREEN) + 1, GetSystemMetrics(SM_CYFULLSCREEN) + 1, 1, 1,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

// Loads the file and attaches it to the two views for a run, ending in edit mode with the run view hidden.
// An application also brings its level and its root component up.
int AttachForRun(const char* file, HWND view0, HWND view1, int startArgument, bool asApplication) {
  DocumentRecord* record = nullptr;
  const int code = LoadForRun(file, startArgument, &record);
  // Without a record the result must be a failure, so an ENGINE_OK is swapped for an internal
  // error before mapping; it would otherwise come out as kAttachOk.
  if (!record)
    return MapRunLoadCode(code == ENGINE_OK ? ENGINE_E_INTERNAL : code);
  TakeDiagramExtent(record);
  SetViews(record, view0, view1, nullptr);
  AttachSequence attach(record);
  attach.RegisterWindows(view0, view1, nullptr);
  if (asApplication)
    attach.LevelUp();
  attach.HostWindow(kDiagramView);
  attach.HostWindow(kUserInterfaceView);
  attach.InstanceId();
  attach.DisplayMode(DISPLAYMODE_RUN);
  // The root stays null for a plain diagram, and for an application that has no root component;
  // both skip the message.
  if (ComponentNode* root = asApplication ? RootNodeOf(record->instance) : nullptr) {
    // The pointer field carries the instance id as a number, not an address. The cast through
    // intptr_t widens it to pointer size first.
    BSTMESSAGE rootSetUp{STDMSG_LEVELUP, reinterpret_cast<void*>(static_cast<intptr_t>(record->instance->GetId())), 1,
                         root};
    record->instance->SendToElement(root->elementId, &rootSetUp);
  }
  attach.GraphicsHost();
  attach.Transform();
  attach.UserInterfaceSetUp();
  // Hidden before the switch back to edit mode, so the view is already out of sight when that
  // message arrives.
  HideRunView(view1);
  attach.DisplayMode(DISPLAYMODE_EDIT);
  return kAttachOk;
}

}  // namespace

int AttachDiagramWithLogo(const char* file, HWND view0, HWND view1, int startArgument) {
  return AttachDiagramWithLogo(file, view0, view1, startArgument, App().frame);
}

int AttachDiagramWithLogo(const char* file, HWND view0, HWND view1, int startArgument, HWND pictureOwner) {
  // The local owns the popup, so the picture stays up through the whole load and attach and goes
  // when this function returns, on failure as well.
  tolq::UniqueWindow startPicture = ShowStartPicture(file, pictureOwner);
  return AttachForRun(file, view0, view1, startArgument, false);
}

int AttachApplicationView(const char* file, HWND view0, HWND view1, int startArgument) {
  // Shows no start picture; the final true adds the level-up message and the set-up of the root
  // component.
  return AttachForRun(file, view0, view1, startArgument, true);
}
