/*
 * Builds a tree of layout nodes for one value, then measures, copies or re-points the value by
 * walking that tree. Building runs in two passes: the inline parts first, then the out-of-line
 * parts, during which the elements of arrays of a user format get their nodes. Both passes share
 * the source cursor and a failure flag that stops them, and a failed build drops the tree. Copying
 * and attaching walk the finished tree in the same order with an inline and an out-of-line cursor,
 * so a build must have succeeded before either.
 */
#include "MemoryBlock.h"

#include <climits>
#include <cstdlib>
#include <new>
#include <vector>

using tolq::SourceBounds;

namespace {

// Deeper nesting is taken for a format that contains itself.
constexpr int kMaxNesting = 200;
// More nodes are refused: a value of countless elements that take no bytes.
constexpr int kMaxNodes = 4 * 1024 * 1024;
constexpr int kArrayHeaderSize = int(sizeof(tolq::ArrayValue));

}  // namespace

// Counts the depth of the building walks; too deep a walk fails the build.
class CMemoryBlock::Nesting {
 public:
  // The level is counted before the test, so 200 nested walks pass and the 201st fails. A
  // constructor cannot stop its caller, so each walk tests failed_ afterwards.
  explicit Nesting(CMemoryBlock& block) : block_(block) {
    if (++block_.nesting_ > kMaxNesting)
      block_.Fail();
  }
  // Also runs for the level that went too deep, so the count returns to its earlier value on every
  // way out.
  ~Nesting() { --block_.nesting_; }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;

 private:
  CMemoryBlock& block_;
};

CMemoryBlock::CMemoryBlock(void* source, int contextId, int livePointers, size_t sourceLength)
    : source_(static_cast<std::byte*>(source)),
      live_(livePointers != 0),
      contextId_(contextId),
      sourceLength_(sourceLength) {
  // Only a stored block of known length gets limits. In the other cases readBounds_ keeps its
  // default, which refuses null pointers and negative sizes but sets no extent.
  if (!live_ && source_ && sourceLength != kUnknownLength)
    readBounds_ = SourceBounds(source_, sourceLength);
}

CMemoryBlock::~CMemoryBlock() = default;

// The flag stays set until BuildRoot clears it, so one failure deep in the recursion ends all the
// walks above it.
bool CMemoryBlock::Fail() {
  failed_ = true;
  return false;
}

void* CMemoryBlock::GetRootDestination() const { return root_ ? root_->Destination() : nullptr; }

// ---- building ----------------------------------------------------------------------------

int CMemoryBlock::Build(int format, CMemUnit* parent) {
  // With a parent, nodes are only added at the present source cursor. Reading the out-of-line
  // parts and the size check belong to the build of a whole value.
  if (!parent)
    return BuildRoot(format);
  BuildNodes(format, parent);
  return !failed_;
}

int CMemoryBlock::BuildRoot(int format) {
  root_.reset();
  failed_ = false;
  nesting_ = 0;
  nodeCount_ = 0;
  sourceCursor_ = source_;
  try {
    // First the inline parts; they tell where the out-of-line parts begin.
    BuildNodes(format, nullptr);
    if (!failed_ && root_) {
      // The root's inline size is the offset of the first out-of-line byte: with 24 inline bytes,
      // the second pass starts at source_ + 24.
      int inlineSize = 0;
      InlineSize(inlineSize, root_.get());
      const std::byte* outOfLine = source_ ? source_ + inlineSize : nullptr;
      ReadOutOfLineRec(root_.get(), outOfLine);
    }
    // Size and the copying walks add in int. Checking the 64-bit sum once here keeps a tree whose
    // total would overflow from reaching them.
    if (!failed_ && WideSize(root_.get()) > INT32_MAX)
      Fail();
  } catch (const std::bad_alloc&) {
    Fail();
  }
  // The partial tree goes, so GetRoot gives null and CopyTo returns 0 after a failure.
  if (failed_)
    root_.reset();
  return !failed_;
}

// The nodes of one value of the format below the parent: once, or once per element when the
// parent is an array header. Arrays of a user format get their header here and their
// elements when their out-of-line parts are read.
void CMemoryBlock::BuildNodes(int format, CMemUnit* parent) {
  Nesting nesting(*this);
  if (failed_)
    return;
  CMemArrayHeaderElem* header = parent ? parent->AsArrayHeader() : nullptr;
  // An array without elements gives count 0 and so no nodes; every other parent, or none, takes
  // exactly one value.
  const int count = header ? header->ElementCount() : 1;
  if (tolq::IsBuiltinFormat(format)) {
    for (int i = 0; i < count && !failed_; ++i)
      NewBaseElem(format, parent);
    return;
  }

  FormatDescriptionRecord record{};
  if (!GetFormat(contextId_, format, &record))
    record = FormatDescriptionRecord{};  // a structure without members
  const std::vector<int32_t> members(record.members, record.members + record.memberCount);
  const bool isArray = (record.flags & tolq::FORMATBIT_ARRAY) != 0;
  if (isArray && members.size() <= size_t(tolq::ARRAY_ELEMENT_MEMBER)) {
    Fail();  // an array description without its element format
    return;
  }
  for (int i = 0; i < count && !failed_; ++i) {
    // Each element of a user format gets a node of its own below the header, and its members hang
    // under that node.
    CMemUnit* under = header ? NewArrayElem(format, header) : parent;
    if (failed_)
      return;
    if (isArray) {
      // Only the header is made here, because the element count and the elements' place are known
      // once ReadOutOfLineRec has read the header.
      NewArrayHeader(format, members[tolq::ARRAY_ELEMENT_MEMBER], under);
      continue;
    }
    CMemUnit* structure = NewStructElem(format, under);
    for (const int32_t member : members) {
      if (failed_)
        return;
      // Built-in members are made directly and so use up no nesting level.
      if (tolq::IsBuiltinFormat(member))
        NewBaseElem(member, structure);
      else
        BuildNodes(member, structure);
    }
  }
}

// Walks the nodes in layout order, reading their out-of-line parts and building the elements
// of arrays of a user format. For a stored block `outOfLine` follows the block's layout.
void CMemoryBlock::ReadOutOfLineRec(CMemUnit* nodes, const std::byte*& outOfLine) {
  Nesting nesting(*this);
  for (CMemUnit* node = nodes; node && !failed_; node = node->Next()) {
    // A node without a source, as in an empty value, has nothing to read, but its children are
    // still visited.
    if (node->Source()) {
      const int64_t used = node->ReadOutOfLine(readBounds_, outOfLine);
      if (used < 0) {
        Fail();
        return;
      }
      // A live value is reached through its own pointers, so only a stored block needs this cursor
      // moved.
      if (!live_)
        outOfLine += used;
      if (CMemArrayHeaderElem* header = node->AsArrayHeader()) {
        // BuildNodes reads the elements' inline parts from here and moves sourceCursor_ past them.
        // Three elements of 8 bytes at offset 40 leave it at 64, where their out-of-line parts
        // begin.
        sourceCursor_ = header->ElementSource();
        BuildNodes(header->ElementFormat(), header);
        if (!live_)
          outOfLine = sourceCursor_;  // behind the elements' inline parts
      }
    }
    // Must come after the elements are built, so that this same pass reads their out-of-line parts
    // too.
    ReadOutOfLineRec(node->Child(), outOfLine);
  }
}

// Takes ownership; a refused node is destroyed. The first node becomes the root, and any later one
// needs a parent.
CMemUnit* CMemoryBlock::Adopt(std::unique_ptr<CMemUnit> node, CMemUnit* parent) {
  if (++nodeCount_ > kMaxNodes) {
    Fail();
    return nullptr;
  }
  if (!root_) {
    root_ = std::move(node);
    return root_.get();
  }
  if (!parent) {
    Fail();
    return nullptr;
  }
  return parent->AppendChild(std::move(node));
}

CMemUnit* CMemoryBlock::PrepareAndAdopt(std::unique_ptr<CMemUnit> node, CMemUnit* parent,
                                        int inlineSize) {
  // The check comes before Prepare, which is handed the cursor. Without a source there is no check
  // and the cursor stays null.
  if (sourceCursor_ && !readBounds_.Holds(sourceCursor_, inlineSize)) {
    Fail();
    return nullptr;
  }
  const int advance = node->Prepare(sourceCursor_);
  if (advance < 0) {
    Fail();
    return nullptr;
  }
  if (sourceCursor_)
    sourceCursor_ += advance;
  return Adopt(std::move(node), parent);
}

CMemUnit* CMemoryBlock::NewStructElem(int format, CMemUnit* parent) {
  // Size 0 passes the check at any position, even at the block's end; the members are checked one
  // by one as they are made.
  return PrepareAndAdopt(std::make_unique<CMemStructElem>(format, live_), parent, 0);
}

CMemUnit* CMemoryBlock::NewArrayElem(int format, CMemUnit* header) {
  return PrepareAndAdopt(std::make_unique<CMemArrayElem>(format, live_), header, 0);
}

CMemUnit* CMemoryBlock::NewBaseElem(int format, CMemUnit* parent) {
  return PrepareAndAdopt(CreateBaseElem(format), parent, tolq::BuiltinInlineSize(format));
}

CMemUnit* CMemoryBlock::NewArrayHeader(int format, int elementFormat, CMemUnit* parent) {
  return PrepareAndAdopt(std::make_unique<CMemArrayHeaderElem>(format, elementFormat, live_),
                         parent, kArrayHeaderSize);
}

std::unique_ptr<CMemBaseElem> CMemoryBlock::CreateBaseElem(int format) {
  return std::make_unique<CMemBaseElem>(format, live_);
}

// ---- measuring ---------------------------------------------------------------------------

int CMemoryBlock::Size(int& total, CMemUnit* nodes) const {
  // Adds to what `total` already holds, so the caller must set it to 0 first.
  for (CMemUnit* node = nodes; node; node = node->Next()) {
    total += node->TotalSize();
    Size(total, node->Child());
  }
  return total;
}

int64_t CMemoryBlock::WideSize(const CMemUnit* nodes) const {
  int64_t total = 0;
  for (const CMemUnit* node = nodes; node; node = node->Next())
    total += node->TotalSize() + WideSize(node->Child());
  return total;
}

int CMemoryBlock::InlineSize(int& total, CMemUnit* nodes) const {
  for (CMemUnit* node = nodes; node; node = node->Next()) {
    total += node->InlineSize();
    // The children of an array header are its elements, which lie out of line and do not belong to
    // the inline part.
    if (!node->AsArrayHeader())
      InlineSize(total, node->Child());
  }
  return total;
}

int CMemoryBlock::ArrayElemSize(CMemUnit* nodes) const {
  if (!nodes)
    return 0;
  // Siblings are ignored: all elements share one format, so WalkChildren can multiply this size by
  // the element count.
  int total = nodes->InlineSize();
  if (!nodes->AsArrayHeader())
    InlineSize(total, nodes->Child());
  return total;
}

int CMemoryBlock::ListComponentPointers(void*** list) {
  if (!list)
    return 0;
  CMemUnit* members = root_ ? root_->Child() : nullptr;
  size_t count = 0;
  for (CMemUnit* member = members; member; member = member->Next())
    ++count;
  // One entry more than there are members; calloc's zeroes make it the terminator. A root without
  // children gives a list of only that.
  auto** pointers = static_cast<void**>(std::calloc(count + 1, sizeof(void*)));
  if (!pointers)
    return 0;
  size_t index = 0;
  for (CMemUnit* member = members; member; member = member->Next(), ++index)
    pointers[index] = const_cast<std::byte*>(member->Source());
  *list = pointers;
  return 1;
}

// ---- copying and attaching ---------------------------------------------------------------

int CMemoryBlock::CopyTo(void* destination) {
  // The destination must have room for the total that Size reports, not just for the inline size
  // returned here.
  if (!root_ || !destination)
    return 0;
  int inlineSize = 0;
  InlineSize(inlineSize, root_.get());
  inlineCursor_ = static_cast<std::byte*>(destination);
  outOfLineCursor_ = inlineCursor_ + inlineSize;
  CopyRec(root_.get());
  return inlineSize;
}

void CMemoryBlock::CopyRec(CMemUnit* nodes) {
  for (CMemUnit* node = nodes; node; node = node->Next()) {
    int used = 0;
    // `behind` is fixed before WalkChildren moves the cursors, and `used` brings back the node's
    // own out-of-line bytes.
    std::byte* behind = inlineCursor_ + node->CopyTo(inlineCursor_, outOfLineCursor_, used);
    WalkChildren(node, behind, used, &CMemoryBlock::CopyRec);
  }
}

int CMemoryBlock::Attach(CMemUnit* nodes) {
  if (!source_ || !nodes)
    return 0;
  int inlineSize = 0;
  InlineSize(inlineSize, nodes);
  // The walk starts at the beginning of the source, so `nodes` has to be the root of the tree
  // built from it.
  inlineCursor_ = source_;
  outOfLineCursor_ = source_ + inlineSize;
  AttachRec(nodes);
  return 1;
}

void CMemoryBlock::AttachRec(CMemUnit* nodes) {
  for (CMemUnit* node = nodes; node; node = node->Next()) {
    int used = 0;
    std::byte* behind = inlineCursor_ + node->Attach(inlineCursor_, outOfLineCursor_, used);
    WalkChildren(node, behind, used, &CMemoryBlock::AttachRec);
  }
}

// After a node's own part: moves the cursors past it and walks its children. The elements of
// an array of a user format lie behind the header's own out-of-line bytes; their
// out-of-line parts follow the whole element area.
void CMemoryBlock::WalkChildren(CMemUnit* node, std::byte* behind, int used,
                                void (CMemoryBlock::*walk)(CMemUnit*)) {
  CMemArrayHeaderElem* header = node->AsArrayHeader();
  if (header) {
    // Must be set before the out-of-line cursor moves. With that cursor at 100, 8 bytes used and
    // three elements of 12 bytes, the elements start at 108 and their out-of-line parts at 108 +
    // 36 = 144.
    inlineCursor_ = outOfLineCursor_ + used;
    outOfLineCursor_ += ArrayElemSize(node->Child()) * header->ElementCount();
  } else {
    inlineCursor_ = behind;
  }
  outOfLineCursor_ += used;
  (this->*walk)(node->Child());
  // The elements were walked elsewhere, so the walk returns to the inline bytes behind the header.
  // Other nodes leave the cursor where their children ended.
  if (header)
    inlineCursor_ = behind;
}

int CMemoryBlock::FixUp(int format) {
  if (!tolq::IsBuiltinArrayFormat(format))
    return 1;
  if (!source_)
    return 0;
  const SourceBounds bounds = sourceLength_ == kUnknownLength
                                  ? SourceBounds()
                                  : SourceBounds(source_, sourceLength_);
  // The outermost array read as a stored node, then attached in place.
  CMemBaseElem outermost(format, false);
  // The order matters: the header's extent is checked before Prepare gets it, and the out-of-line
  // part is read before Attach sets a pointer. A block refused here has not been attached.
  if (!bounds.Holds(source_, kArrayHeaderSize) || outermost.Prepare(source_) < 0 ||
      outermost.ReadOutOfLine(bounds, source_ + kArrayHeaderSize) < 0)
    return 0;
  int used = 0;
  outermost.Attach(source_, source_ + kArrayHeaderSize, used);
  return 1;
}

// ---- CMemoryBlockInit --------------------------------------------------------------------

CMemoryBlockInit::CMemoryBlockInit(void* source, int contextId)
    : CMemoryBlock(source, contextId, 1) {}

// Called through the virtual function during Build, so the inherited walks make these nodes
// without knowing of empty values.
std::unique_ptr<CMemBaseElem> CMemoryBlockInit::CreateBaseElem(int format) {
  return std::make_unique<CMemBaseElemInit>(format, true);
}
