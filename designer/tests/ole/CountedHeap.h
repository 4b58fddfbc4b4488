// The C heap as the code of the wrapper tests sees it: every block malloc'ed and freed there is
// counted (OleWrapperRun_test.cpp keeps the count). Forced into the generated wrapper sources,
// with OLE_TEST_COUNTED_HEAP defined, it makes their malloc and free the counting ones.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <stdlib.h>
#include <string.h>

void* CountedMalloc(size_t size);
void CountedFree(void* block);

#ifdef OLE_TEST_COUNTED_HEAP
#define malloc CountedMalloc
#define free CountedFree
#endif
