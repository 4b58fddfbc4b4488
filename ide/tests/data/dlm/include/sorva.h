// Stand-in: the value types of the generated wrapper sources.
#pragma once
typedef int int32_t;
typedef int bool_t;
typedef double float_t;
struct STRING { int32_t length; char* text; };
