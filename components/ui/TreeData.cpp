/*
 * Keeps, orders, copies and stores a tree in which each node owns its children through unique
 * pointers. Writing and reading are mirror recursions: a node's own records come first, and its
 * child count tells the reader how many nodes follow. Removal finds a node by id, while sorting
 * swaps the contents of nodes, so a pointer to a node stays valid but may then lead to another
 * text.
 */
#include "TreeData.h"

#include <objbase.h>

#include <cstring>
#include <utility>

namespace tolq::ui {
namespace {

constexpr int kWrongVersion = -3;
constexpr char kContext[] = "CTree::Read";

}  // namespace

std::unique_ptr<CTree> CTree::NewNode(const std::string& text, std::int32_t parameter) {
  auto node = std::make_unique<CTree>();
  CoCreateGuid(&node->id);
  node->text = text;
  node->parameter = parameter;
  return node;
}

int CTree::Write(tolq::CBlob& blob) const {
  // The text takes 18 bytes with its zero; the cleared buffer fills the record up to 20.
  char version[kTreeVersionSize] = {};
  std::memcpy(version, kTreeVersion, sizeof kTreeVersion);
  blob.WriteData(version, sizeof version);
  blob.WriteData(&id, sizeof id);
  blob.WriteData(&parameter, sizeof parameter);
  WriteBlobText(blob, text);
  const auto count = static_cast<std::int32_t>(children_.size());
  blob.WriteData(&count, sizeof count);
  for (const auto& child : children_)
    child->Write(blob);
  return 0;
}

int CTree::Read(tolq::CBlob& blob) {
  ReadNode(blob, 0);
  return 0;
}

// Mirrors Write record by record, so the order must change in both. Children are appended to those
// already there; a node to be read should be empty.
void CTree::ReadNode(tolq::CBlob& blob, int depth) {
  if (depth > kMaxTreeDepth)
    throw tolq::CException(kWrongVersion, kContext, "tree too deep");
  if (ReadBlobText(blob) != kTreeVersion)
    throw tolq::CException(kWrongVersion, kContext, "wrong fileversion");
  const void* data = nullptr;
  int length = 0;
  blob.GetData(&data, &length, true);
  id = GUID{};
  // A shorter id record leaves the id zero.
  if (data && length >= static_cast<int>(sizeof id))
    std::memcpy(&id, data, sizeof id);
  parameter = ReadBlobInt(blob);
  text = ReadBlobText(blob);
  const std::int32_t count = ReadBlobInt(blob);
  for (std::int32_t i = 0; i < count; ++i) {
    children_.push_back(std::make_unique<CTree>());
    children_.back()->ReadNode(blob, depth + 1);
  }
}

CTree* CTree::AddChild(std::unique_ptr<CTree> node, TreeInsert mode) {
  if (!node)
    return nullptr;
  auto at = children_.end();
  if (mode == TreeInsert::kFirst) {
    at = children_.begin();
  } else if (mode == TreeInsert::kSorted) {
    at = children_.begin();
    // Passing equal texts keeps the order of insertion: "b" put into a, b, c lands between b and
    // c.
    while (at != children_.end() && std::strcmp((*at)->text.c_str(), node->text.c_str()) <= 0)
      ++at;
  }
  return children_.insert(at, std::move(node))->get();
}

std::unique_ptr<CTree> CTree::RemoveNode(const CTree& node) {
  for (auto it = children_.begin(); it != children_.end(); ++it)
    if (IsEqualGUID((*it)->id, node.id)) {
      // Moved out first, since erase would destroy the node.
      std::unique_ptr<CTree> found = std::move(*it);
      children_.erase(it);
      return found;
    }
  for (const auto& child : children_)
    if (std::unique_ptr<CTree> found = child->RemoveNode(node))
      return found;
  return nullptr;
}

void CTree::Clear() {
  children_.clear();
  text.clear();
  parameter = 0;
}

void CTree::CopyFrom(const CTree& other) {
  // Clear would otherwise empty the source before it is copied.
  if (&other == this)
    return;
  Clear();
  id = other.id;
  text = other.text;
  parameter = other.parameter;
  for (const auto& child : other.children_) {
    children_.push_back(std::make_unique<CTree>());
    children_.back()->CopyFrom(*child);
  }
}

void CTree::Exchange(CTree& first, CTree& second) {
  std::swap(first.id, second.id);
  std::swap(first.text, second.text);
  std::swap(first.parameter, second.parameter);
  std::swap(first.children_, second.children_);
}

void CTree::SortChildren(bool ascending) {
  for (std::size_t i = 0; i < children_.size(); ++i) {
    for (std::size_t j = i + 1; j < children_.size(); ++j) {
      // c, a, b becomes a, c, b in the first pass and a, b, c in the second.
      const int order = std::strcmp(children_[i]->text.c_str(), children_[j]->text.c_str());
      if (ascending ? order > 0 : order < 0)
        Exchange(*children_[i], *children_[j]);
    }
    children_[i]->SortChildren(ascending);
  }
}

CTree* CTree::Child(int n) const {
  return n >= 1 && n <= ChildCount() ? children_[static_cast<std::size_t>(n - 1)].get() : nullptr;
}

}  // namespace tolq::ui
