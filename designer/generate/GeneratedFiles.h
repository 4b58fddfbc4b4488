// Generated files on disk: a text written in text mode (each "\n" a CR LF), read back in text
// mode, and the path a writer composes from a folder and a name.
#pragma once
#include <string>
#include <vector>

#include "GenerationRun.h"

namespace tolq::designer::generate {

bool FileExists(const std::string& path);

// `folder` + "\" + `name`.
std::string JoinPath(const std::string& folder, const std::string& name);

// The full path of a folder ("..\" resolved, relative to the current directory), without a
// trailing backslash.
std::string FullPath(const std::string& folder);

// Whether the full path `path` is the full folder path `folder` or lies below it (letter case
// aside).
bool PathLiesIn(const std::string& path, const std::string& folder);

// The document's folders a run writes into (each once, in the order of the folder ids) that lie
// outside `documentFolder` or on a network path ("\\..."); with no document folder, only those on a
// network path.
std::vector<std::string> FoldersOutside(const CDllDesc& doc, const std::string& documentFolder);

// Creates or truncates the file and writes the text in text mode: 0, -3 (the path added to the
// run's failed-file list) or -5 (the partial file stays).
int WriteTextFile(GenerationRun& run, const std::string& path, const std::string& text);

// The same, with the bytes written as they are (their line ends included).
int WriteWholeFile(GenerationRun& run, const std::string& path, const std::string& bytes);

// The whole file as text mode reads it (CR LF becomes "\n"); false when it cannot be opened.
bool ReadTextFile(const std::string& path, std::string& text);

// A text cut into the pieces a line-by-line reader with a 1023-character buffer gets: each
// line with its "\n", a longer line as several pieces.
std::vector<std::string> LinePieces(const std::string& text);

}  // namespace tolq::designer::generate
