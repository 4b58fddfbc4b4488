// Instance operations on the records the editors read in place: comments, tab positions, the
// root symbol, and pin formats seen from outside.
#include <cstdlib>

#include "base/BmpImage.h"
#include "EditingNodes.h"
#include "Instance.h"
#include "Symbols.h"
#include "base/TextCopy.h"

namespace tolq::engine {

namespace {

// The largest symbol state a designer hands over.
constexpr int kMaxSymbolBytes = 64 << 20;

// The link that points at `c` in the list, or null when `c` is not in it.
CommentRecord** LinkTo(CommentRecord** head, const CommentRecord* c) {
  for (CommentRecord** link = head; *link; link = &(*link)->next)
    if (*link == c)
      return link;
  return nullptr;
}

}  // namespace

// A new comment takes its place, font and flags from the template the editor passes (an
// 88-byte comment record); an existing one gets the new text, the template's font when it
// names one, and the flags. An empty text deletes the comment.
void Instance::SetComment(CommentRecord* c, const char* text, const void* fontRec, const RECT*, int flags) {
  CommentRecord** head = &cursor().boundaryRecords.descriptor()->comments;
  const auto* model = static_cast<const CommentRecord*>(fontRec);
  const bool empty = !text || !*text;
  if (!c) {
    if (empty)
      return;
    auto* made = static_cast<CommentRecord*>(std::calloc(1, sizeof(CommentRecord)));
    char* copy = CopyText(text);
    if (!made || !copy) {
      std::free(made);
      std::free(copy);
      return;
    }
    if (model) {
      made->x = model->x;
      made->y = model->y;
      made->font = model->font;
      made->flags = model->flags;
    }
    made->text = copy;
    CommentRecord** tail = head;
    while (*tail)
      tail = &(*tail)->next;
    *tail = made;
    modified_ = true;
    return;
  }
  CommentRecord** link = LinkTo(head, c);
  if (!link)
    return;  // not a comment of this level
  if (empty) {
    *link = c->next;
    FreeComment(c);
    modified_ = true;
    return;
  }
  char* copy = CopyText(text);
  if (!copy)
    return;
  std::free(c->text);
  c->text = copy;
  if (model && model->font.lfFaceName[0])
    c->font = model->font;
  c->flags = flags;
  c->width = 0;  // measured again
  c->height = 0;
  modified_ = true;
}

void Instance::SetTabPosition(int a, int b, int elementId, int c, int position) {
  Diagram& level = cursor();
  if (!level.Find(elementId))
    return;
  level.tabs[elementId] = TabStop{a, b, c, position};
  modified_ = true;
}

void Instance::SetSymbolBitmap(HBITMAP bmp) {
  const std::vector<BYTE> image = BmpImageOfBitmap(bmp, kSymbolImageDepth);
  if (image.empty())
    return;
  if (SetSymbolImage(*top_->boundaryRecords.symbol(), image.data(), static_cast<int>(image.size())) == ENGINE_OK)
    modified_ = true;
}

void Instance::LoadSymbolState(const void* bytes, int length) {
  if (!bytes || length <= 0 || length > kMaxSymbolBytes)
    return;
  if (ReplaceSymbolImage(*top_->boundaryRecords.symbol(), static_cast<const BYTE*>(bytes), length))
    modified_ = true;
}

namespace {

// Pin `index` of the table a node shows outside as its inputs (`inputs`) or outputs.
PinRecord* OutsidePin(ComponentNode* node, int index, bool inputs) {
  if (!node || reinterpret_cast<uintptr_t>(node) < 0x10000 || !NodeRegistry::Get().Knows(node->descriptor))
    return nullptr;
  const bool boundary = node->elementId == 0;
  PinTable& table = (inputs != boundary) ? node->descriptor->tableA : node->descriptor->tableB;
  return index >= 0 && index < table.capacity && table.pins ? &table.pins[index] : nullptr;
}

}  // namespace

void Instance::SetSourceFormat(ComponentNode* node, int index, int format) {
  if (PinRecord* pin = OutsidePin(node, index, true)) {
    pin->format = format;
    ModelChanged();
  }
}

void Instance::SetSinkFormat(ComponentNode* node, int index, int format) {
  if (PinRecord* pin = OutsidePin(node, index, false)) {
    pin->format = format;
    ModelChanged();
  }
}

}  // namespace tolq::engine
