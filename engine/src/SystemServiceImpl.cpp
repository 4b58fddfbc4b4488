/*
 * Carries out calls on a COM service object by working on state that the whole process shares: the
 * Process() record, the settings store, the named values, the node registry and the copy buffer.
 * Loading a file ends with one instance reference that passes to the caller or is released.
 * Applications and diagrams to insert are also refused when elements had to be replaced. Calls
 * that take nodes or name records test the pointer before reading through it, and several ask the
 * registry whether it knows the record. An edit of a symbol or info text runs a helper program,
 * stores the result and only then marks the owner modified.
 */
#include "SystemServiceImpl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/BmpImage.h"
#include "CopyBuffer.h"
#include "Delivery.h"
#include "EditingNodes.h"
#include "DiagramFile.h"
#include "EngineRes.h"
#include "EngineState.h"
#include "EngineTexts.h"
#include "FormatCatalog.h"
#include "Instance.h"
#include "base/MessageBox.h"
#include "NamedValues.h"
#include "SettingsStore.h"
#include "Symbols.h"
#include "TemplateFiles.h"
#include "base/TextCopy.h"

namespace tolq::engine {

namespace {

// Built on the first call and then shared by all service objects, so a root set through one of
// them reaches the same store that the others read and write.
SettingsStore& Settings() {
  static SettingsStore store;
  return store;
}

NamedValues& Values() { return ProcessNamedValues(); }

// Ends a folder with a separator so that a file name can be appended directly: "C:\Tolq" becomes
// "C:\Tolq\", while a trailing slash of either kind is kept. Null and empty both stay empty, which
// GetProgramDirectory takes as not set; adding a backslash there would name the root of the drive.
std::string WithBackslash(const char* dir) {
  std::string text = dir ? dir : "";
  if (!text.empty() && text.back() != '\\' && text.back() != '/')
    text += '\\';
  return text;
}

// Texts that callers free through FreeText.
// Pointers below 64 KiB are never records (some callers pass ids where a record belongs).
bool Plausible(const void* p) { return reinterpret_cast<uintptr_t>(p) >= 0x10000; }

}  // namespace

HRESULT CreateSystemService(REFIID iid, void** out) {
  if (!out)
    return E_POINTER;
  *out = nullptr;
  auto* service = new (std::nothrow) SystemServiceImpl;
  if (!service)
    return E_OUTOFMEMORY;
  const HRESULT hr = service->QueryInterface(iid, out);
  // QueryInterface has taken the caller's reference, so the one from creation is dropped here.
  // When the interface is not supported, this is the last reference and the object goes away with
  // it.
  service->Release();
  return hr;
}

// --- Run settings and directories --------------------------------------------------------
void SystemServiceImpl::SetLoopWarningCallback(LoopWarningProc cb) { Process().loopWarning = cb; }

void SystemServiceImpl::SetLoopThresholds(int a, int b) { Dispatcher::Get().SetThresholds(a, b); }

void SystemServiceImpl::SetTextEditor(const char* programCmd) { Process().textEditor = programCmd ? programCmd : ""; }

void SystemServiceImpl::SetIconEditor(const char* programCmd) { Process().iconEditor = programCmd ? programCmd : ""; }

void SystemServiceImpl::SetSystemDirectory(const char* dir) { Process().systemDirectory = WithBackslash(dir); }

void SystemServiceImpl::SetProgramDirectory(const char* dir) { Process().programDirectory = WithBackslash(dir); }

// Gives 1 with the whole folder, zero-terminated, or 0 with the buffer untouched; a path is never
// cut to fit. The fallback is worked out in a local copy and not stored, so the process state
// keeps showing that no directory was set.
int SystemServiceImpl::GetProgramDirectory(char* buf, int size) {
  std::string dir = Process().programDirectory;
  if (dir.empty()) {  // not set yet: the folder of the running program
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A path that does not fit is cut and its length reported as MAX_PATH, so that value is
    // refused along with 0, which means failure.
    if (length > 0 && length < MAX_PATH) {
      dir.assign(path, length);
      // Erases behind the last separator and keeps the separator: in "C:\Tolq\run.exe" it stands
      // at 7, so erasing from 8 leaves "C:\Tolq\", the same form that WithBackslash gives.
      dir.erase(dir.find_last_of("\\/") + 1);
    }
  }
  // The terminating zero needs room too: a folder of 8 characters is refused with a size of 8 and
  // fits with 9.
  if (!buf || size <= 0 || dir.empty() || static_cast<int>(dir.size()) >= size)
    return 0;
  std::memcpy(buf, dir.c_str(), dir.size() + 1);
  return 1;
}

void SystemServiceImpl::SetProgressCallback(ProgressProc cb, int from, int to) {
  ProcessState& p = Process();
  p.progress = cb;
  p.progressFrom = from;
  p.progressTo = to;
}

// The value goes to both the process state and the format catalog; setting only one of them would
// let the two disagree.
void SystemServiceImpl::SetColorIntensity(int v) {
  Process().colorIntensity = v;
  FormatCatalog::SetColorIntensity(v);
}

// Replaces the former list. Only keys[0] is read, so the array needs no end mark; a null array or
// null first entry leaves the list empty, with the flags still stored.
void SystemServiceImpl::SetProgramKeyList(const char* const* keys, int flags) {
  ProcessState& p = Process();
  p.programKeys.clear();
  p.programKeyFlags = flags;  // one key is passed, with the program's flags (5 IDE, 8 run time)
  if (keys && keys[0])
    p.programKeys.emplace_back(keys[0]);
}

void SystemServiceImpl::SetApplicationKey(const char* key) { Process().applicationKey = key ? key : ""; }

int SystemServiceImpl::IsApplicationKey(const char* key) {
  return key && Process().applicationKey == key ? 1 : 0;
}

// --- Settings and named values -------------------------------------------------------------
void SystemServiceImpl::SetSettingsRoot(const char* key) { Settings().SetRoot(key); }

BOOL SystemServiceImpl::ReadSetting(const char* section, const char* name, int* type, void* buf, int* size) {
  return Settings().Read(section, name, type, buf, size) ? TRUE : FALSE;
}

BOOL SystemServiceImpl::WriteSetting(const char* section, const char* name, int type, const void* data, int size) {
  return Settings().Write(section, name, type, data, size) ? TRUE : FALSE;
}

BOOL SystemServiceImpl::DeleteSetting(const char* section, const char* name) {
  return Settings().Delete(section, name) ? TRUE : FALSE;
}

BOOL SystemServiceImpl::EnumSettings(const char* section, int index, char* nameBuf, int size, int* outType) {
  return Settings().Enum(section, index, nameBuf, size, outType) ? TRUE : FALSE;
}

void SystemServiceImpl::SetNamedValue(const char* name, const void* data, int size) {
  Values().Set(name, data, size);
}

const void* SystemServiceImpl::GetNamedValue(const char* name, int* outSize) { return Values().Get(name, outSize); }

// --- Instances -----------------------------------------------------------------------------
void SystemServiceImpl::GetObjectById(int instanceId, EngineInstance** out) {
  if (!out)
    return;
  *out = nullptr;
  const auto& instances = Process().instances;
  if (auto it = instances.find(instanceId); it != instances.end()) {
    // The caller gets a reference of its own and must release it. An unknown id leaves the null
    // set above.
    it->second->AddRef();
    *out = it->second;
  }
}

int SystemServiceImpl::NewDiagram(const char* path, EngineInstance** out) {
  if (!out)
    return ENGINE_E_INTERNAL;
  *out = Instance::Create(path);
  return ENGINE_OK;
}

// Programs and diagrams loaded to run or to be inserted are taken only complete: an element
// whose library is missing would silently drop every message sent to it (only opening a
// diagram for editing keeps placeholders, to save their bytes again).
static int CompleteOnly(int rc, Instance** loaded) {
  // With ENGINE_W_REPLACED the loader has still delivered an instance, which must be released
  // here. It is also set to null, because the callers copy it to their out pointer afterwards.
  // Other codes pass through unchanged.
  if (rc != ENGINE_W_REPLACED)
    return rc;
  (*loaded)->Release();
  *loaded = nullptr;
  return ENGINE_E_LIBRARY;
}

int SystemServiceImpl::OpenDiagram(const char* path, EngineInstance** out) {
  Instance* loaded = nullptr;
  // CompleteOnly is left out here, so ENGINE_W_REPLACED reaches the caller together with a usable
  // instance: a result other than ENGINE_OK does not by itself mean that nothing was loaded.
  const int rc = LoadDiagramFile(path, KeyCheck::kRequireAllowedKey, &loaded);
  // The loader's reference passes to the caller; without an out pointer it is released, or the
  // instance would stay alive with no owner.
  if (out)
    *out = loaded;
  else if (loaded)
    loaded->Release();
  return rc;
}

int SystemServiceImpl::LoadApplication(const char* exePath, const int* startArgs, EngineInstance** out) {
  Instance* loaded = nullptr;
  // Only the first start argument is read. Its sign is tested before the cast, since -1 would
  // otherwise turn into 4294967295; null, zero and negative values all give offset 0.
  const std::uint32_t offset = startArgs && startArgs[0] > 0 ? static_cast<std::uint32_t>(startArgs[0]) : 0;
  const int rc = CompleteOnly(LoadApplicationData(exePath, offset, &loaded), &loaded);
  if (out)
    *out = loaded;
  else if (loaded)
    loaded->Release();
  return rc;
}

int SystemServiceImpl::LoadDiagram(const char* path, EngineInstance** out) {
  Instance* loaded = nullptr;
  // The loader fills `loaded` while the arguments are being evaluated. CompleteOnly gets its
  // address, not its value, and therefore sees the instance whichever argument is evaluated first.
  const int rc = CompleteOnly(LoadDiagramFile(path, KeyCheck::kIgnoreKey, &loaded), &loaded);
  if (out)
    *out = loaded;
  else if (loaded)
    loaded->Release();
  return rc;
}

namespace {

constexpr const char* kDesignerViewTemplate = "modandesigner";

// True when the file's name without its folder and extension is the designer's view template.
bool IsDesignerViewTemplate(const char* path) {
  std::string name(path);
  // The folder has to go before the extension is looked for: in "C:\my.files\modandesigner" the
  // last dot belongs to the folder, and cutting there would lose the name.
  const std::size_t folder = name.find_last_of("\\/");
  if (folder != std::string::npos)
    name.erase(0, folder + 1);
  const std::size_t extension = name.rfind('.');
  if (extension != std::string::npos)
    name.erase(extension);
  return _stricmp(name.c_str(), kDesignerViewTemplate) == 0;
}

}  // namespace

// The designer's symbol templates, made when missing: the view template holds one element of
// the designer's component view, any other name becomes an empty diagram with its editor.
int SystemServiceImpl::CreateDiagramFile(const char* path) {
  if (!path || !*path)
    return ENGINE_E_INTERNAL;
  // Whatever already exists at the path counts as done and is not written again, so repeated calls
  // keep a template that has been changed since.
  if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
    return ENGINE_OK;
  if (!IsDesignerViewTemplate(path))
    return WriteEmptyDiagram(path);
  ElementDescription description;
  std::string reason;
  const std::string_view text = EngineData(IDR_ENGINE_DESIGNER_VIEW);
  if (text.empty() || ParseElementDescription(text, &description, &reason) != 0)
    return ENGINE_E_INTERNAL;
  return WriteElementFile(std::move(description), path);
}
void SystemServiceImpl::PrepareReopen(const char*) {}
void SystemServiceImpl::PrepareReopenInDesigner(const char*) {}

// --- Nodes the editor makes ----------------------------------------------------------------
ComponentNode* SystemServiceImpl::NewComponentNode(int, int) { return NodeRegistry::Get().NewNode(); }

void SystemServiceImpl::FinishComponentNode(ComponentNode* node) { NodeRegistry::Get().Finish(node); }

void SystemServiceImpl::FreeNode(ComponentNode* node, int) { NodeRegistry::Get().FreeNode(node); }

ConnectionNode* SystemServiceImpl::NewConnectionNode(int pointCount) {
  return NodeRegistry::Get().NewConnection(pointCount);
}

void SystemServiceImpl::ResizeConnection(ConnectionNode* c, int newCount) {
  NodeRegistry::Get().ResizeConnection(c, newCount);
}

void SystemServiceImpl::FreeConnectionNode(ConnectionNode* c) { NodeRegistry::Get().FreeConnection(c); }

// Plausible comes first because reading node->descriptor through a small id would crash. The flag
// passed on selects the table: true for A, false for B.
void SystemServiceImpl::GrowTableA(ComponentNode* node, int newCapacity) {
  if (Plausible(node) && node->descriptor)
    NodeRegistry::Get().GrowTable(node->descriptor, true, newCapacity);
}

void SystemServiceImpl::GrowTableB(ComponentNode* node, int newCapacity) {
  if (Plausible(node) && node->descriptor)
    NodeRegistry::Get().GrowTable(node->descriptor, false, newCapacity);
}

namespace {

// The text slot of a pin name: the array of the registered descriptor that owns `rec`,
// grown with its table when `pin` lies beyond it. Null for a record the engine does not know.
char** PinNameSlot(NameRecord* rec, bool tableA, int pin) {
  // Pins count from 0, so kMaxPinCapacity - 1 is the last one accepted; the bound also limits how
  // far a single call can grow a table.
  if (!Plausible(rec) || pin < 0 || pin >= kMaxPinCapacity)
    return nullptr;
  TypeDescriptor* d = NodeRegistry::Get().OwnerOf(rec);
  if (!d)
    return nullptr;
  // The descriptor's tables may be mirrored against the name record's arrays only in an
  // editor's node, whose name record then also holds them mirrored: A names go with table A.
  PinTable& table = tableA ? d->tableA : d->tableB;
  // Pin 5 with a capacity of 4 asks for 6 places, the fewest that make index 5 valid. The name
  // array is fetched only afterwards, because growing may replace it.
  if (pin >= table.capacity && !NodeRegistry::Get().GrowTable(d, tableA, pin + 1))
    return nullptr;
  char** names = tableA ? rec->tableANames : rec->tableBNames;
  return names ? &names[pin] : nullptr;
}

}  // namespace

void SystemServiceImpl::SetTableAPinName(NameRecord* rec, int pin, const char* text) {
  if (char** slot = PinNameSlot(rec, true, pin))
    AssignText(*slot, text);
}

void SystemServiceImpl::SetTableBPinName(NameRecord* rec, int pin, const char* text) {
  if (char** slot = PinNameSlot(rec, false, pin))
    AssignText(*slot, text);
}

void SystemServiceImpl::SetSymbolName(NameRecord* rec, const char* text) {
  if (Plausible(rec) && NodeRegistry::Get().OwnerOf(rec))
    NodeRegistry::Get().RenameSharers(*rec, text ? text : "");
}

void SystemServiceImpl::SetFunctionName(NameRecord* rec, int index, const char* text) {
  if (!Plausible(rec) || index < 0)
    return;
  TypeDescriptor* d = NodeRegistry::Get().OwnerOf(rec);
  // Function names do not grow on demand as pin names do: with capacities of 4 and 8, indexes 0 to
  // 7 are accepted and 8 is ignored.
  if (!d || !rec->functionNames || index >= std::max(d->tableA.capacity, d->tableB.capacity))
    return;
  AssignText(rec->functionNames[index], text);
}

int SystemServiceImpl::GetInfoText(ComponentNode* node, char** outText) {
  if (!outText)
    return 0;
  *outText = nullptr;
  if (!Plausible(node) || !NodeRegistry::Get().Knows(node->descriptor) || !Plausible(node->symbol) ||
      !node->symbol->infoText || !*node->symbol->infoText)
    return 0;
  *outText = CopyText(node->symbol->infoText);
  // The copy belongs to the caller, who returns it through FreeText. The result 0 stands for an
  // unknown node, no text and no memory alike.
  return *outText ? 1 : 0;
}

// Counterpart of the malloc in CopyText. Freeing here keeps both on the engine's C heap, even when
// the caller uses another runtime. Null is allowed.
void SystemServiceImpl::FreeText(char* text) { std::free(text); }

void SystemServiceImpl::ShowAboutBox(HWND owner) {
  ShowMessageBox(owner, EngineText(IDS_ENGINE_ABOUT_TEXT).c_str(), EngineText(IDS_ENGINE_ABOUT_CAPTION).c_str(),
                 MB_OK | MB_ICONINFORMATION);
}

// --- Symbols and info texts ---------------------------------------------------------------
namespace {

// The symbol record of a node the engine knows (its own records or an editor's node).
SymbolRecord* SymbolOf(ComponentNode* node) {
  // The order matters: the node is tested before its descriptor is read, and the descriptor must
  // be known before the symbol pointer is looked at.
  if (!Plausible(node) || !NodeRegistry::Get().Knows(node->descriptor) || !Plausible(node->symbol))
    return nullptr;
  return node->symbol;
}

// Reads the node without a test, so it may be called only after SymbolOf has accepted it, and
// after the change is stored, so that a failed edit marks nothing.
void MarkOwnerModified(ComponentNode* node) { Instance::NoteSymbolEdited(node->symbol); }

}  // namespace

int SystemServiceImpl::EditInfoText(ComponentNode* node, int) {
  SymbolRecord* symbol = SymbolOf(node);
  if (!symbol)
    return ENGINE_E_INTERNAL;
  const char* text = symbol->infoText ? symbol->infoText : "";
  std::vector<BYTE> edited;
  if (!EditWithProgram(Process().textEditor, ".rtf", std::vector<BYTE>(text, text + std::strlen(text)), &edited))
    return ENGINE_E_FILE;
  // The file comes back without a terminating zero, which SetSymbolInfoText needs to find the end.
  // It also makes an emptied file an empty text, which leaves the record with none.
  edited.push_back(0);
  SetSymbolInfoText(*symbol, reinterpret_cast<const char*>(edited.data()));
  MarkOwnerModified(node);
  return ENGINE_OK;
}

int SystemServiceImpl::EditSymbol(ComponentNode* node, int) {
  SymbolRecord* symbol = SymbolOf(node);
  if (!symbol)
    return ENGINE_E_INTERNAL;
  // Must come before the choice below: a record without image bytes has only its bitmap to offer
  // the editor, and this call makes it, if need be as the default box.
  LoadSymbolBitmap(*symbol);
  std::vector<BYTE> image = symbol->image ? std::vector<BYTE>(symbol->image, symbol->image + symbol->imageSize)
                                          : BmpImageOfBitmap(symbol->bitmap, kSymbolImageDepth);
  std::vector<BYTE> edited;
  if (!EditWithProgram(Process().iconEditor, ".bmp", image, &edited))
    return ENGINE_E_FILE;
  // A file that is no longer a sound BMP image is refused here, and returning at once leaves the
  // owner unmarked.
  if (int rc = SetSymbolImage(*symbol, edited.data(), static_cast<int>(edited.size())))
    return rc;
  MarkOwnerModified(node);
  return ENGINE_OK;
}

void SystemServiceImpl::LoadSymbol(ComponentNode* node) {
  if (SymbolRecord* symbol = SymbolOf(node))
    LoadSymbolBitmap(*symbol);
}

int SystemServiceImpl::ImportSymbol(const char* bmpPath, ComponentNode* node) {
  SymbolRecord* symbol = SymbolOf(node);
  if (!symbol || !bmpPath)
    return ENGINE_E_INTERNAL;
  std::vector<BYTE> bytes;
  if (int rc = ReadSymbolFile(bmpPath, &bytes))
    return rc;
  if (int rc = SetSymbolImage(*symbol, bytes.data(), static_cast<int>(bytes.size())))
    return rc;
  MarkOwnerModified(node);
  return ENGINE_OK;
}

// --- The copy buffer ---------------------------------------------------------------------
int SystemServiceImpl::GetCopyCount() { return CopyBuffer::Get().EntryCount(); }

int SystemServiceImpl::GetCopyEntries(int* kinds, int* indexes) {
  return CopyBuffer::Get().Entries(kinds, indexes);
}

int SystemServiceImpl::GetSingleCopy(int* kind, int* index) { return CopyBuffer::Get().Single(kind, index); }

int SystemServiceImpl::GetCopyCommentCount() { return CopyBuffer::Get().CommentCount(); }

void SystemServiceImpl::SetCopyPositions(const RECT* positions, int n) {
  CopyBuffer::Get().SetPositions(positions, n);
}

int SystemServiceImpl::GetCopyPositions(const RECT** out) { return CopyBuffer::Get().Positions(out); }

}  // namespace tolq::engine
