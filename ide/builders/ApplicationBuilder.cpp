/*
 * Makes a stand-alone program out of a stub. BuildApplication chooses the route by build type; the
 * Win32 route copies the stub, patches its marker, paints the diagram's symbol into its icon and
 * has the engine append the diagram's data. The order matters: the marker records the stub's size,
 * so it must be measured before any data follows the stub. The copy's handle must also be closed
 * again before the engine is given the same path. Failures travel up as false, 0 or an engine
 * code.
 */
#include "ide/builders/ApplicationBuilder.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/EngineServices.h"
#include "base/FileReplacement.h"
#include "base/Handles.h"
#include "ide/builders/ModuleBuilder.h"
#include "ide/core/AppState.h"
#include "ide/core/IdeRes.h"
#include "ide/core/Progress.h"
#include "ide/core/ServiceSettings.h"

namespace {

constexpr const char* kApplicationStub = "stub\\apstub.stu";
constexpr int kProgressEnd = 100;
constexpr int kRootFlagApplication = 0x01;

// The icon's colour table, red, green, blue.
constexpr PALETTEENTRY kIconColours[16] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},   {0, 128, 0, 0},   {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0}, {0, 128, 128, 0}, {192, 192, 192, 0},
    {128, 128, 128, 0}, {255, 0, 0, 0},   {0, 255, 0, 0},   {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0}, {0, 255, 255, 0}, {255, 255, 255, 0},
};

// Reads the whole file; false when it cannot be read or is too large for a stub.
bool ReadWhole(HANDLE file, std::vector<unsigned char>& image) {
  const DWORD size = GetFileSize(file, nullptr);
  // The limit keeps the size within the marker's 8 digits and also bounds the allocation below.
  if (size == INVALID_FILE_SIZE || size > static_cast<DWORD>(kLargestStub))
    return false;
  image.resize(size);
  DWORD read = 0;
  // An empty file counts as read; FindByteSequence then refuses the length 0, so PrepareStubCopy
  // still fails.
  return size == 0 || (ReadFile(file, image.data(), size, &read, nullptr) && read == size);
}

bool WriteWhole(HANDLE file, const std::vector<unsigned char>& image) {
  // Reading left the file pointer at the end, so without the rewind the image would be written a
  // second time behind itself. The image keeps its length, so no truncation is needed.
  if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) != 0)
    return false;
  DWORD written = 0;
  return WriteFile(file, image.data(), static_cast<DWORD>(image.size()), &written, nullptr) &&
         written == image.size();
}



}  // namespace

void MakeWritable(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  // A missing file reports INVALID_FILE_ATTRIBUTES, which has every bit set and would otherwise
  // pass as read-only.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    SetFileAttributesA(path, attributes & ~FILE_ATTRIBUTE_READONLY);
}

int DeleteTarget(const char* target) {
  // DeleteFileA refuses a read-only file, so the attribute has to go first.
  MakeWritable(target);
  DeleteFileA(target);
  return 0;
}

bool PrepareStubCopy(const std::string& stubPath, const char* target, const DocumentRecord* document,
                     const char* markerPrefix) {
  // CopyFileA overwrites an existing target but fails on a read-only one.
  MakeWritable(target);
  if (!CopyFileA(stubPath.c_str(), target, FALSE))
    return false;
  // CopyFileA carries the stub's attributes over, so a read-only stub gives a read-only copy that
  // could not be opened for writing.
  MakeWritable(target);
  // Share mode 0 keeps everyone else out of the file until the handle closes on return.
  tolq::UniqueFile file(CreateFileA(target, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file)
    return false;
  std::vector<unsigned char> image;
  if (!ReadWhole(file.get(), image))
    return false;
  const long size = static_cast<long>(image.size());
  auto* marker = const_cast<unsigned char*>(
      FindByteSequence(image.data(), size, reinterpret_cast<const unsigned char*>(kUnpatchedStubMarker),
                       static_cast<long>(kStubMarkerSize)));
  if (!marker)
    return false;
  char patched[kStubMarkerSize + 1];
  // The 16 prefix characters and 8 digits fill the 24 bytes of the marker exactly: a stub of
  // 123456 bytes ends in 00123456. The memcpy leaves out the terminating zero, so the byte behind
  // the marker stays as it was.
  snprintf(patched, sizeof patched, "%s%08ld", markerPrefix, size);
  memcpy(marker, patched, kStubMarkerSize);
  // The first run of 512 bytes of 0xFF is taken for the blank icon; each such byte is two pixels
  // of colour 15, white. The stub must not hold an equal run further forward.
  const std::vector<unsigned char> blank(kIconPixelRunSize, 0xFF);
  auto* pixels = const_cast<unsigned char*>(
      FindByteSequence(image.data(), size, blank.data(), static_cast<long>(blank.size())));
  if (!pixels || !PaintSymbolIntoStub(pixels, document))
    return false;
  // The file is written only after both patches succeeded in memory.
  return WriteWhole(file.get(), image);
}

const unsigned char* FindByteSequence(const unsigned char* buffer, long length, const unsigned char* sequence,
                                      long sequenceLength) {
  if (!buffer || !sequence || length <= 0 || sequenceLength <= 0 || sequenceLength > length)
    return nullptr;
  // The last start at which the sequence still fits: in 10 bytes a sequence of 4 can start at 6 at
  // the latest.
  const long last = length - sequenceLength;
  for (long at = 0; at <= last; ++at)
    if (buffer[at] == sequence[0] && memcmp(buffer + at, sequence, static_cast<size_t>(sequenceLength)) == 0)
      return buffer + at;
  return nullptr;
}

HPALETTE CreateIconPalette() {
  // LOGPALETTE declares room for one entry only, so this struct repeats its head and holds all 16.
  struct {
    WORD version;
    WORD count;
    PALETTEENTRY entries[16];
  } palette{0x300, 16, {}};
  memcpy(palette.entries, kIconColours, sizeof kIconColours);
  return CreatePalette(reinterpret_cast<const LOGPALETTE*>(&palette));
}

bool PaintSymbolIntoStub(unsigned char* pixelRun, const DocumentRecord* document) {
  ComponentNode* root = document ? RootNodeOf(document->instance) : nullptr;
  const SymbolRecord* symbol = root ? root->symbol : nullptr;
  if (!pixelRun || !symbol || !symbol->bitmap || symbol->width <= 0 || symbol->height <= 0)
    return false;
  tolq::UniqueGdiObject palette(CreateIconPalette());
  tolq::WindowDc screen(document->views[kDiagramView]);
  tolq::UniqueMemoryDc source(CreateCompatibleDC(screen.get()));
  tolq::UniqueMemoryDc target(CreateCompatibleDC(screen.get()));
  // Made from the screen's context, because a new memory context holds a monochrome bitmap and
  // would give a monochrome icon.
  tolq::UniqueBitmap icon(CreateCompatibleBitmap(screen.get(), kIconSize, kIconSize));
  if (!palette || !source || !target || !icon)
    return false;
  {
    tolq::SelectedObject symbolIn(source.get(), symbol->bitmap);
    tolq::SelectedObject iconIn(target.get(), icon.get());
    StretchBlt(target.get(), 0, 0, kIconSize, kIconSize, source.get(), 0, 0, symbol->width, symbol->height, SRCCOPY);
    const auto iconPalette = static_cast<HPALETTE>(palette.get());
    for (int y = 0; y < kIconSize; ++y) {
      for (int x = 0; x < kIconSize; x += 2) {
        const UINT left = GetNearestPaletteIndex(iconPalette, GetPixel(target.get(), x, y));
        const UINT right = GetNearestPaletteIndex(iconPalette, GetPixel(target.get(), x + 1, y));
        // Rows are stored bottom up, so y 0 goes to bytes 496 to 511 and y 31 to bytes 0 to 15.
        // The left pixel takes the high four bits: colours 1 and 15 give 0x1F. The palette's 16
        // entries keep each index within four bits.
        pixelRun[(kIconSize - 1 - y) * (kIconSize / 2) + x / 2] = static_cast<unsigned char>((left << 4) | right);
      }
    }
  }
  return true;
}

int WriteApplicationData(const char* target, const DocumentRecord* document, UINT progressTextId) {
  EngineInstance* instance = document ? document->instance : nullptr;
  if (!instance)
    return ENGINE_E_INTERNAL;
  ComponentNode* root = RootNodeOf(instance);
  TypeDescriptor* descriptor = root ? root->descriptor : nullptr;
  const int flags = descriptor ? descriptor->flags : 0;
  // The flag is set in the live diagram, so the old flags are put back below whatever code the
  // write returns. Do not add a return in between.
  if (descriptor)
    descriptor->flags = flags | kRootFlagApplication;
  BeginProgress(progressTextId);
  if (SystemService* service = tolq::GetSystemService())
    service->SetProgressCallback(ProgressCallback, 0, kProgressEnd);
  const int code = instance->WriteToFile(target, 0);
  EndProgress(progressTextId);
  if (descriptor)
    descriptor->flags = flags;
  return code;
}

int BuildApplicationFromStub(const std::string& stubPath, const char* target, const DocumentRecord* document) {
  if (!target || !*target)
    return 0;
  // Made beside the target and moved over it after the last step: a failed build leaves an
  // existing program as it was; a read-only one is refused, never made writable.
  tolq::FileReplacement file(target);
  if (!file.Ready())
    return 0;
  // Both steps work on the replacement's path, and the target changes only in Commit.
  if (!PrepareStubCopy(stubPath, file.Path().c_str(), document, kApplicationMarkerPrefix))
    return 0;
  if (WriteApplicationData(file.Path().c_str(), document, IDS_PROGRESS_BUILD) != ENGINE_OK)
    return 0;
  return file.Commit() ? 1 : 0;
}

int BuildApplication(const char* target, const DocumentRecord* document, int buildType) {
  // The module builder's result is passed on unchanged, so it can be kBuildCancelled as well as 0
  // or 1.
  if (IsModuleBuild(buildType))
    return BuildModule(target, document, buildType, ModuleBuildSettings{ModuleFolder(App().instance) + "stub\\"});
  // Every type that is neither a module nor a Win32 program ends here, not only
  // kBuildDeleteTarget.
  if (buildType != kBuildWin32Application) {
    if (target)
      DeleteTarget(target);
    return 0;
  }
  return BuildApplicationFromStub(ModuleFolder(App().instance) + kApplicationStub, target, document);
}
