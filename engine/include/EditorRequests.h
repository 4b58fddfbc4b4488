// Records behind the data pointer of the diagram editor's input-4 requests that other
// elements send (EDMSG_* of TolqMessages.h): diagram pins, wires and connection points.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

// Behind the data pointer of the editor's input-4 requests 3 and 4: a diagram pin of a
// format at fractions of the frame (x 0 left edge, 1 right edge; y likewise).
struct DiagramPinRequest {
  double x;
  double y;
  std::int32_t format;
};
static_assert(sizeof(DiagramPinRequest) == 24 && offsetof(DiagramPinRequest, format) == 16);
// Requests 5 (connect) and 6 (disconnect; only with a count above 0): an output of the source
// element wired to an input of the target element (element id 0: the diagram's own pins).
struct WireRequest {
  std::int32_t source;
  std::int32_t output;
  std::int32_t target;
  std::int32_t input;
  std::int32_t format;
  std::int32_t count;
};
static_assert(sizeof(WireRequest) == 24 && offsetof(WireRequest, count) == 20);
// Request 13: new points for the drawn connection from the source's output to the target
// (its first and last points stay those of the connection).
struct ConnectionPointsRequest {
  std::int32_t source;
  std::int32_t output;
  std::int32_t target;
  std::int32_t input;
  std::int32_t count;
  const POINT* points;
};
static_assert(sizeof(ConnectionPointsRequest) == 24 && offsetof(ConnectionPointsRequest, points) == 20);
