// Deep copies of model parts into an instance: levels with their elements (re-created with
// their current state bytes), engine wires, boundary records (pins, names, vendor texts,
// comments, symbol), tab positions, the node list and the drawn connections.
//
//   ModelCopier copier(target);
//   copier.CopyLevel(source.top(), target.top());                  // a whole level, ids kept
//   copier.CopyAsComponent(file.top(), target.cursor(), &id, &n);  // as a new component
//   copier.CopyElement(*element, target.cursor(), &id, &n);        // one element of a level
//
// The copy shares nothing with the source; element ids inside copied levels stay as they were,
// diagram and elementary numbers are the target's next ones. Given the source instance, the
// elements a generation made inside a copied level stay marked as such in the copy, so that
// the next commit on a pasted container removes them as it would the source's.
#pragma once
#include "Instance.h"

namespace tolq::engine {

class ModelCopier {
 public:
  explicit ModelCopier(Instance& target) : target_(target) {}
  // `sourceInstanceId`: the instance the copied levels belong to.
  ModelCopier(Instance& target, int sourceInstanceId) : target_(target), sourceInstanceId_(sourceInstanceId) {}

  // `to` must be an empty level of the target (no elements).
  int CopyLevel(const Diagram& from, Diagram& to);
  int CopyAsComponent(const Diagram& from, Diagram& level, int* outId, int* outIdentity);
  int CopyElement(const Element& from, Diagram& level, int* outId, int* outIdentity);

 private:
  // `place`: link the copy's node and lay its generic pins, as the editor places an element;
  // a copied level takes its node list, boundary and wires from the source instead.
  int CopyElementInto(const Element& from, Diagram& level, bool place, int* outId, int* outIdentity);

  // Marks the copy `copyId` in `to` as made by a generation when `e` of `from` is.
  void CarryGeneratedMark(const Diagram& from, const Element& e, const Diagram& to, int copyId);

  Instance& target_;
  int sourceInstanceId_ = kNoSourceInstance;
  static constexpr int kNoSourceInstance = -1;
};

// Records copied between levels and elements.
// False when memory ran out; the records then hold part of the copy and are still sound.
bool CopyDescriptor(OwnedRecords& to, const TypeDescriptor& from);
bool CopySymbol(SymbolRecord& to, const SymbolRecord& from);
void CopyPlace(ComponentNode& to, const ComponentNode& from);

// A node made the way an editor makes one for element `e` of a level (kind 2: from its
// diagram's boundary record, mirrored; kind 1: from its engine record), not linked.
ComponentNode* MakeNodeFor(const Element& e);

// True when `level` is `diagram` or lies inside it.
bool IsWithin(const Diagram* level, const Diagram& diagram);

}  // namespace tolq::engine
