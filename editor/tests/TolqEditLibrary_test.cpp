// TolqEdit as the engine meets it: registered in the prefix by regsvr32, created by its
// CLSID and driven through ITolqDll.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "EditorLibrary.h"
#include "Handles.h"
#include "Registration.h"
#include "TolqEngine.h"

namespace {

std::string ClsidKey() { return tolq::testing::ClassKey(CLSID_TolqEdit); }
using tolq::testing::ReadClassesRootText;

TEST(TolqEditLibrary, RegisteredAsInProcServer) {
  const std::string server = ReadClassesRootText(ClsidKey() + "\\InprocServer32", nullptr);
  EXPECT_NE(server.find("TolqEdit.dll"), std::string::npos) << server;
  EXPECT_EQ(ReadClassesRootText(ClsidKey() + "\\InprocServer32", "ThreadingModel"), "Apartment");
}

TEST(TolqEditLibrary, ElementsByClsidAndType) {
  struct Case {
    int type;
    HRESULT created;
    bool editorRecord;   // the state opens with "EdVers. 01.0001"
    bool empty;          // nothing saved
  };
  const Case cases[] = {{-1, S_OK, true, false}, {1, S_OK, true, false},    {2, S_OK, false, true},
                        {0, E_FAIL, false, true}, {3, E_FAIL, false, true}, {-2, E_FAIL, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    tolq::ComPtr<ITolqDll> library;
    ASSERT_EQ(CoCreateInstance(CLSID_TolqEdit, nullptr, CLSCTX_INPROC_SERVER, IID_ITolqDll, library.put_void()),
              S_OK);
    EXPECT_EQ(library->CreateElement(c.type), c.created);
    void* buffer = nullptr;
    int length = -1;
    library->SaveElement(&buffer, &length);
    EXPECT_EQ(length == 0, c.empty);
    EXPECT_EQ(length >= 24 && std::memcmp(static_cast<BYTE*>(buffer) + 8, "EdVers. 01.0001", 16) == 0,
              c.editorRecord);
    CoTaskMemFree(buffer);
  }
}

}  // namespace
