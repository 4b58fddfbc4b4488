// Diagram images written field by field in the order the loader reads them, so that a test
// or benchmark can put any count, id, depth or length at its limit and one past it without
// building the model first.
//
//   ChunkWriter out(0, "");
//   BeginLevel(out, 1, 3);                       // the top level, next id 3
//   WriteElement(out, 1, 1, CLSID_RecordingLibrary, kRecorder);
//   WriteElement(out, 2, 2, CLSID_RecordingLibrary, kRecorder);
//   WriteConnections(out, {1, 2}, 1, 2, 20000);  // nodes 1 and 2, 20,000 on one pin
//   std::vector<std::uint8_t> image = out.Finish();  // closes every open chunk
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "FileContainer.h"
#include "FormatCatalog.h"
#include "TolqEngine.h"

namespace tolq::engine::testing {

inline void WritePlaceOf(ChunkWriter& out) {
  out.I32(0);
  out.I32(0);
  out.Record(RECT{});
  out.I32(0);
}

// Flags, pin style, name, table A and table B (Integer pins without names), no function names.
inline void WriteDescriptorOf(ChunkWriter& out, int pinsA, int pinsB) {
  out.I32(0);
  out.I32(PINSTYLE_LINE);
  out.String("");
  for (int count : {pinsA, pinsB}) {
    out.U32(static_cast<std::uint32_t>(count));
    for (int i = 0; i < count; ++i) {
      PinRecord pin{};
      pin.index = i;
      pin.flag = 1;
      pin.present = 1;
      pin.format = FORMAT_INTEGER;
      out.Record(pin);
      out.String("");
    }
  }
  out.U32(0);
}

// Opens a level's "DIAG" chunk; its elements and records follow, then End (or Finish).
inline void BeginLevel(ChunkWriter& out, int number, int nextId, int pinsA = 0, int pinsB = 0) {
  out.Begin("DIAG");
  out.I32(number);
  out.Guid(GUID{});
  out.I32(nextId);
  WritePlaceOf(out);
  WriteDescriptorOf(out, pinsA, pinsB);
}

inline void WriteElement(ChunkWriter& out, int id, int identity, const GUID& clsid, int type, int pinsA = 0,
                         int pinsB = 0) {
  out.Begin("ELEM");
  out.I32(id);
  out.I32(identity);
  out.I32(KIND_ELEMENTARY);
  WritePlaceOf(out);
  out.Guid(clsid);
  out.I32(type);
  out.U32(0);
  out.Bytes(nullptr, 0);
  WriteDescriptorOf(out, pinsA, pinsB);
  out.End();
}

// Opens the "ELEM" chunk of a component whose level has diagram number `number`; the level
// (BeginLevel) follows, then End twice.
inline void BeginComponent(ChunkWriter& out, int id, int number) {
  out.Begin("ELEM");
  out.I32(id);
  out.I32(number);
  out.I32(KIND_DIAGRAM);
  WritePlaceOf(out);
}

// `count` components in the level being written, with element ids `firstId` on and level
// numbers 2 on, each level holding one element of `clsid` and `type` with id `id` and next id
// `nextId` (2 for a level of one element numbered 1).
inline void WriteOneElementLevels(ChunkWriter& out, int count, const GUID& clsid, int type, int firstId = 1,
                                  int id = 1, int nextId = 2) {
  for (int i = 0; i < count; ++i) {
    BeginComponent(out, firstId + i, i + 2);
    BeginLevel(out, i + 2, nextId);
    WriteElement(out, id, i + 1, clsid, type);
    out.End();
    out.End();
  }
}

// The node list of `nodes`, then `count` drawn connections from pin 0 of `sourceId` to pin 0
// of `targetId`, each with its ordinal in the junction bits.
inline void WriteConnections(ChunkWriter& out, const std::vector<int>& nodes, int sourceId, int targetId, int count) {
  out.Begin("NODE");
  out.U32(static_cast<std::uint32_t>(nodes.size()));
  for (int id : nodes) {
    out.I32(id);
    WritePlaceOf(out);
    out.I32(PINSTYLE_LINE);
  }
  out.End();
  out.Begin("CONN");
  out.U32(static_cast<std::uint32_t>(count));
  for (int i = 0; i < count; ++i) {
    out.I32(sourceId);
    out.I32(0);
    out.I32(targetId);
    out.I32(0);
    out.I32(FORMAT_INTEGER);
    out.I32(i);
    out.U32(0);
  }
  out.End();
}

// `count` user formats, each a structure whose one member is the one before (the first's
// an Integer): the chain nests `count` deep.
inline void WriteFormatChain(ChunkWriter& out, int count) {
  out.Begin("FMTS");
  out.U32(static_cast<std::uint32_t>(count));
  for (int i = 0; i < count; ++i) {
    out.I32(FORMAT_USER_FIRST + i);
    out.I32(FORMATFLAG_STRUCT);
    out.I32(0);
    out.U32(1);
    out.String("Glied" + std::to_string(i));
    out.U32(1);
    out.I32(i == 0 ? FORMAT_INTEGER : FORMAT_USER_FIRST + i - 1);
  }
  out.End();
}

// `count` user formats, each an enumeration of its own one value (so that no two are equal)
// with `namesEach` names.
inline void WriteEnumerations(ChunkWriter& out, int count, int namesEach = 1) {
  out.Begin("FMTS");
  out.U32(static_cast<std::uint32_t>(count));
  for (int i = 0; i < count; ++i) {
    out.I32(FORMAT_USER_FIRST + i);
    out.I32(FORMATFLAG_ENUMERATION);
    out.I32(0);
    out.U32(static_cast<std::uint32_t>(namesEach));
    for (int name = 0; name < namesEach; ++name)
      out.String("Wert" + std::to_string(i) + "_" + std::to_string(name));
    out.U32(1);
    out.I32(i);
  }
  out.End();
}

}  // namespace tolq::engine::testing
