/*
 * Turns a level's editing records into text in the order they are stored, so that two levels can
 * be compared as strings. DescribeAllRecords describes a level, then calls itself for each element
 * with an inner level, depth first. Images and fonts pass through Hex and node pointers through
 * IdOf, so the text holds bytes and ids where addresses would differ from load to load. TestBmp is
 * separate and builds its image in memory.
 */
#include "RecordsDescription.h"

#include <cstring>
#include <iomanip>
#include <sstream>

#include "base/BmpImage.h"

namespace tolq::engine::testing {

namespace {

// setw lasts for one value only, so it is repeated per byte: 0x0A and 0xFF give 0aff. Decimal is
// restored at the end because the callers go on to print coordinates on the same stream.
void Hex(std::ostream& out, const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  out << std::hex;
  for (size_t i = 0; i < size; ++i)
    out << std::setw(2) << std::setfill('0') << int(bytes[i]);
  out << std::dec;
}

void DescribeSymbol(std::ostream& out, const SymbolRecord& s) {
  out << " symbol '" << (s.infoText ? s.infoText : "") << "' " << s.width << 'x' << s.height << " image ";
  Hex(out, s.image, s.image ? s.imageSize : 0);
}

// A node as the file keeps it: its element id stands for it.
int IdOf(const Diagram& level, const ComponentNode* node) {
  // The boundary is recognised by its address, so the node must belong to this very level. A null
  // node gives -1, which keeps it apart from the boundary's 0.
  return node == &level.boundary ? 0 : node ? node->elementId : -1;
}

}  // namespace

void DescribeRecords(std::ostream& out, const Diagram& level) {
  const TypeDescriptor& d = *level.boundaryRecords.descriptor();
  out << "records of " << level.number << ':';
  DescribeSymbol(out, *level.boundaryRecords.symbol());
  out << "\n vendor";
  // A null vendor text prints as (null) and an empty one as nothing between the brackets; symbol
  // and comment texts print both cases alike.
  if (d.vendor)
    for (const char* text : d.vendor->texts)
      out << " [" << (text ? text : "(null)") << ']';
  for (const CommentRecord* c = d.comments; c; c = c->next) {
    out << "\n comment " << c->x << ',' << c->y << " '" << (c->text ? c->text : "") << "' flags " << c->flags
        << " size " << c->width << 'x' << c->height << " font ";
    Hex(out, &c->font, sizeof c->font);
  }
  for (const auto& [id, tab] : level.tabs)
    out << "\n tab " << id << ':' << tab.a << ',' << tab.b << ',' << tab.c << ',' << tab.position;
  out << "\n nodes";
  for (const ComponentNode* n = level.component.firstNode; n; n = n->next)
    out << ' ' << n->elementId << '@' << n->x << ',' << n->y << '/' << n->rect.left << ',' << n->rect.top << ','
        << n->rect.right << ',' << n->rect.bottom << 'r' << n->rotation << " style "
        << (n->descriptor ? n->descriptor->pinStyle : -1);
  std::vector<const ComponentNode*> nodes{&level.boundary};
  for (const ComponentNode* n = level.component.firstNode; n; n = n->next)
    nodes.push_back(n);
  for (const ComponentNode* n : nodes) {
    for (int pin = 0; n->outputLists && pin < n->outputListCount; ++pin) {
      for (const ConnectionNode* c = n->outputLists[pin]; c; c = c->next) {
        out << "\n connection " << IdOf(level, c->source) << ':' << c->sourcePin << " -> " << IdOf(level, c->target)
            << ':' << c->targetPin << " format " << c->format << " junctions " << c->junctionBits << " points";
        for (int p = 0; p < c->pointCount; ++p)
          out << ' ' << c->points[p].x << ',' << c->points[p].y;
        // Wires are found through the list they hang in, so a source pointer that disagrees with
        // that list shows up in the text.
        if (c->source != n)
          out << " (listed at another node)";
      }
    }
  }
  for (const auto& e : level.elements)
    if (e->kind == KIND_ELEMENTARY) {
      out << "\n element " << e->id;
      DescribeSymbol(out, *e->records->symbol());
    }
  out << '\n';
}

std::string DescribeAllRecords(const Diagram& level) {
  std::ostringstream out;
  DescribeRecords(out, level);
  for (const auto& e : level.elements)
    if (e->inner)
      out << DescribeAllRecords(*e->inner);
  return out.str();
}

std::vector<BYTE> TestBmp(int w, int h, int seed) {
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = w;
  info.biHeight = h;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biSizeImage = DibRowSize(24, w) * h;
  constexpr size_t kBitsAt = sizeof(BITMAPFILEHEADER) + sizeof info;
  std::vector<BYTE> bits(info.biSizeImage);
  // kBitsAt is 14 + 40 = 54, so with seed 0 the first byte is 54 * 7 = 378, cut to 122. Seeds that
  // differ by 256 give the same pixels.
  for (size_t i = 0; i < bits.size(); ++i)
    bits[i] = static_cast<BYTE>((kBitsAt + i) * 7 + seed);
  return BuildBmpImage(&info, sizeof info, bits.data(), bits.size());
}

}  // namespace tolq::engine::testing
