// The process-wide copy buffer: the instance that holds the copied components, its entries
// {kind, identity}, copied connection nodes (ends as entry indexes), copied comments and the
// rectangles of the copied items.
//
// The buffer holds one reference of its instance. Hosts may drop that reference at program
// end (they fetch the instance and release it twice); the instance then tells the buffer as
// it goes (Forget), and the buffer is empty from then on.
#pragma once
#include <utility>
#include <vector>

#include "TolqEngine.h"

namespace tolq::engine {

class Instance;

class CopyBuffer {
 public:
  static CopyBuffer& Get();
  ~CopyBuffer();

  // Components: `instance` (null: none) becomes the buffer's, with these entries.
  void SetComponents(Instance* instance, std::vector<CopyBufferEntry> entries);
  Instance* instance() const { return instance_; }
  const std::vector<CopyBufferEntry>& entries() const { return entries_; }
  void Forget(const Instance* instance);

  int EntryCount() const { return static_cast<int>(entries_.size()); }
  // Fills the arrays; the buffer instance's id, or -1 without one.
  int Entries(int* kinds, int* indexes) const;
  // The one entry (-1 unless there is exactly one).
  int Single(int* kind, int* index) const;

  // Deep copies; the previous ones are freed.
  void SetConnections(ConnectionNode* const* list, int n);
  const std::vector<ConnectionNode*>& connections() const { return connections_; }
  void SetComments(CommentRecord* const* list, int n);
  const std::vector<CommentRecord*>& comments() const { return comments_; }
  int CommentCount() const { return static_cast<int>(comments_.size()); }

  void SetPositions(const RECT* positions, int n);
  int Positions(const RECT** out) const;

  // The instance marked as the source of the next replacement (not held; forgotten when it goes).
  void SetSource(Instance* instance) { source_ = instance; }
  Instance* TakeSource() { return std::exchange(source_, nullptr); }

 private:
  CopyBuffer();
  void ClearConnections();
  void ClearComments();

  Instance* instance_ = nullptr;  // one reference held, unless the hosts dropped it
  Instance* source_ = nullptr;
  std::vector<CopyBufferEntry> entries_;
  std::vector<ConnectionNode*> connections_;
  std::vector<CommentRecord*> comments_;
  std::vector<RECT> positions_;
};

// The most items one copy may hold.
constexpr int kMaxCopyItems = 1 << 20;

}  // namespace tolq::engine
