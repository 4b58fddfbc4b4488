/*
 * Keeps a symbol's image bytes and the bitmap made from them in step, and lets an outside program
 * edit such bytes through a temporary file. The bytes are the source and the bitmap is derived:
 * replacing the bytes discards the bitmap, and loading builds it again or falls back to a plain
 * grey box. SetSymbolImage joins the two steps after checking the bytes, while ReplaceSymbolImage
 * checks nothing and relies on its caller. Edited bytes come back unchecked, so whether they form
 * an image is still to be tested.
 */
#include "Symbols.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "base/BmpImage.h"
#include "base/Handles.h"
#include "base/ProgramStart.h"
#include "base/TextCopy.h"

namespace tolq::engine {

namespace {

// The largest symbol image a record takes (a symbol is a small picture).
constexpr int kMaxImageBytes = 64 << 20;

HBITMAP DefaultSymbol() {
  WindowDc screen(nullptr);
  // Made for the screen DC because a new memory DC holds a monochrome bitmap, and a bitmap
  // compatible with that would be monochrome too.
  HBITMAP bitmap = CreateCompatibleBitmap(screen.get(), kDefaultSymbolWidth, kDefaultSymbolHeight);
  if (!bitmap)
    return nullptr;
  UniqueMemoryDc dc(CreateCompatibleDC(screen.get()));
  SelectedObject selected(dc.get(), bitmap);
  const RECT all{0, 0, kDefaultSymbolWidth, kDefaultSymbolHeight};
  FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  FrameRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  return bitmap;
}

// A new, empty file of the temporary folder with the extension, created exclusively: a file
// planted under the name is never written or read. GetTempFileNameA reserves a unique base
// name; the file with the extension is created with CREATE_NEW beside it. Empty on failure.
std::string TempFileName(const char* extension) {
  char dir[MAX_PATH] = {};
  const DWORD length = GetTempPathA(MAX_PATH, dir);
  // GetTempFileNameA refuses a folder path longer than MAX_PATH - 14 characters, which leaves room
  // for the file name.
  if (length == 0 || length >= MAX_PATH - 14)
    return {};
  char reserved[MAX_PATH] = {};
  if (!GetTempFileNameA(dir, "tqe", 0, reserved))
    return {};
  std::string path(reserved);
  // A reserved name ending in tqe1A2B.tmp becomes tqe1A2B.bmp for the extension ".bmp", so
  // `extension` must bring its own dot.
  path.erase(path.rfind('.'));
  path += extension;
  UniqueFile created(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY,
                                 nullptr));
  DeleteFileA(reserved);
  return created ? path : std::string();
}

bool WriteBytes(const std::string& path, const std::vector<BYTE>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}


// The editor is started by its full path, found by the one program rule (never in the
// current directory, which is the folder of the last diagram a file box opened).
bool RunAndWait(const std::string& program, const std::string& file) {
  const std::optional<ProgramStart> start = ProgramStartOf(program, "\"" + file + "\"", SystemProgramLookup());
  if (!start)
    return false;
  // CreateProcessA takes a writable command line, so it gets a copy.
  std::string line = start->commandLine;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(start->application.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info))
    return false;
  UniqueKernelHandle process(info.hProcess);
  UniqueKernelHandle thread(info.hThread);
  // The caller's windows keep painting while the user edits.
  for (;;) {
    HANDLE wait = process.get();
    const DWORD result = MsgWaitForMultipleObjects(1, &wait, FALSE, INFINITE, QS_ALLINPUT);
    // WAIT_OBJECT_0 means the program has ended and WAIT_OBJECT_0 + 1 that messages have arrived;
    // any other result is a failed wait.
    if (result != WAIT_OBJECT_0 + 1)
      return result == WAIT_OBJECT_0;
    MSG msg;
    // The queue is emptied completely, because the wait wakes for new input and not for messages
    // already seen and left there.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
}

}  // namespace

int ReadSymbolFile(const char* path, std::vector<BYTE>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return ENGINE_E_FILE;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0)
    return ENGINE_E_FILE;
  if (size > kMaxImageBytes)
    return ENGINE_E_FORMAT;
  in.seekg(0);
  bytes->assign(static_cast<size_t>(size), 0);
  in.read(reinterpret_cast<char*>(bytes->data()), size);
  // An empty file counts as read and gives an empty vector.
  return in || size == 0 ? ENGINE_OK : ENGINE_E_FILE;
}

void LoadSymbolBitmap(SymbolRecord& symbol) {
  // An existing bitmap is kept, so a changed image shows only after ReplaceSymbolImage has cleared
  // it.
  if (symbol.bitmap)
    return;
  void* bits = nullptr;
  BITMAPINFOHEADER* header = nullptr;
  if (symbol.image && symbol.imageSize > 0 && symbol.imageSize <= kMaxImageBytes &&
      SplitBmpImage(symbol.image, symbol.imageSize, &bits, &header)) {
    UniqueMalloc<void> ownBits(bits);
    UniqueMalloc<BITMAPINFOHEADER> ownHeader(header);
    WindowDc screen(nullptr);
    symbol.bitmap = CreateDIBitmap(screen.get(), header, CBM_INIT, bits, reinterpret_cast<const BITMAPINFO*>(header),
                                   DIB_RGB_COLORS);
    if (symbol.bitmap) {
      symbol.width = header->biWidth;
      symbol.height = header->biHeight;
      return;
    }
  }
  symbol.bitmap = DefaultSymbol();
  if (symbol.bitmap) {
    symbol.width = kDefaultSymbolWidth;
    symbol.height = kDefaultSymbolHeight;
  }
}

int SetSymbolImage(SymbolRecord& symbol, const BYTE* bytes, int length) {
  // Checked before anything is replaced, so refused bytes leave the old image and bitmap in place.
  if (!bytes || length <= 0 || length > kMaxImageBytes || !IsBmpImage(bytes, length))
    return ENGINE_E_FORMAT;
  if (!ReplaceSymbolImage(symbol, bytes, length))
    return ENGINE_E_OUTOFMEMORY;
  LoadSymbolBitmap(symbol);
  return ENGINE_OK;
}

bool ReplaceSymbolImage(SymbolRecord& symbol, const BYTE* bytes, int length) {
  auto* copy = static_cast<BYTE*>(std::malloc(length));
  if (!copy)
    return false;
  // Copied before the old image is freed, so `bytes` may point into that image.
  std::memcpy(copy, bytes, length);
  std::free(symbol.image);
  symbol.image = copy;
  symbol.imageSize = length;
  if (symbol.bitmap)
    DeleteObject(symbol.bitmap);
  symbol.bitmap = nullptr;
  return true;
}

void SetSymbolInfoText(SymbolRecord& symbol, const char* text) {
  AssignText(symbol.infoText, text);
}

bool EditWithProgram(const std::string& program, const char* extension, const std::vector<BYTE>& content,
                     std::vector<BYTE>* edited) {
  const std::string file = TempFileName(extension);
  if (file.empty() || !WriteBytes(file, content))
    return false;
  std::vector<BYTE> result;
  // The program's exit code is not looked at; closing it without saving returns the original
  // content as a success.
  const bool ok = RunAndWait(program, file) && ReadSymbolFile(file.c_str(), &result) == ENGINE_OK;
  DeleteFileA(file.c_str());
  if (ok)
    *edited = std::move(result);
  return ok;
}

}  // namespace tolq::engine
