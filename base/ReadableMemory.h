// Reading memory whose extent nobody vouches for: a value pointer that arrived in a window
// message, or the elements of an array whose dimension size its sender may have got wrong.
// A range counts as readable when every page of it is committed, readable and no guard page;
// the pages are asked of the memory manager, never touched.
//
//   if (!tolq::IsReadableRange(array.elements, count * sizeof(Element)))
//     return;  // the size claims more than the sender's memory holds
#pragma once
#include <cstddef>

namespace tolq {

// Whether every page of [address, address + size) is committed and readable; an empty range
// is, a null address or a range that wraps around is not.
bool IsReadableRange(const void* address, std::size_t size);

}  // namespace tolq
