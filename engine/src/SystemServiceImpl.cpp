#include "SystemServiceImpl.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "Delivery.h"
#include "DiagramFile.h"
#include "EngineState.h"
#include "FormatCatalog.h"
#include "Instance.h"
#include "MessageBox.h"
#include "NamedValues.h"
#include "SettingsStore.h"

namespace tolq::engine {

namespace {

SettingsStore& Settings() {
  static SettingsStore store;
  return store;
}

NamedValues& Values() {
  static NamedValues values;
  return values;
}

std::vector<RECT>& CopyPositions() {
  static std::vector<RECT> positions;
  return positions;
}

std::string WithBackslash(const char* dir) {
  std::string text = dir ? dir : "";
  if (!text.empty() && text.back() != '\\' && text.back() != '/')
    text += '\\';
  return text;
}

// Texts that callers free through FreeText.
char* CopyText(const char* text) {
  const size_t length = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(length));
  if (copy)
    std::memcpy(copy, text, length);
  return copy;
}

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
  service->Release();
  return hr;
}

HRESULT SystemServiceImpl::QueryInterface(REFIID iid, void** out) {
  if (!out)
    return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_SystemService)) {
    *out = static_cast<SystemService*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG SystemServiceImpl::AddRef() { return ++refs_; }

ULONG SystemServiceImpl::Release() {
  const LONG left = --refs_;
  if (left == 0)
    delete this;
  return left;
}

// --- Run settings and directories --------------------------------------------------------
void SystemServiceImpl::SetLoopWarningCallback(LoopWarningProc cb) { Process().loopWarning = cb; }

void SystemServiceImpl::SetLoopThresholds(int a, int b) { Dispatcher::Get().SetThresholds(a, b); }

void SystemServiceImpl::SetTextEditor(const char* programCmd) { Process().textEditor = programCmd ? programCmd : ""; }

void SystemServiceImpl::SetIconEditor(const char* programCmd) { Process().iconEditor = programCmd ? programCmd : ""; }

void SystemServiceImpl::SetSystemDirectory(const char* dir) { Process().systemDirectory = WithBackslash(dir); }

void SystemServiceImpl::SetProgramDirectory(const char* dir) { Process().programDirectory = WithBackslash(dir); }

int SystemServiceImpl::GetProgramDirectory(char* buf, int size) {
  std::string dir = Process().programDirectory;
  if (dir.empty()) {  // not set yet: the folder of the running program
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
      dir.assign(path, length);
      dir.erase(dir.find_last_of("\\/") + 1);
    }
  }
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

void SystemServiceImpl::SetColorIntensity(int v) {
  Process().colorIntensity = v;
  FormatCatalog::SetColorIntensity(v);
}

void SystemServiceImpl::SetProgramKeyList(const char* const* keys, int n) {
  ProcessState& p = Process();
  p.programKeys.clear();
  p.programKeyFlags = n;  // the texts pass one key and a number (5 IDE, 8 run time)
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
  if (rc != ENGINE_W_REPLACED)
    return rc;
  (*loaded)->Release();
  *loaded = nullptr;
  return ENGINE_E_LIBRARY;
}

int SystemServiceImpl::OpenDiagram(const char* path, EngineInstance** out) {
  Instance* loaded = nullptr;
  const int rc = LoadDiagramFile(path, KeyCheck::kRequireAllowedKey, &loaded);
  if (out)
    *out = loaded;
  else if (loaded)
    loaded->Release();
  return rc;
}

int SystemServiceImpl::LoadApplication(const char* exePath, const int* startArgs, EngineInstance** out) {
  Instance* loaded = nullptr;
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
  const int rc = CompleteOnly(LoadDiagramFile(path, KeyCheck::kIgnoreKey, &loaded), &loaded);
  if (out)
    *out = loaded;
  else if (loaded)
    loaded->Release();
  return rc;
}

int SystemServiceImpl::CreateDiagramFile(const char*) { return ENGINE_E_FILE; }
void SystemServiceImpl::PrepareReopen(const char*) {}
void SystemServiceImpl::PrepareReopenInDesigner(const char*) {}

// --- Nodes the editor makes ----------------------------------------------------------------
ComponentNode* SystemServiceImpl::NewComponentNode(int, int) {
  auto* node = static_cast<ComponentNode*>(std::calloc(1, sizeof(ComponentNode)));
  auto* descriptor = static_cast<TypeDescriptor*>(std::calloc(1, sizeof(TypeDescriptor)));
  auto* names = static_cast<NameRecord*>(std::calloc(1, sizeof(NameRecord)));
  if (!node || !descriptor || !names) {
    std::free(node);
    std::free(descriptor);
    std::free(names);
    return nullptr;
  }
  descriptor->names = names;
  node->descriptor = descriptor;
  return node;
}

void SystemServiceImpl::FinishComponentNode(ComponentNode* node) {
  if (!Plausible(node) || node->outputLists)
    return;
  int heads = node->descriptor ? node->descriptor->tableB.capacity : 0;
  if (heads < 0)
    heads = 0;
  node->outputLists = static_cast<ConnectionNode**>(std::calloc(heads > 0 ? heads : 1, sizeof(ConnectionNode*)));
  node->outputListCount = node->outputLists ? heads : 0;
}

void SystemServiceImpl::FreeNode(ComponentNode* node, int) {
  if (!Plausible(node))
    return;
  // The node's own descriptor and name record go; the pin tables and name arrays they
  // point to are shared with the engine's records and stay.
  if (node->descriptor) {
    std::free(node->descriptor->names);
    std::free(node->descriptor);
  }
  std::free(node->outputLists);
  std::free(node);
}

ConnectionNode* SystemServiceImpl::NewConnectionNode(int pointCount) {
  if (pointCount < 0 || pointCount > (1 << 20))
    return nullptr;
  auto* c = static_cast<ConnectionNode*>(std::calloc(1, sizeof(ConnectionNode)));
  if (!c)
    return nullptr;
  c->points = static_cast<POINT*>(std::calloc(pointCount > 0 ? pointCount : 1, sizeof(POINT)));
  if (!c->points) {
    std::free(c);
    return nullptr;
  }
  c->pointCount = pointCount;
  return c;
}

void SystemServiceImpl::ResizeConnection(ConnectionNode* c, int newCount) {
  if (!Plausible(c) || newCount < 0 || newCount > (1 << 20))
    return;
  auto* points = static_cast<POINT*>(std::realloc(c->points, (newCount > 0 ? newCount : 1) * sizeof(POINT)));
  if (!points)
    return;
  c->points = points;
  c->pointCount = newCount;
}

void SystemServiceImpl::FreeConnectionNode(ConnectionNode* c) {
  if (!Plausible(c))
    return;
  std::free(c->points);
  std::free(c);
}

int SystemServiceImpl::GetInfoText(ComponentNode* node, char** outText) {
  if (!outText)
    return 0;
  *outText = nullptr;
  if (!Plausible(node) || !node->symbol || !node->symbol->infoText || !*node->symbol->infoText)
    return 0;
  *outText = CopyText(node->symbol->infoText);
  return *outText ? 1 : 0;
}

void SystemServiceImpl::FreeText(char* text) { std::free(text); }

void SystemServiceImpl::ShowAboutBox(HWND owner) {
  ShowMessageBox(owner, "Tolq Engine", "Info über Tolq", MB_OK | MB_ICONINFORMATION);
}

// --- Later work: symbols and helper programs, the copy buffer, pin names and tables -------
int SystemServiceImpl::EditInfoText(ComponentNode*, int) { return 1; }
int SystemServiceImpl::EditSymbol(ComponentNode*, int) { return 1; }
void SystemServiceImpl::LoadSymbol(ComponentNode*) {}
int SystemServiceImpl::ImportSymbol(const char*, ComponentNode*) { return 1; }
int SystemServiceImpl::GetCopyCount() { return 0; }
int SystemServiceImpl::GetCopyEntries(int*, int*) { return -1; }
int SystemServiceImpl::GetSingleCopy(int*, int*) { return -1; }
int SystemServiceImpl::GetCopyCommentCount() { return 0; }
void SystemServiceImpl::SetCopyPositions(const RECT* positions, int n) {
  auto& stored = CopyPositions();
  stored.clear();
  if (positions && n > 0 && n <= (1 << 20))
    stored.assign(positions, positions + n);
}
int SystemServiceImpl::GetCopyPositions(const RECT** out) {
  auto& stored = CopyPositions();
  if (out)
    *out = stored.empty() ? nullptr : stored.data();
  return static_cast<int>(stored.size());
}
void SystemServiceImpl::GrowTableA(ComponentNode*, int) {}
void SystemServiceImpl::GrowTableB(ComponentNode*, int) {}
void SystemServiceImpl::SetTableAPinName(NameRecord*, int, const char*) {}
void SystemServiceImpl::SetTableBPinName(NameRecord*, int, const char*) {}
void SystemServiceImpl::SetSymbolName(NameRecord*, const char*) {}
void SystemServiceImpl::SetFunctionName(NameRecord*, int, const char*) {}

}  // namespace tolq::engine
