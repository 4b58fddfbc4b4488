// Symbols and info texts of symbol records: the BMP file image a record keeps, the bitmap made
// from it, and editing either with the user's helper program.
//
//   LoadSymbolBitmap(*record);                  // handle, width, height from the image
//   SetSymbolImage(*record, bytes, length);     // 0 or ENGINE_E_FORMAT (not a sound BMP file image)
//   EditWithProgram(Process().textEditor, ".rtf", text, &edited);  // waits, pumping messages
#pragma once
#include <string>
#include <vector>

#include "TolqEngine.h"

namespace tolq::engine {

// Width and height of the symbol a record without image bytes gets.
constexpr int kDefaultSymbolWidth = 40;
constexpr int kDefaultSymbolHeight = 30;
// Bits per pixel of the BMP file image made from a symbol's bitmap.
constexpr int kSymbolImageDepth = 24;

// Makes the record's bitmap when it has none: from its image, or the default grey box.
void LoadSymbolBitmap(SymbolRecord& symbol);

// The record's image := a copy of the bytes; the old bitmap is deleted and a new one made.
int SetSymbolImage(SymbolRecord& symbol, const BYTE* bytes, int length);

// The record's image := a copy of the bytes, unchecked; the old bitmap is deleted and the next
// LoadSymbolBitmap makes it again. False, with the record unchanged, when memory runs out.
bool ReplaceSymbolImage(SymbolRecord& symbol, const BYTE* bytes, int length);

// The bytes of a symbol file: ENGINE_E_FILE when it cannot be read, ENGINE_E_FORMAT when it
// is larger than any symbol.
int ReadSymbolFile(const char* path, std::vector<BYTE>* bytes);

// The record's info text := a copy of `text` (null or empty: none).
void SetSymbolInfoText(SymbolRecord& symbol, const char* text);

// Writes `content` to a new temporary file with the extension, runs `program` on it and
// waits for it to end while the caller's windows keep painting, then reads the file back.
// False (and `edited` untouched) when the program cannot be started or the file not read.
bool EditWithProgram(const std::string& program, const char* extension, const std::vector<BYTE>& content,
                     std::vector<BYTE>* edited);

}  // namespace tolq::engine
