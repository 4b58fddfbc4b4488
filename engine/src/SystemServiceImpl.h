// The SystemService COM object: a façade over the process state, the instance table, the
// settings store and the named values. Every object shares the one process state.
#pragma once
#include "InterfaceIds.h"
#include "TolqEngine.h"

namespace tolq::engine {

// Gives the caller one reference in `out`, to be released by the caller. E_POINTER for a null
// `out`, E_OUTOFMEMORY when no object can be made, otherwise the result of QueryInterface.
HRESULT CreateSystemService(REFIID iid, void** out);

// Callers reach these methods by their place in the interface, which the base SystemService fixes;
// signatures and calling convention must match it. The number in a Reserved name is that place,
// counted from 0 with the three IUnknown methods first: Reserved3 opens the list,
// SetLoopWarningCallback is 4, SetLoopThresholds 5, and Reserved6 follows. The class adds no
// fields of its own.
class SystemServiceImpl final : public ComObject<SystemService> {
 public:
  // The Reserved methods fill their places with empty bodies, so a call to one returns without
  // effect.
  void __thiscall Reserved3() override {}
  void __thiscall SetLoopWarningCallback(LoopWarningProc cb) override;
  void __thiscall SetLoopThresholds(int a, int b) override;
  void __thiscall Reserved6() override {}
  void __thiscall Reserved7() override {}
  void __thiscall SetTextEditor(const char* programCmd) override;
  int __thiscall EditInfoText(ComponentNode* node, int flag) override;
  // Returns 1 with a copy that the caller frees through FreeText, or 0 with *outText set to null.
  int __thiscall GetInfoText(ComponentNode* node, char** outText) override;
  void __thiscall SetIconEditor(const char* programCmd) override;
  // Returns only when the helper program has ended. The image is handed over as a file, so the
  // node changes only after the program closes and its result is accepted.
  int __thiscall EditSymbol(ComponentNode* node, int flag) override;
  void __thiscall LoadSymbol(ComponentNode* node) override;
  void __thiscall Reserved14() override {}
  int __thiscall ImportSymbol(const char* bmpPath, ComponentNode* node) override;
  void __thiscall PrepareReopen(const char* path) override;
  void __thiscall Reserved17() override {}
  void __thiscall Reserved18() override {}
  void __thiscall Reserved19() override {}
  int __thiscall GetCopyCount() override;
  int __thiscall GetCopyEntries(int* kinds, int* indexes) override;
  int __thiscall GetSingleCopy(int* kind, int* index) override;
  int __thiscall GetCopyCommentCount() override;
  void __thiscall SetSettingsRoot(const char* key) override;
  BOOL __thiscall ReadSetting(const char* section, const char* name, int* type, void* buf, int* size) override;
  BOOL __thiscall WriteSetting(const char* section, const char* name, int type, const void* data,
                               int size) override;
  BOOL __thiscall DeleteSetting(const char* section, const char* name) override;
  BOOL __thiscall EnumSettings(const char* section, int index, char* nameBuf, int size, int* outType) override;
  void __thiscall SetCopyPositions(const RECT* positions, int n) override;
  int __thiscall GetCopyPositions(const RECT** out) override;
  void __thiscall SetNamedValue(const char* name, const void* data, int size) override;
  const void* __thiscall GetNamedValue(const char* name, int* outSize) override;
  void __thiscall SetSystemDirectory(const char* dir) override;
  // `size` counts the terminating zero. Returns 1 when the whole path was written, 0 otherwise.
  int __thiscall GetProgramDirectory(char* buf, int size) override;
  void __thiscall SetProgramDirectory(const char* dir) override;
  void __thiscall SetProgressCallback(ProgressProc cb, int from, int to) override;
  void __thiscall SetColorIntensity(int v) override;
  ComponentNode* __thiscall NewComponentNode(int a, int b) override;
  void __thiscall Reserved39() override {}
  ConnectionNode* __thiscall NewConnectionNode(int pointCount) override;
  void __thiscall FinishComponentNode(ComponentNode* node) override;
  void __thiscall GrowTableA(ComponentNode* node, int newCapacity) override;
  void __thiscall GrowTableB(ComponentNode* node, int newCapacity) override;
  void __thiscall Reserved44() override {}
  void __thiscall ResizeConnection(ConnectionNode* c, int newCount) override;
  void __thiscall FreeNode(ComponentNode* node, int flag) override;
  void __thiscall FreeConnectionNode(ConnectionNode* c) override;
  void __thiscall FreeText(char* text) override;
  // A pin beyond the table makes the table grow, up to kMaxPinCapacity; a record the registry does
  // not know is ignored.
  void __thiscall SetTableAPinName(NameRecord* rec, int pin, const char* text) override;
  void __thiscall SetTableBPinName(NameRecord* rec, int pin, const char* text) override;
  void __thiscall SetSymbolName(NameRecord* rec, const char* text) override;
  void __thiscall SetFunctionName(NameRecord* rec, int index, const char* text) override;
  void __thiscall ShowAboutBox(HWND owner) override;
  int __thiscall CreateDiagramFile(const char* path) override;
  void __thiscall PrepareReopenInDesigner(const char* path) override;
  // The one loading call that may deliver an instance with placeholders, reported as
  // ENGINE_W_REPLACED. It requires an allowed key, while LoadDiagram ignores the key.
  int __thiscall OpenDiagram(const char* path, EngineInstance** out) override;
  int __thiscall LoadApplication(const char* exePath, const int* startArgs, EngineInstance** out) override;
  // Fails with ENGINE_E_LIBRARY and a null *out when elements had to be replaced, as
  // LoadApplication does.
  int __thiscall LoadDiagram(const char* path, EngineInstance** out) override;
  void __thiscall Reserved59() override {}
  // Adds a reference for the caller, or sets *out to null when the id is not in the instance
  // table.
  void __thiscall GetObjectById(int instanceId, EngineInstance** out) override;
  int __thiscall NewDiagram(const char* path, EngineInstance** out) override;
  void __thiscall Reserved62() override {}
  void __thiscall Reserved63() override {}
  void __thiscall SetProgramKeyList(const char* const* keys, int flags) override;
  void __thiscall SetApplicationKey(const char* key) override;
  int __thiscall IsApplicationKey(const char* key) override;
};

}  // namespace tolq::engine
