// Layout nodes of a memory block (MemoryBlock.h): one tree per value.
//
// A structure or union value is a CMemStructElem whose children are its members' nodes; a
// value of a built-in format is one CMemBaseElem (a FLOAT, INT or STRING array is one node
// whatever its size); an array of a user format is a CMemArrayHeaderElem whose children
// are one CMemArrayElem per element (or, for a built-in element format, one base node per
// element).
//
// Building a node takes two steps: Prepare reads the node's inline part, ReadOutOfLine its
// out-of-line parts. A node of a live value follows the value's pointers; a node of a stored
// block is told where its out-of-line bytes lie in the block and never reads a pointer
// stored there.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Formats.h"
#include "ValueBytes.h"

class CMemArrayHeaderElem;

class CMemUnit {
 public:
  CMemUnit(int format, bool livePointers);
  // Destroys the sibling chain behind this node (without recursing along it) and the
  // children.
  virtual ~CMemUnit();
  CMemUnit(const CMemUnit&) = delete;
  CMemUnit& operator=(const CMemUnit&) = delete;

  // Records the node's inline part in the source (null: no source, an empty value) and
  // computes its sizes as far as the inline part tells; returns how far the source cursor
  // advances, -1 when the inline part is malformed.
  virtual int Prepare(const std::byte* source);
  // This node's inline and out-of-line bytes (children not counted).
  virtual int TotalSize() const;
  virtual int InlineSize() const;
  // Points the pointers of the inline part at `outOfLine` in a contiguous block; returns the
  // inline size, `used` = the node's out-of-line bytes there.
  virtual int Attach(std::byte* inlinePart, std::byte* outOfLine, int& used);
  // Writes the node's inline part to `destInline` and its out-of-line bytes to
  // `destOutOfLine`; returns the inline size, `used` = the out-of-line bytes written.
  virtual int CopyTo(std::byte* destInline, std::byte* destOutOfLine, int& used);
  // Reads the out-of-line parts: through the value's pointers when live, else at
  // `outOfLine` within `bounds`. Returns the out-of-line bytes the node occupies there, or
  // -1 when they are malformed or outside the bounds.
  virtual int64_t ReadOutOfLine(const tolq::SourceBounds& bounds, const std::byte* outOfLine);
  virtual CMemArrayHeaderElem* AsArrayHeader() { return nullptr; }

  int Format() const { return format_; }
  CMemUnit* Next() const { return next_.get(); }
  CMemUnit* Child() const { return child_.get(); }
  const std::byte* Source() const { return src_; }
  std::byte* Destination() const { return dest_; }
  // Appends a node at the end of the child list; returns it.
  CMemUnit* AppendChild(std::unique_ptr<CMemUnit> node);

 protected:
  int format_;
  int total_ = 0;
  int outOfLine_ = 0;
  std::unique_ptr<CMemUnit> next_;
  std::unique_ptr<CMemUnit> child_;
  std::byte* dest_ = nullptr;
  const std::byte* src_ = nullptr;
  bool live_;

 private:
  CMemUnit* lastChild_ = nullptr;
};

// One structure or union value: no bytes of its own; its children are the members.
class CMemStructElem : public CMemUnit {
 public:
  using CMemUnit::CMemUnit;
};

// One element of an array of a user format: its child is the element's value.
class CMemArrayElem : public CMemUnit {
 public:
  using CMemUnit::CMemUnit;
};

// One value of a built-in format (ids up to 20).
class CMemBaseElem : public CMemUnit {
 public:
  using CMemUnit::CMemUnit;

  int Prepare(const std::byte* source) override;
  int TotalSize() const override;
  int InlineSize() const override;
  int Attach(std::byte* inlinePart, std::byte* outOfLine, int& used) override;
  int CopyTo(std::byte* destInline, std::byte* destOutOfLine, int& used) override;
  int64_t ReadOutOfLine(const tolq::SourceBounds& bounds, const std::byte* outOfLine) override;

 protected:
  // Writes the empty value of the format: 0, 0.0, the empty text, or an array of one
  // dimension of size 1 holding one empty element.
  int WriteEmptyValue(std::byte* destInline, std::byte* destOutOfLine, int& used);

 private:
  const std::byte* SourceText() const;
  const std::byte* SourceSizes() const;
  const std::byte* SourceElements() const;
  int CopyText(std::byte* dest, const std::byte* text, int32_t length) const;

  int32_t length_ = 0;          // String: characters without the terminating zero
  int32_t dimensionCount_ = 0;  // arrays
  int32_t elementCount_ = 0;    // arrays: the product of the dimension sizes
  const std::byte* storedOutOfLine_ = nullptr;  // stored blocks: where the node's part lies
};

// A base node that writes the empty value of its format instead of copying.
class CMemBaseElemInit : public CMemBaseElem {
 public:
  using CMemBaseElem::CMemBaseElem;
  int CopyTo(std::byte* destInline, std::byte* destOutOfLine, int& used) override;
};

// The header of an array of a user format {dimension count, sizes, elements}.
class CMemArrayHeaderElem : public CMemUnit {
 public:
  CMemArrayHeaderElem(int format, int elementFormat, bool livePointers);

  int Prepare(const std::byte* source) override;
  int TotalSize() const override;
  int InlineSize() const override;
  int Attach(std::byte* inlinePart, std::byte* outOfLine, int& used) override;
  int CopyTo(std::byte* destInline, std::byte* destOutOfLine, int& used) override;
  int64_t ReadOutOfLine(const tolq::SourceBounds& bounds, const std::byte* outOfLine) override;
  CMemArrayHeaderElem* AsArrayHeader() override { return this; }

  int ElementFormat() const { return elementFormat_; }
  // The product of the dimension sizes; 0 without dimensions.
  int ElementCount() const { return elementCount_; }
  // The first element's inline part in the source (known after ReadOutOfLine).
  const std::byte* ElementSource() const { return elementSource_; }

 private:
  int elementFormat_;
  int32_t dimensionCount_ = 0;
  int32_t elementCount_ = 0;
  std::vector<int32_t> sizes_;
  const std::byte* elementSource_ = nullptr;
};
