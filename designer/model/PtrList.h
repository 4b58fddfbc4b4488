// The base of every record of a library description and the one list that holds them.
//
// A list does not own its items: its destructor frees its nodes only; an owner that owns the
// items empties it with RemoveAll(kDeleteItems). Items are compared by identity; an item in a
// list twice is found at its first node.
//
// Every operation is independent of the list's length except Remove and InsertAfter of an
// item that stands in the list more than once: the list keeps its tail and finds an item's
// first node through an index, so iterating with First/Next and reading n records cost n.
#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace tolq::designer {

class MddReader;
class MddWriter;

class CPtr {
 public:
  virtual ~CPtr() = default;
  virtual int Read(MddReader&) { return 0; }
  virtual int Write(MddWriter&) const { return 0; }
  virtual int Spare() { return 0; }
};

enum class ListItems { kKeep, kDelete };

class CPtrList {
 public:
  CPtrList() = default;
  ~CPtrList() { RemoveAll(ListItems::kKeep); }
  CPtrList(const CPtrList&) = delete;
  CPtrList& operator=(const CPtrList&) = delete;

  std::int32_t Count() const { return count_; }
  bool Append(CPtr* item);
  bool Prepend(CPtr* item);
  // With a null `after` the same as Prepend; false when `after` is not in the list.
  bool InsertAfter(const CPtr* after, CPtr* item);
  // Unlinks the first node that holds the item (the item stays alive).
  bool Remove(const CPtr* item);
  void RemoveAll(ListItems items);
  CPtr* First() const { return head_ ? head_->item : nullptr; }
  // The item after the first node that holds `item`; null for the last or a foreign item.
  CPtr* Next(const CPtr* item) const;
  bool Contains(const CPtr* item) const { return first_.count(item) != 0; }

  // Range iteration over the items of a list whose records all have type T.
  template <class T>
  class Range;
  template <class T>
  Range<T> As() const;

 private:
  struct Node {
    CPtr* item;
    Node* next;
    Node* prev;
  };
  struct Index {
    Node* first;
    int copies;
  };
  Node* NewNode(CPtr* item);
  void Link(Node* node, Node* after);  // after null: at the head
  void Forget(Node* node);             // keeps the index right for a node about to go
  Node* Find(const CPtr* item) const;

  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  std::int32_t count_ = 0;
  std::unordered_map<const CPtr*, Index> first_;

 public:
  // Node walking for Range.
  struct Cursor {
    const Node* node;
    CPtr* operator*() const { return node->item; }
    Cursor& operator++() {
      node = node->next;
      return *this;
    }
    bool operator!=(const Cursor& other) const { return node != other.node; }
  };
  Cursor begin() const { return {head_}; }
  Cursor end() const { return {nullptr}; }
};

template <class T>
class CPtrList::Range {
 public:
  explicit Range(const CPtrList& list) : list_(list) {}
  struct Iterator {
    Cursor cursor;
    T* operator*() const { return static_cast<T*>(*cursor); }
    Iterator& operator++() {
      ++cursor;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return cursor != other.cursor; }
  };
  Iterator begin() const { return {list_.begin()}; }
  Iterator end() const { return {list_.end()}; }

 private:
  const CPtrList& list_;
};

template <class T>
CPtrList::Range<T> CPtrList::As() const {
  return Range<T>(*this);
}

}  // namespace tolq::designer
