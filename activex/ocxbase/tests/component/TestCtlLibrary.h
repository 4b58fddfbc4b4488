// The library of the test components, served from the test program itself: its CLSID and
// the type numbers its element files name.
#pragma once
#include <windows.h>

// {B03E80F3-0F32-4555-BBE5-51810BA2ED1D}
inline constexpr CLSID CLSID_TolqAxTest = {0xB03E80F3, 0x0F32, 0x4555, {0xBB, 0xE5, 0x51, 0x81, 0x0B, 0xA2, 0xED, 0x1D}};

enum TestComponentType {
  TOLQAXTEST_TESTCTL = 1,      // hosts TolqTest.TestCtl
  TOLQAXTEST_TESTCTLGONE = 2,  // hosts the second build, TolqTest.TestCtlGone
  TOLQAXTEST_TYPE_COUNT = 2,
};
