// CMemoryBlock: walks a value of any format through a tree of layout nodes (MemUnit.h).
//
// Usual sequences:
//   copy a value:        CMemoryBlock(value, diagram, 1); Build(format, 0); Size(n, GetRoot());
//                        allocate n bytes; CopyTo(buffer)
//   make an empty value: CMemoryBlockInit(0, diagram); Build; Size; allocate; CopyTo
//   restore a stored contiguous block:
//                        CMemoryBlock(block, diagram, 0, length); FixUp(format);
//                        Build(format, 0); Attach(GetRoot())
//   split a structure:   CMemoryBlock(value, diagram, 1); Build; ListComponentPointers
//   measure:             Build; Size or InlineSize
//
// A contiguous block is the value's inline part followed by all its out-of-line parts in
// depth-first order: for each node its own out-of-line bytes, then (for an array of a user
// format) the elements' inline parts, then the out-of-line parts of its members or elements.
//
// Building a stored block (live flag 0) follows that layout with a cursor and never reads a
// pointer stored in the block, so arrays at any depth are found; with its length given,
// every read is checked against it. A malformed value (negative or oversized counts and
// lengths, reads beyond the block, formats nested beyond reason) makes Build return 0 and
// leaves no tree: CopyTo then writes nothing and returns 0.
//
// User formats are looked up through the generation service (CGenInt::GetFormat) with the
// diagram id given at construction, each time one is met; nothing is cached. A format that
// cannot be looked up is a structure without members and takes no bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "GenInt.h"
#include "MemUnit.h"
#include "ValueBytes.h"

class CMemoryBlock : public CGenInt {
 public:
  static constexpr size_t kUnknownLength = SIZE_MAX;

  // source: a value's inline part (0 for an empty value of CMemoryBlockInit);
  // livePointers: 1 when the value's pointers are valid, 0 for a contiguous block whose
  // pointers are stale; sourceLength: the extent of such a block.
  CMemoryBlock(void* source, int contextId, int livePointers,
               size_t sourceLength = kUnknownLength);
  ~CMemoryBlock() override;

  // Creates the nodes of a value of the format below the parent (0: the whole value, which
  // replaces any earlier tree). 1, or 0 when the value is malformed.
  virtual int Build(int format, CMemUnit* parent);
  // Points every pointer of the source, a contiguous block of the built value, at its own
  // out-of-line bytes. 1, or 0 without a tree.
  virtual int Attach(CMemUnit* nodes);
  // Adds the total sizes of the nodes and their descendants to `total`; returns it.
  virtual int Size(int& total, CMemUnit* nodes) const;
  // Adds the inline sizes of the nodes and their descendants, not descending below array
  // headers, to `total`; returns it.
  virtual int InlineSize(int& total, CMemUnit* nodes) const;
  // A new zero-terminated list (malloc; the caller frees it) of the inline parts of the
  // root's members in the source. 1, or 0 when it cannot be allocated (*list unchanged).
  virtual int ListComponentPointers(void*** list);
  // Writes the built value as a contiguous block; returns its inline size (0 without tree).
  virtual int CopyTo(void* destination);
  virtual CMemUnit* NewStructElem(int format, CMemUnit* parent);
  virtual CMemUnit* NewBaseElem(int format, CMemUnit* parent);
  virtual CMemUnit* NewArrayHeader(int format, int elementFormat, CMemUnit* parent);
  virtual CMemUnit* NewArrayElem(int format, CMemUnit* header);
  virtual std::unique_ptr<CMemBaseElem> CreateBaseElem(int format);
  // The inline size of one element of an array of a user format (the first of `nodes`).
  virtual int ArrayElemSize(CMemUnit* nodes) const;
  // Sets the pointers of a contiguous block whose outermost part is a FLOAT, INT or STRING
  // array; other formats are left alone. 1, or 0 when the block is malformed.
  virtual int FixUp(int format);
  virtual void CopyRec(CMemUnit* nodes);
  virtual void AttachRec(CMemUnit* nodes);

  CMemUnit* GetRoot() const { return root_.get(); }
  // Where the last CopyTo put the value; 0 without a tree.
  void* GetRootDestination() const;

 private:
  int BuildRoot(int format);
  void BuildNodes(int format, CMemUnit* parent);
  CMemUnit* Adopt(std::unique_ptr<CMemUnit> node, CMemUnit* parent);
  CMemUnit* PrepareAndAdopt(std::unique_ptr<CMemUnit> node, CMemUnit* parent, int inlineSize);
  void ReadOutOfLineRec(CMemUnit* nodes, const std::byte*& outOfLine);
  void WalkChildren(CMemUnit* node, std::byte* behind, int used,
                    void (CMemoryBlock::*walk)(CMemUnit*));
  int64_t WideSize(const CMemUnit* nodes) const;
  bool Fail();

  class Nesting;

  std::byte* source_;
  const std::byte* sourceCursor_ = nullptr;
  std::byte* inlineCursor_ = nullptr;     // walks of CopyTo and Attach
  std::byte* outOfLineCursor_ = nullptr;
  bool live_;
  int contextId_;
  std::unique_ptr<CMemUnit> root_;

  size_t sourceLength_;
  tolq::SourceBounds readBounds_;  // what building may read at the source cursor
  bool failed_ = false;
  int nesting_ = 0;
  int nodeCount_ = 0;
};

// Builds and writes the empty value of a format: 0, 0.0, empty texts, arrays of one empty
// element (an array of a user format gets no dimensions).
class CMemoryBlockInit : public CMemoryBlock {
 public:
  CMemoryBlockInit(void* source, int contextId);
  std::unique_ptr<CMemBaseElem> CreateBaseElem(int format) override;
};
