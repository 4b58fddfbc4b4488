/*
 * Keeps what was last copied until the next copy replaces it. Components stay in a referenced
 * instance and are named by entries, while connections and comments are deep copies that the
 * buffer owns and frees. Without an instance there are no entries, which SetComponents and Forget
 * both maintain.
 */
#include "CopyBuffer.h"

#include "EditingNodes.h"
#include "Instance.h"

namespace tolq::engine {

namespace {

// Copies of the listed records (null entries and failed copies left out); none for a list
// longer than the buffer takes.
template <class Record>
std::vector<Record*> CopiesOf(Record* const* list, int n, Record* (*copy)(const Record&)) {
  std::vector<Record*> copies;
  // An oversized list is refused whole, not cut short: 1,048,576 items are copied, one more gives
  // an empty result.
  if (list && n > 0 && n <= kMaxCopyItems) {
    for (int i = 0; i < n; ++i)
      if (list[i])
        if (Record* made = copy(*list[i]))
          copies.push_back(made);
  }
  return copies;
}

}  // namespace

CopyBuffer& CopyBuffer::Get() {
  static CopyBuffer buffer;
  return buffer;
}

// The registry outlives the buffer: the buffer's copies are the registry's records.
CopyBuffer::CopyBuffer() { NodeRegistry::Get(); }

CopyBuffer::~CopyBuffer() {
  ClearConnections();
  ClearComments();
}

void CopyBuffer::SetComponents(Instance* instance, std::vector<CopyBufferEntry> entries) {
  // The new reference is taken before the old one is released, so setting the held instance again
  // cannot destroy it.
  if (instance)
    instance->AddRef();
  Instance* previous = instance_;
  instance_ = instance;
  entries_ = instance ? std::move(entries) : std::vector<CopyBufferEntry>{};
  if (previous)
    previous->Release();  // may call Forget(previous): no longer ours, so nothing happens
}

// Gives no reference back: the instance is already going.
void CopyBuffer::Forget(const Instance* instance) {
  if (source_ == instance)
    source_ = nullptr;
  if (instance_ != instance || !instance)
    return;
  instance_ = nullptr;
  entries_.clear();
}

// Either array may be null; otherwise it needs room for EntryCount() values.
int CopyBuffer::Entries(int* kinds, int* indexes) const {
  if (!instance_)
    return -1;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (kinds)
      kinds[i] = entries_[i].kind;
    if (indexes)
      indexes[i] = entries_[i].index;
  }
  return instance_->GetId();
}

int CopyBuffer::Single(int* kind, int* index) const {
  if (!instance_ || entries_.size() != 1)
    return -1;
  if (kind)
    *kind = entries_[0].kind;
  if (index)
    *index = entries_[0].index;
  return instance_->GetId();
}

void CopyBuffer::ClearConnections() {
  for (ConnectionNode* c : connections_)
    NodeRegistry::Get().FreeConnection(c);
  connections_.clear();
}

void CopyBuffer::ClearComments() {
  for (CommentRecord* c : comments_)
    FreeComment(c);
  comments_.clear();
}

void CopyBuffer::SetConnections(ConnectionNode* const* list, int n) {
  // Copied before the old nodes are freed, so the list may name the buffer's own connections.
  std::vector<ConnectionNode*> copies = CopiesOf(list, n, &CopyConnection);
  ClearConnections();
  connections_ = std::move(copies);
}

void CopyBuffer::SetComments(CommentRecord* const* list, int n) {
  std::vector<CommentRecord*> copies = CopiesOf(list, n, &CopyComment);
  ClearComments();
  comments_ = std::move(copies);
}

void CopyBuffer::SetPositions(const RECT* positions, int n) {
  positions_.clear();
  if (positions && n > 0 && n <= kMaxCopyItems)
    positions_.assign(positions, positions + n);
}

// The pointer stays valid until the next SetPositions.
int CopyBuffer::Positions(const RECT** out) const {
  if (out)
    *out = positions_.empty() ? nullptr : positions_.data();
  return static_cast<int>(positions_.size());
}

}  // namespace tolq::engine
