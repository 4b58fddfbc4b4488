/*
 * Keeps a linked list of window and element pairs, newest first, and searches it from the head. It
 * owns its entries but not the elements they point to. Adding does not look for duplicates: a
 * second entry for a window hides the first until it is removed.
 */
#include "WindowMap.h"

#include <new>

namespace {

// Entries are linked at the head; the tail is kept for the list's own bookkeeping.
struct HwndList {
  CPtr* head = nullptr;
  CPtr* tail = nullptr;
  ~HwndList() {
    while (CPtr* entry = head) {
      // Moves on before the delete, because next lives in the entry.
      head = entry->next;
      delete entry;
    }
  }
};

HwndList* map = nullptr;

}  // namespace

bool CHWNDMapper::IsEqual(const CPtr& other) const {
  const auto* mapper = dynamic_cast<const CHWNDMapper*>(&other);
  return mapper && mapper->window == window;
}

void CreateHwndMap() {
  if (!map)
    map = new (std::nothrow) HwndList;
}

void FreeHwndMap() {
  delete map;
  map = nullptr;
}

void HwndMapAdd(HWND window, CElemObjectUnknown* element) {
  if (!map)
    return;
  auto* entry = new (std::nothrow) CHWNDMapper(window, element);
  if (!entry)
    return;
  entry->next = map->head;
  map->head = entry;
  if (!map->tail)
    map->tail = entry;
}

void HwndMapRemove(HWND window) {
  if (!map)
    return;
  const CHWNDMapper key(window, nullptr);
  CPtr* previous = nullptr;
  for (CPtr* entry = map->head; entry; previous = entry, entry = entry->next) {
    if (!entry->IsEqual(key))
      continue;
    (previous ? previous->next : map->head) = entry->next;
    // Removing the only entry sets the tail to null, so the next add sets it afresh.
    if (map->tail == entry)
      map->tail = previous;
    delete entry;
    return;
  }
}

CElemObjectUnknown* HwndMapLookup(HWND window) {
  if (!map)
    return nullptr;
  for (CPtr* entry = map->head; entry; entry = entry->next) {
    // Needs no check, since HwndMapAdd links nothing but CHWNDMapper entries.
    auto* mapper = static_cast<CHWNDMapper*>(entry);
    if (mapper->window == window)
      return mapper->element;
  }
  return nullptr;
}
