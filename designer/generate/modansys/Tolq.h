// The types that generated component sources use, for the compilers of this system: the
// framework's value layouts under the names the generated code gives them.
#pragma once

// The compile batch passes no WIN32, and a strict language mode does not define it: without it
// the generated sources and their glue would disagree on the class layout.
#if defined(_WIN32) && !defined(_OS9BASED) && !defined(WIN32)
#define WIN32
#endif

#include <windows.h>
// <math.h> first: it gives double_t as the C99 evaluation type (long double here); the
// generated code means the 8-byte double of the value formats.
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#define double_t tolq_double_t
typedef double tolq_double_t;

// A strict language mode leaves out the compiler's spelling without underscores.
#if defined(_WIN32) && !defined(_stdcall)
#define _stdcall __stdcall
#endif

typedef HRESULT HResult_t;
typedef unsigned char byte_t;
typedef char char_t;
typedef int bool_t;

// A text: its length without the terminating zero, and the text.
typedef struct {
  int32_t length;
  char_t* text;
} STRING;

// A memory block (internal format): its length in bytes and the bytes.
typedef struct {
  int32_t length;
  byte_t* data;
} MEMBLOCK;

// Arrays and tensors: the dimension count, the dimension sizes, the elements in row-major order.
#define TOLQ_ARRAY_TYPE(name, element) \
  typedef struct {                     \
    int32_t dimensionCount;            \
    int32_t* sizes;                    \
    element* elements;                 \
  } name
TOLQ_ARRAY_TYPE(INT1, int32_t);
TOLQ_ARRAY_TYPE(INT2, int32_t);
TOLQ_ARRAY_TYPE(INT3, int32_t);
TOLQ_ARRAY_TYPE(INTx, int32_t);
TOLQ_ARRAY_TYPE(FLOAT1, double_t);
TOLQ_ARRAY_TYPE(FLOAT2, double_t);
TOLQ_ARRAY_TYPE(FLOAT3, double_t);
TOLQ_ARRAY_TYPE(FLOATx, double_t);
TOLQ_ARRAY_TYPE(STRING1, STRING);
TOLQ_ARRAY_TYPE(STRING2, STRING);
TOLQ_ARRAY_TYPE(STRING3, STRING);
TOLQ_ARRAY_TYPE(STRINGx, STRING);
#undef TOLQ_ARRAY_TYPE
