// DiagramFile: an instance's model written to and read from the engine's file format.
//
//   int rc = SaveDiagramFile(instance, formats, path, DiagramWrite::kSave);  // 0 or ENGINE_E_FILE
//
//   Instance* loaded = nullptr;
//   rc = LoadDiagramFile(path, KeyCheck::kRequireAllowedKey, &loaded);  // 0, 2, 3, 15, 17, 19
//   rc = AppendDiagramToProgram(instance, formats, programPath);        // WriteToFile
//   rc = LoadApplicationData(programPath, 0, &loaded);                  // found by the marker
//
// Chunks of a diagram image (after the container's header, kind bits and application key):
//   "FMTS"  the user formats (the catalogue's own fields)
//   "DIAG"  the top level: number, type GUID, next element id, boundary node (position,
//           rectangle, rotation, descriptor), then one "ELEM" per element in creation order
//           and one "WIRE" with the level's engine wires
//   "ELEM"  id, identity, kind, position, rectangle, rotation; kind 1: library CLSID, type
//           number, flags, state bytes, descriptor; kind 2: its own "DIAG"
//   "GENS"  the elements made by generations, so that the next commit still replaces them
//           (GeneratedMarks.h; written only when there are any)
// A descriptor is: flags, pin style, the name, table A and table B (a count, then per pin its
// 40-byte record and its name), and the function names (a count, then the texts).
//
// The loader reads and checks the whole file before it builds anything, then builds into a
// fresh instance; whatever fails, no instance is left behind.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "FileContainer.h"
#include "FormatCatalog.h"
#include "Instance.h"

namespace tolq::engine {

// Limits of what a file may hold; a file beyond one of them is damaged (ENGINE_E_FORMAT).
// Besides these, every count read is checked against the bytes left to hold its items, and a
// pin table holds at most kMaxPinCapacity pins (EditingNodes.h), so what a load commits stays
// a small multiple of the file's size.
// Nesting of components a file may hold; deeper files are refused before the stack suffers.
inline constexpr int kMaxLevelNesting = 200;
// Levels a file may hold, the top level and every component's: a file at the limit loads in
// the time and memory of some tens of thousands of elements.
inline constexpr int kMaxLevels = 10000;
// Element ids a level may use (ids are never reused, so this bounds a level's history; the
// model finds elements by id without a table as long as the highest id).
inline constexpr int kMaxElementId = 1 << 20;

enum class DiagramWrite {
  kSave,  // once the file is written, the saved state bytes become the elements' snapshots
  kCopy,  // nothing in the instance changes
};

// The state bytes an image holds for one element.
struct StateSnapshot {
  Element* element;
  std::vector<BYTE> state;
};

enum class KeyCheck {
  kRequireAllowedKey,  // a key other than the application key or a program key gives 17
  kIgnoreKey,
};

// The element's current state bytes. An element whose library cannot say keeps its last
// snapshot.
std::vector<BYTE> CurrentState(const Element& element);

// The file image of the whole instance, recorded under the current application key, and the
// state bytes it holds.
int WriteDiagramImage(Instance& instance, const FormatCatalog& formats, std::uint32_t kind,
                      std::vector<std::uint8_t>* image, std::vector<StateSnapshot>* states);

// Writes the image safely to `path` (0 or ENGINE_E_FILE); the previous file survives any failure.
int SaveDiagramFile(Instance& instance, const FormatCatalog& formats, const char* path, DiagramWrite mode);
// The states of every element taken as the saved ones, as a save would, writing nothing.
int TakeDiagramAsSaved(Instance& instance, const FormatCatalog& formats);

// Application data: the image appended to a prepared program (0 or ENGINE_E_FILE), and read
// back from `offset` (0: where the program's marker says). The key is not checked.
int AppendDiagramToProgram(Instance& instance, const FormatCatalog& formats, const char* programPath);
int LoadApplicationData(const char* programPath, std::uint32_t offset, Instance** out);

// A new instance built from the file or image, its modified flag clear; *out stays null on
// any failure. An element whose library cannot be created or cannot take its state becomes
// a placeholder (its state bytes are saved again unchanged, deliveries to it are dropped):
// the instance is handed out with 19, and the log names each missing class and type.
int LoadDiagramFile(const char* path, KeyCheck keys, Instance** out);
int LoadDiagramImage(std::span<const std::uint8_t> image, const char* fileName, KeyCheck keys, Instance** out);

}  // namespace tolq::engine
