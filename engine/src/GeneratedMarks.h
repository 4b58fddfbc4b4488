// The marks of the elements a generation made, kept with the diagram so that the next commit
// on a reloaded container still removes them (Generations keeps them per running instance).
//
//   WriteGeneratedMarks(out, instance);                 // a "GENS" chunk, none without marks
//   std::vector<GeneratedMark> marks = ReadGeneratedMarks(chunk->reader);
//   RestoreGeneratedMarks(*loaded, marks);              // once the loaded model is built
//
// A mark names its element by the ids of the components from the top level down to the
// element's level, then the element's own id: ids survive saving and loading, diagram
// numbers need not. Marks that name no elementary element of the loaded model are dropped.
//
// Chunk "GENS": uint32 count, then per mark uint32 path length, the int32 component ids and
// the int32 element id.
#pragma once
#include <vector>

#include "FileContainer.h"
#include "Instance.h"

namespace tolq::engine {

struct GeneratedMark {
  std::vector<int> path;  // component ids from the top level down
  int elementId = 0;
};

void WriteGeneratedMarks(ChunkWriter& out, Instance& instance);
std::vector<GeneratedMark> ReadGeneratedMarks(ChunkReader& in);
void RestoreGeneratedMarks(Instance& instance, const std::vector<GeneratedMark>& marks);

}  // namespace tolq::engine
