/*
 * Measures, checks and writes format values as contiguous blocks of inline parts and the texts,
 * sizes and elements their pointers lead to. Prepare runs first on a node, then ReadOutOfLine if
 * it has a source; only then can the sizes, CopyTo and Attach be relied on. CopyTo writes a new
 * block from the source, while Attach only resets the pointers of a block whose bytes are already
 * in place. Both assume the same out-of-line order: dimension sizes, elements, then the texts of a
 * string array. Limits are checked while reading, which lets the writing methods use plain int
 * arithmetic.
 */
#include "MemUnit.h"

#include <climits>
#include <cstring>
#include <new>

using tolq::LoadInt32;
using tolq::LoadPointer;
using tolq::SourceBounds;
using tolq::StoreInt32;
using tolq::StorePointer;

namespace {

// Every size of a value must fit the 32-bit size fields.
constexpr int64_t kMaxBytes = INT32_MAX;
constexpr int kArrayHeaderSize = int(sizeof(tolq::ArrayValue));
// Stands in for the block's bounds when a live node follows its own pointers.
const SourceBounds kFollowPointers;

// Out-of-line bytes of the empty value of a built-in format.
int EmptyOutOfLineSize(int format) {
  // Just the terminating zero.
  if (format == FORMAT_STRING)
    return 1;
  if (tolq::IsBuiltinArrayFormat(format)) {
    // One dimension size plus one element. For a string array that is 4 + 8 + 1 = 13 bytes: the
    // size, the entry and the terminator of its empty text. WriteEmptyValue must write exactly
    // this much.
    const int element = tolq::IsStringArrayFormat(format) ? int(sizeof(tolq::StringValue)) + 1
                                                          : tolq::BuiltinArrayElementSize(format);
    return 4 + element;
  }
  return 0;
}

// Reads `count` dimension sizes; their product (0 without dimensions), or -1 when a size is
// negative or the product exceeds `limit`.
int64_t DimensionProduct(const std::byte* sizes, int32_t count, int64_t limit) {
  // Sizes 2, 3 and 4 give 24. A size of 0 makes the product 0, yet a negative size after it is
  // still rejected.
  int64_t product = count > 0 ? 1 : 0;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t size = LoadInt32(sizes + 4 * i);
    if (size < 0)
      return -1;
    // Cannot overflow: the product so far is within `limit`, which callers keep at or below
    // INT32_MAX, and a 32-bit size times that fits 64 bits.
    product *= size;
    if (product > limit)
      return -1;
  }
  return product;
}

}  // namespace

// ---- CMemUnit --------------------------------------------------------------------------

CMemUnit::CMemUnit(int format, bool livePointers) : format_(format), live_(livePointers) {}

CMemUnit::~CMemUnit() {
  // Unlink the siblings one at a time: a long chain is not destroyed recursively.
  std::unique_ptr<CMemUnit> sibling = std::move(next_);
  // The move takes next_ out of the old node before deleting it, so each node dies without a tail.
  // Children are still destroyed recursively, as deep as the value is nested.
  while (sibling)
    sibling = std::move(sibling->next_);
}

// Serves structures and array elements. Returning 0 leaves the source cursor in place, so the
// first child reads from the same address.
int CMemUnit::Prepare(const std::byte* source) {
  src_ = source;
  return 0;
}

int CMemUnit::TotalSize() const { return 0; }
int CMemUnit::InlineSize() const { return 0; }
int CMemUnit::Attach(std::byte*, std::byte*, int&) { return 0; }

// Writes no bytes; it only records where the children's inline parts begin.
int CMemUnit::CopyTo(std::byte* destInline, std::byte*, int&) {
  dest_ = destInline;
  return 0;
}

int64_t CMemUnit::ReadOutOfLine(const SourceBounds&, const std::byte*) { return 0; }

// lastChild_ spares a walk along the list, while ownership runs through child_ and next_. The node
// must not be null: that would clear lastChild_, and the next append would replace the whole list.
CMemUnit* CMemUnit::AppendChild(std::unique_ptr<CMemUnit> node) {
  CMemUnit* appended = node.get();
  if (lastChild_)
    lastChild_->next_ = std::move(node);
  else
    child_ = std::move(node);
  lastChild_ = appended;
  return appended;
}

// ---- CMemBaseElem ----------------------------------------------------------------------

int CMemBaseElem::Prepare(const std::byte* source) {
  src_ = source;
  const int inlineSize = tolq::BuiltinInlineSize(format_);
  // No source means an empty value: the sizes are those WriteEmptyValue needs, and 0 is returned
  // because there is nothing to advance over.
  if (!source) {
    outOfLine_ = EmptyOutOfLineSize(format_);
    total_ = inlineSize + outOfLine_;
    return 0;
  }
  outOfLine_ = 0;
  total_ = inlineSize;
  if (format_ == FORMAT_STRING) {
    length_ = LoadInt32(source);
    // Leaves room for the inline part and the terminator, so total_ stays within an int. A length
    // of 5 gives 6 out-of-line bytes and a total of 14.
    if (length_ < 0 || length_ > kMaxBytes - inlineSize - 1)
      return -1;
    outOfLine_ = length_ + 1;
    total_ += outOfLine_;
  } else if (tolq::IsBuiltinArrayFormat(format_)) {
    // Only the dimension count is known here; total_ covers just the inline part until
    // ReadOutOfLine adds the rest.
    dimensionCount_ = LoadInt32(source);
    if (dimensionCount_ < 0 || dimensionCount_ > (kMaxBytes - inlineSize) / 4)
      return -1;
  }
  return inlineSize;
}

int CMemBaseElem::TotalSize() const { return total_; }
// Derived by subtraction, so total_ and outOfLine_ must be updated together.
int CMemBaseElem::InlineSize() const { return total_ - outOfLine_; }

const std::byte* CMemBaseElem::SourceText() const {
  return live_ ? LoadPointer(src_ + offsetof(tolq::StringValue, text)) : storedOutOfLine_;
}

const std::byte* CMemBaseElem::SourceSizes() const {
  return live_ ? LoadPointer(src_ + offsetof(tolq::ArrayValue, sizes)) : storedOutOfLine_;
}

// In a stored block the elements follow directly after the 4-byte dimension sizes, so
// dimensionCount_ must be set before this is called.
const std::byte* CMemBaseElem::SourceElements() const {
  return live_ ? LoadPointer(src_ + offsetof(tolq::ArrayValue, elements))
               : storedOutOfLine_ + 4 * dimensionCount_;
}

// An array prepared without a source must not come here: a live one would read through the null
// src_, and a stored one would lose its empty-value sizes.
int64_t CMemBaseElem::ReadOutOfLine(const SourceBounds& bounds, const std::byte* outOfLine) {
  // Has to be set before the Source functions below are used, since they start from it for stored
  // blocks.
  if (!live_)
    storedOutOfLine_ = outOfLine;
  const SourceBounds& reads = live_ ? kFollowPointers : bounds;
  // For a live text the length from Prepare is enough and the pointer is not followed yet. A
  // stored text must lie within the bounds, terminator included.
  if (format_ == FORMAT_STRING)
    return live_ || reads.Holds(outOfLine, outOfLine_) ? outOfLine_ : -1;
  if (!tolq::IsBuiltinArrayFormat(format_))
    return 0;

  const int elementSize = tolq::BuiltinArrayElementSize(format_);
  const int64_t sizeBytes = 4 * int64_t(dimensionCount_);
  const std::byte* sizes = SourceSizes();
  if (!reads.Holds(sizes, sizeBytes))
    return -1;
  // The limit is the room left after header and sizes, divided by the element size, so the byte
  // sum below stays within kMaxBytes. Prepare's check on the dimension count keeps it from going
  // negative.
  const int64_t count =
      DimensionProduct(sizes, dimensionCount_, (kMaxBytes - kArrayHeaderSize - sizeBytes) / elementSize);
  if (count < 0)
    return -1;
  const std::byte* elements = SourceElements();
  if (!reads.Holds(elements, elementSize * count))
    return -1;
  int64_t bytes = sizeBytes + elementSize * count;
  // Texts count as length + 1 each. For one dimension holding "ab" and "c" the node needs 4 bytes
  // of sizes, 16 of entries and 3 + 2 of texts: 25 out of line, 37 in total.
  if (tolq::IsStringArrayFormat(format_)) {
    int64_t textBytes = 0;
    for (int64_t i = 0; i < count; ++i) {
      const int32_t length = LoadInt32(elements + 8 * i);
      if (length < 0)
        return -1;
      textBytes += int64_t(length) + 1;
      // Tested for each entry, so the sum is stopped before it can outgrow the 32-bit sizes.
      if (bytes + textBytes > kMaxBytes - kArrayHeaderSize)
        return -1;
    }
    // Only stored texts lie behind the entries; live ones are wherever their pointers lead, so no
    // bytes are asked for there.
    if (!reads.Holds(elements + 8 * count, live_ ? 0 : textBytes))
      return -1;
    bytes += textBytes;
  }
  // Set only once every check has passed; CopyTo and Attach loop over this count.
  elementCount_ = int32_t(count);
  outOfLine_ = int(bytes);
  total_ = kArrayHeaderSize + outOfLine_;
  return bytes;
}

// A null text is written as `length` zero bytes, which keeps the announced size. The terminator is
// written here, not taken from the source.
int CMemBaseElem::CopyText(std::byte* dest, const std::byte* text, int32_t length) const {
  if (text)
    std::memcpy(dest, text, size_t(length));
  else
    std::memset(dest, 0, size_t(length));
  dest[length] = std::byte{0};
  return length + 1;
}

// `destOutOfLine` must have room for the node's out-of-line bytes and must not overlap the source,
// since the parts are copied with memcpy.
int CMemBaseElem::CopyTo(std::byte* destInline, std::byte* destOutOfLine, int& used) {
  if (!src_)
    return WriteEmptyValue(destInline, destOutOfLine, used);
  dest_ = destInline;
  used = 0;
  const int inlineSize = tolq::BuiltinInlineSize(format_);
  if (format_ == FORMAT_STRING) {
    StoreInt32(destInline, length_);
    StorePointer(destInline + 4, destOutOfLine);
    used = CopyText(destOutOfLine, SourceText(), length_);
  } else if (tolq::IsBuiltinArrayFormat(format_)) {
    const int elementSize = tolq::BuiltinArrayElementSize(format_);
    const int sizeBytes = 4 * dimensionCount_;
    std::byte* elements = destOutOfLine + sizeBytes;
    StoreInt32(destInline, dimensionCount_);
    StorePointer(destInline + 4, destOutOfLine);
    StorePointer(destInline + 8, elements);
    // Skipped for 0 bytes because memcpy must not be given a null pointer even then; the elements
    // below are treated alike.
    if (sizeBytes > 0)
      std::memcpy(destOutOfLine, SourceSizes(), size_t(sizeBytes));
    const std::byte* sourceElements = SourceElements();
    const int elementBytes = elementSize * elementCount_;
    if (!tolq::IsStringArrayFormat(format_)) {
      if (elementBytes > 0)
        std::memcpy(elements, sourceElements, size_t(elementBytes));
      used = sizeBytes + elementBytes;
    } else {
      // Entries first, then the texts in entry order.
      std::byte* text = elements + elementBytes;
      // Stored texts are read one after another from behind the entries, so the pointers in stored
      // entries are never used. With "ab" and "c" in one dimension the new texts start 20 and 23
      // bytes into the out-of-line part.
      const std::byte* storedText = live_ ? nullptr : sourceElements + elementBytes;
      for (int i = 0; i < elementCount_; ++i) {
        const std::byte* entry = sourceElements + 8 * i;
        const int32_t length = LoadInt32(entry);
        StoreInt32(elements + 8 * i, length);
        StorePointer(elements + 8 * i + 4, text);
        const int copied = CopyText(text, live_ ? LoadPointer(entry + 4) : storedText, length);
        text += copied;
        if (storedText)
          storedText += copied;
      }
      used = int(text - destOutOfLine);
    }
  } else if (inlineSize > 0) {
    std::memcpy(destInline, src_, size_t(inlineSize));
  }
  return inlineSize;
}

// Changes nothing but pointers. Text positions are rebuilt from the lengths in the block's own
// entries, so the block must already hold the value this node was read from.
int CMemBaseElem::Attach(std::byte* inlinePart, std::byte* outOfLine, int& used) {
  used = 0;
  if (format_ == FORMAT_STRING) {
    StorePointer(inlinePart + 4, outOfLine);
    used = outOfLine_;
  } else if (tolq::IsBuiltinArrayFormat(format_)) {
    std::byte* elements = outOfLine + 4 * dimensionCount_;
    StorePointer(inlinePart + 4, outOfLine);
    StorePointer(inlinePart + 8, elements);
    if (tolq::IsStringArrayFormat(format_)) {
      std::byte* text = elements + 8 * elementCount_;
      for (int i = 0; i < elementCount_; ++i) {
        StorePointer(elements + 8 * i + 4, text);
        text += LoadInt32(elements + 8 * i) + 1;
      }
    }
    used = outOfLine_;
  }
  return tolq::BuiltinInlineSize(format_);
}

int CMemBaseElem::WriteEmptyValue(std::byte* destInline, std::byte* destOutOfLine, int& used) {
  dest_ = destInline;
  used = 0;
  const int inlineSize = tolq::BuiltinInlineSize(format_);
  if (format_ == FORMAT_STRING) {
    StoreInt32(destInline, 0);
    StorePointer(destInline + 4, destOutOfLine);
    destOutOfLine[0] = std::byte{0};
    used = 1;
  } else if (tolq::IsBuiltinArrayFormat(format_)) {
    // One dimension of size 1 holding one empty element.
    std::byte* element = destOutOfLine + 4;
    StoreInt32(destInline, 1);
    StorePointer(destInline + 4, destOutOfLine);
    StorePointer(destInline + 8, element);
    StoreInt32(destOutOfLine, 1);
    if (tolq::IsStringArrayFormat(format_)) {
      StoreInt32(element, 0);
      // The text sits directly behind its 8-byte entry, which is the 13th byte counted in
      // EmptyOutOfLineSize.
      StorePointer(element + 4, element + 8);
      element[8] = std::byte{0};
    } else {
      std::memset(element, 0, size_t(tolq::BuiltinArrayElementSize(format_)));
    }
    used = EmptyOutOfLineSize(format_);
  } else if (inlineSize > 0) {
    std::memset(destInline, 0, size_t(inlineSize));  // 0 and 0.0
  }
  return inlineSize;
}

// Ignores any source. Prepared with a null one, the node's TotalSize is exactly what gets written
// here.
int CMemBaseElemInit::CopyTo(std::byte* destInline, std::byte* destOutOfLine, int& used) {
  return WriteEmptyValue(destInline, destOutOfLine, used);
}

// ---- CMemArrayHeaderElem ---------------------------------------------------------------

CMemArrayHeaderElem::CMemArrayHeaderElem(int format, int elementFormat, bool livePointers)
    : CMemUnit(format, livePointers), elementFormat_(elementFormat) {}

int CMemArrayHeaderElem::Prepare(const std::byte* source) {
  src_ = source;
  total_ = kArrayHeaderSize;
  // Unlike built-in arrays, whose empty value has one element, this one keeps a dimension count of
  // 0 and needs only the 12-byte header.
  if (!source)
    return 0;  // an empty value: no dimensions, no elements
  dimensionCount_ = LoadInt32(source);
  // Keeps the header plus 4 bytes per dimension within an int.
  if (dimensionCount_ < 0 || dimensionCount_ > (kMaxBytes - kArrayHeaderSize) / 4)
    return -1;
  outOfLine_ = 4 * dimensionCount_;
  total_ += outOfLine_;
  return kArrayHeaderSize;
}

int CMemArrayHeaderElem::TotalSize() const { return total_; }
int CMemArrayHeaderElem::InlineSize() const { return total_ - outOfLine_; }

int64_t CMemArrayHeaderElem::ReadOutOfLine(const SourceBounds& bounds,
                                           const std::byte* outOfLine) {
  const std::byte* sizes =
      live_ ? LoadPointer(src_ + offsetof(tolq::ArrayValue, sizes)) : outOfLine;
  if (!(live_ ? kFollowPointers : bounds).Holds(sizes, outOfLine_))
    return -1;
  // Limits only the count to 32 bits; the bytes of the elements belong to the child nodes and are
  // not part of this node's sizes.
  const int64_t count = DimensionProduct(sizes, dimensionCount_, INT32_MAX);
  if (count < 0)
    return -1;
  try {
    // Running out of memory is reported as -1, like a malformed value. The copy lets CopyTo write
    // the sizes without going back to the source.
    sizes_.resize(size_t(dimensionCount_));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  if (dimensionCount_ > 0)
    std::memcpy(sizes_.data(), sizes, size_t(outOfLine_));
  elementCount_ = int32_t(count);
  elementSource_ = live_ ? LoadPointer(src_ + offsetof(tolq::ArrayValue, elements))
                         : outOfLine + outOfLine_;
  // A missing element pointer is accepted only for an array without elements. How far the elements
  // extend is not checked by this node.
  if (elementCount_ > 0 && !elementSource_)
    return -1;
  return outOfLine_;
}

// The element pointer is set just behind the sizes, so the children's inline parts must be placed
// there. For sizes 2 and 3 it points 8 bytes into the out-of-line part, and `used` is 8 without
// the six elements.
int CMemArrayHeaderElem::CopyTo(std::byte* destInline, std::byte* destOutOfLine, int& used) {
  dest_ = destInline;
  StoreInt32(destInline, dimensionCount_);
  StorePointer(destInline + 4, destOutOfLine);
  StorePointer(destInline + 8, destOutOfLine + outOfLine_);
  if (outOfLine_ > 0)
    std::memcpy(destOutOfLine, sizes_.data(), size_t(outOfLine_));
  used = outOfLine_;
  return kArrayHeaderSize;
}

// Must give the same positions as CopyTo: sizes first, elements straight after them.
int CMemArrayHeaderElem::Attach(std::byte* inlinePart, std::byte* outOfLine, int& used) {
  StorePointer(inlinePart + 4, outOfLine);
  StorePointer(inlinePart + 8, outOfLine + outOfLine_);
  used = outOfLine_;
  return kArrayHeaderSize;
}
