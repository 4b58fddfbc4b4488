#include "Symbols.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "Handles.h"

namespace tolq::engine {

namespace {

// The largest symbol image a record takes (a symbol is a small picture).
constexpr int kMaxImageBytes = 64 << 20;

struct BmpParts {
  const BITMAPINFOHEADER* info;
  const BYTE* bits;
};

bool SplitBmp(const BYTE* bytes, int length, BmpParts* parts) {
  if (!bytes || length < static_cast<int>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)) ||
      length > kMaxImageBytes)
    return false;
  BITMAPFILEHEADER file;
  std::memcpy(&file, bytes, sizeof file);
  if (file.bfType != 0x4D42)  // "BM"
    return false;
  const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(bytes + sizeof file);
  if (info->biSize < sizeof(BITMAPINFOHEADER) || info->biSize > static_cast<DWORD>(length) - sizeof file)
    return false;
  const LONG width = info->biWidth;
  const LONG height = info->biHeight < 0 ? -info->biHeight : info->biHeight;
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767 || info->biPlanes != 1)
    return false;
  const int depth = info->biBitCount;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
    return false;
  if (info->biCompression != BI_RGB && info->biCompression != BI_BITFIELDS)
    return false;
  const unsigned long long stride = ((static_cast<unsigned long long>(width) * depth + 31) / 32) * 4;
  const unsigned long long needed = stride * height;
  unsigned long long colours = 0;
  if (depth <= 8)
    colours = info->biClrUsed ? info->biClrUsed : (1ull << depth);
  if (info->biCompression == BI_BITFIELDS && info->biSize == sizeof(BITMAPINFOHEADER))
    colours = 3;  // the three masks follow the header
  const unsigned long long header = sizeof file + info->biSize + colours * sizeof(RGBQUAD);
  if (header > static_cast<unsigned long long>(length) || file.bfOffBits < header ||
      file.bfOffBits > static_cast<DWORD>(length) || needed > static_cast<unsigned long long>(length) - file.bfOffBits)
    return false;
  parts->info = info;
  parts->bits = bytes + file.bfOffBits;
  return true;
}

HBITMAP DefaultSymbol() {
  WindowDc screen(nullptr);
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

std::string TempFileName(const char* extension) {
  static unsigned counter = 0;
  char dir[MAX_PATH] = {};
  const DWORD length = GetTempPathA(MAX_PATH, dir);
  if (length == 0 || length >= MAX_PATH)
    return {};
  return std::string(dir) + "tolqedit" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++counter) +
         extension;
}

bool WriteBytes(const std::string& path, const std::vector<BYTE>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}


// The program quoted unless the setting already quotes it, then the file, quoted.
std::string CommandLine(const std::string& program, const std::string& file) {
  std::string line = program.front() == '"' ? program : "\"" + program + "\"";
  return line + " \"" + file + "\"";
}

bool RunAndWait(const std::string& program, const std::string& file) {
  if (program.empty())
    return false;
  std::string line = CommandLine(program, file);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    return false;
  UniqueKernelHandle process(info.hProcess);
  UniqueKernelHandle thread(info.hThread);
  // The caller's windows keep painting while the user edits.
  for (;;) {
    HANDLE wait = process.get();
    const DWORD result = MsgWaitForMultipleObjects(1, &wait, FALSE, INFINITE, QS_ALLINPUT);
    if (result != WAIT_OBJECT_0 + 1)
      return result == WAIT_OBJECT_0;
    MSG msg;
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
  return in || size == 0 ? ENGINE_OK : ENGINE_E_FILE;
}

bool IsBmpImage(const BYTE* bytes, int length) {
  BmpParts parts;
  return SplitBmp(bytes, length, &parts);
}

void LoadSymbolBitmap(SymbolRecord& symbol) {
  if (symbol.bitmap)
    return;
  BmpParts parts;
  if (symbol.image && SplitBmp(symbol.image, symbol.imageSize, &parts)) {
    WindowDc screen(nullptr);
    symbol.bitmap = CreateDIBitmap(screen.get(), parts.info, CBM_INIT, parts.bits,
                                   reinterpret_cast<const BITMAPINFO*>(parts.info), DIB_RGB_COLORS);
    if (symbol.bitmap) {
      symbol.width = parts.info->biWidth;
      symbol.height = parts.info->biHeight < 0 ? -parts.info->biHeight : parts.info->biHeight;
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
  if (!IsBmpImage(bytes, length))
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
  std::memcpy(copy, bytes, length);
  std::free(symbol.image);
  symbol.image = copy;
  symbol.imageSize = length;
  if (symbol.bitmap)
    DeleteObject(symbol.bitmap);
  symbol.bitmap = nullptr;
  return true;
}

std::vector<BYTE> BmpImageOf(HBITMAP bitmap) {
  BITMAP described{};
  if (!bitmap || !GetObjectA(bitmap, sizeof described, &described) || described.bmWidth <= 0 ||
      described.bmHeight <= 0)
    return {};
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = described.bmWidth;
  info.biHeight = described.bmHeight;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  const DWORD stride = ((static_cast<DWORD>(described.bmWidth) * 24 + 31) / 32) * 4;
  info.biSizeImage = stride * described.bmHeight;
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + info.biSizeImage;
  std::vector<BYTE> image(file.bfSize);
  std::memcpy(image.data(), &file, sizeof file);
  std::memcpy(image.data() + sizeof file, &info, sizeof info);
  WindowDc screen(nullptr);
  if (!GetDIBits(screen.get(), bitmap, 0, described.bmHeight, image.data() + file.bfOffBits,
                 reinterpret_cast<BITMAPINFO*>(image.data() + sizeof file), DIB_RGB_COLORS))
    return {};
  return image;
}

void SetSymbolInfoText(SymbolRecord& symbol, const char* text) {
  std::free(symbol.infoText);
  symbol.infoText = nullptr;
  if (!text || !*text)
    return;
  const size_t length = std::strlen(text) + 1;
  symbol.infoText = static_cast<char*>(std::malloc(length));
  if (symbol.infoText)
    std::memcpy(symbol.infoText, text, length);
}

bool EditWithProgram(const std::string& program, const char* extension, const std::vector<BYTE>& content,
                     std::vector<BYTE>* edited) {
  const std::string file = TempFileName(extension);
  if (file.empty() || !WriteBytes(file, content))
    return false;
  std::vector<BYTE> result;
  const bool ok = RunAndWait(program, file) && ReadSymbolFile(file.c_str(), &result) == ENGINE_OK;
  DeleteFileA(file.c_str());
  if (ok)
    *edited = std::move(result);
  return ok;
}

}  // namespace tolq::engine
