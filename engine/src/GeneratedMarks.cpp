/*
 * Carries the generation marks of an instance through a save and a load. Writing walks the diagram
 * tree from the top level and turns the marks found in Generations into paths of component ids;
 * reading fills the same list from a chunk; restoring follows each path down the loaded model and
 * marks the element under the diagram number its level has there.
 */
#include "GeneratedMarks.h"

#include "Generation.h"

namespace tolq::engine {

namespace {

void CollectMarks(int instanceId, const Diagram& level, std::vector<int>& path, std::vector<GeneratedMark>& marks) {
  const Generations& generations = Generations::Get();
  for (const auto& element : level.elements) {
    if (element->kind == KIND_ELEMENTARY) {
      if (generations.IsGenerated(instanceId, level.number, element->id))
        marks.push_back(GeneratedMark{path, element->id});
    } else if (element->inner) {
      // The id is on the shared path only during the walk of its inner level, so element 7 inside
      // top-level component 3 is stored with path {3}.
      path.push_back(element->id);
      CollectMarks(instanceId, *element->inner, path, marks);
      path.pop_back();
    }
  }
}

}  // namespace

void WriteGeneratedMarks(ChunkWriter& out, Instance& instance) {
  std::vector<GeneratedMark> marks;
  std::vector<int> path;
  CollectMarks(instance.GetId(), instance.top(), path, marks);
  if (marks.empty())
    return;
  out.Begin("GENS");
  out.U32(static_cast<std::uint32_t>(marks.size()));
  for (const GeneratedMark& mark : marks) {
    out.U32(static_cast<std::uint32_t>(mark.path.size()));
    for (int id : mark.path)
      out.I32(id);
    out.I32(mark.elementId);
  }
  out.End();
}

std::vector<GeneratedMark> ReadGeneratedMarks(ChunkReader& in) {
  std::vector<GeneratedMark> marks;
  // The smallest mark takes 8 bytes: the length of an empty path and the element id.
  const std::uint32_t count = in.Count(2 * sizeof(std::int32_t));
  for (std::uint32_t i = 0; i < count; ++i) {
    GeneratedMark& mark = marks.emplace_back();
    mark.path.resize(in.Count(sizeof(std::int32_t)));
    for (int& id : mark.path)
      id = in.I32();
    mark.elementId = in.I32();
  }
  return marks;
}

void RestoreGeneratedMarks(Instance& instance, const std::vector<GeneratedMark>& marks) {
  Generations& generations = Generations::Get();
  for (const GeneratedMark& mark : marks) {
    Diagram* level = &instance.top();
    for (int id : mark.path) {
      const Element* component = level->Find(id);
      level = component && component->kind == KIND_DIAGRAM ? component->inner.get() : nullptr;
      if (!level)
        break;
    }
    // An empty path leaves level at the top diagram; a broken one leaves it null.
    const Element* element = level ? level->Find(mark.elementId) : nullptr;
    if (element && element->kind == KIND_ELEMENTARY)
      generations.MarkGenerated(instance.GetId(), level->number, element->id);
  }
}

}  // namespace tolq::engine
