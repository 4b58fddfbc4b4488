// TolqEdit as the engine meets it: registered in the prefix by regsvr32, created by its
// CLSID and driven through ITolqDll.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "EditorLibrary.h"
#include "ElemObjectUI.h"
#include "TolqMessages.h"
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

namespace {

// A new diagram of the registered engine whose editor element is TolqEdit's type 1.
class EngineDiagram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoCreateInstance(CLSID_SystemService, nullptr, CLSCTX_INPROC_SERVER, IID_SystemService,
                               service_.put_void()),
              S_OK);
    service_->SetLoopThresholds(0, 0);
    EngineInstance* created = nullptr;
    ASSERT_EQ(service_->NewDiagram("editor.wvr", &created), ENGINE_OK);
    instance_ = tolq::ComPtr<EngineInstance>::Adopt(created);
    DWORD w[4];
    std::memcpy(w, &CLSID_TolqEdit, sizeof w);
    int id = -1, identity = -1;
    ASSERT_EQ(instance_->CreateElement(w[0], w[1], w[2], w[3], 1, &id, &identity), ENGINE_OK);
  }
  tolq::ComPtr<SystemService> service_;
  tolq::ComPtr<EngineInstance> instance_;
};

TEST_F(EngineDiagram, AttachedEditorPaintsTheFrameBand) {
  const ComponentRecord* root = instance_->GetComponent(1);
  ASSERT_NE(root, nullptr);
  ASSERT_NE(root->boundary, nullptr);
  ASSERT_NE(root->boundary->descriptor, nullptr);
  // The extent and pin style a host would have given the new diagram.
  root->boundary->descriptor->pinStyle = PINSTYLE_LINE;
  root->boundary->rect = RECT{0, 0, 400, 300};
  const int w = 400, h = 300;

  // The attach sequence of a host: view windows, the instance id, the host itself.
  tolq::UniqueWindow view(CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, w, h, nullptr, nullptr,
                                          GetModuleHandleA(nullptr), nullptr));
  HWND window = view.get();
  GUIMESSAGE hostWindow{GUIMSG_HOSTWINDOW, nullptr, 0, &window};
  instance_->SendGuiMessage(&hostWindow);
  int instanceId = instance_->GetId();
  BSTMESSAGE idMessage{STDMSG_INSTANCEID, nullptr, 0, &instanceId};
  instance_->SendToRoot(&idMessage);
  HWND frame = window;
  GUIMESSAGE attach{GUIMSG_ATTACHHOST, &frame, instanceId, nullptr};
  instance_->SendGuiMessage(&attach);

  // Paint into a memory context through the engine.
  HDC screen = GetDC(nullptr);
  tolq::UniqueMemoryDc dc(CreateCompatibleDC(screen));
  tolq::UniqueBitmap bitmap(CreateCompatibleBitmap(screen, w, h));
  ReleaseDC(nullptr, screen);
  tolq::SelectedObject selected(dc.get(), bitmap.get());
  const RECT all{0, 0, w, h};
  FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DrawRecord paint{all, dc.get()};
  GUIMESSAGE paintMessage{GUIMSG_PAINT, nullptr, 0, &paint};
  instance_->SendGuiMessage(&paintMessage);

  EXPECT_EQ(GetPixel(dc.get(), 20, h / 2) & 0xFFFFFF, RGB(255, 255, 0)) << "left bar";
  EXPECT_EQ(GetPixel(dc.get(), w / 2, 20) & 0xFFFFFF, RGB(255, 255, 0)) << "top bar";
  EXPECT_EQ(GetPixel(dc.get(), w / 2, h / 2) & 0xFFFFFF, RGB(255, 255, 255)) << "inside";
}

}  // namespace
