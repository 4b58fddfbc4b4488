// The two property bags: where each Read and Write goes, and the owner-held counting the
// hosting components rely on.
#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <string>

#include "base/ComObject.h"
#include "base/Handles.h"
#include "PropertyBag.h"

namespace {

using tolq::ax::CPropertyBag;
using tolq::ax::CPropertyBag2;

// The log is global because the bag calls plain functions, which have no object to keep it in.
// Each test clears it before use.
std::string g_calls;

// Keeps the low byte of each character, which is enough for the ASCII names used here. A null text
// gives an empty string.
std::string Narrow(LPCOLESTR text) {
  std::string out;
  for (; text && *text; ++text)
    out += static_cast<char>(*text);
  return out;
}

HRESULT STDMETHODCALLTYPE RecordRead(OcxContext context, LPCOLESTR name, VARIANT* value) {
  g_calls += "read " + std::to_string(context) + " " + Narrow(name) + ";";
  value->vt = VT_I4;
  value->lVal = 42;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE RecordWrite(OcxContext context, LPCOLESTR name, VARIANT* value) {
  g_calls += "write " + std::to_string(context) + " " + Narrow(name) + " " + std::to_string(value->lVal) + ";";
  // A failure on purpose: a bag without functions answers S_OK, so E_FAIL coming back proves that
  // the bag passes the function's result on.
  return E_FAIL;
}

class RecordingCallback final : public tolq::ComObject<IOcxCallback> {
 public:
  HRESULT STDMETHODCALLTYPE WriteProperty(LPCOLESTR name, VARIANT*) override {
    calls += "write " + Narrow(name) + ";";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ReadProperty(LPCOLESTR name, VARIANT*) override {
    calls += "read " + Narrow(name) + ";";
    // Differs from the S_OK of the write, so the test can see that the callback's own result is
    // returned.
    return E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE FireEvent(DISPID, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return S_OK; }
  std::string calls;
};

// An object that counts its references.
class Counted final : public tolq::ComObject<IPersist> {
 public:
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID*) override { return E_NOTIMPL; }
  // Release returns the count after its change, so the pair reports the current count and leaves
  // it as it was: 1 goes to 2 and back to 1. The caller must hold a reference, or the Release
  // would be the last one.
  ULONG Count() {
    AddRef();
    return Release();
  }
};

TEST(PropertyBag, HandsReadAndWriteToTheOwnersFunctions) {
  // The bag calls out when it has both functions and a context other than 0. If either is missing,
  // reading and writing succeed without doing anything.
  struct Case {
    const char* what;
    OcxContext context;
    bool functions;
    const char* calls;
    HRESULT read, write;
  } cases[] = {
      {"functions and context", 7, true, "read 7 Farbe;write 7 Farbe 5;", S_OK, E_FAIL},
      {"no context", 0, true, "", S_OK, S_OK},
      {"no functions", 7, false, "", S_OK, S_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_calls.clear();
    CPropertyBag bag;
    bag.SetContext(c.context);
    if (c.functions) {
      bag.SetReadFunction(RecordRead);
      bag.SetWriteFunction(RecordWrite);
    }
    VARIANT value;
    VariantInit(&value);
    EXPECT_EQ(bag.Read(L"Farbe", &value, nullptr), c.read);
    value.vt = VT_I4;
    // RecordRead has left 42 in the value in the first case, so 5 is set here to make the logged
    // write recognizable.
    value.lVal = 5;
    EXPECT_EQ(bag.Write(L"Farbe", &value), c.write);
    EXPECT_EQ(g_calls, c.calls);
  }
}

TEST(PropertyBag, TheSecondBagHandsThemToTheCallback) {
  tolq::ComPtr<RecordingCallback> callback = tolq::ComPtr<RecordingCallback>::Adopt(new RecordingCallback);
  CPropertyBag2 bag;
  VARIANT value;
  VariantInit(&value);
  EXPECT_EQ(bag.Write(L"Titel", &value), S_OK) << "without a callback";
  bag.SetCallback(callback.get());
  // Context and function are what the first bag would need to call RecordWrite. They are set here
  // to show that the second bag goes to the callback all the same.
  bag.SetContext(7);
  bag.SetWriteFunction(RecordWrite);
  g_calls.clear();
  EXPECT_EQ(bag.Write(L"Titel", &value), S_OK);
  EXPECT_EQ(bag.Read(L"Titel", &value, nullptr), E_INVALIDARG);
  EXPECT_EQ(callback->calls, "write Titel;read Titel;");
  EXPECT_EQ(g_calls, "") << "the owner's functions are the first bag's";
}

TEST(PropertyBag, CountedByItsOwner) {
  // A raw pointer, because the bag's count reaching 0 does not delete it; the owner does that
  // explicitly.
  auto* bag = new CPropertyBag2;
  IPropertyBag* asked = nullptr;
  ASSERT_EQ(bag->QueryInterface(IID_IPropertyBag, reinterpret_cast<void**>(&asked)), S_OK);
  EXPECT_EQ(asked, static_cast<IPropertyBag*>(bag));
  EXPECT_EQ(bag->References(), 0) << "QueryInterface adds no reference";
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(bag->QueryInterface(IID_IUnknown, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  // Both methods return the count before the change, unlike usual COM objects. Two AddRefs give 0
  // and 1, and two Releases give 2 and 1.
  EXPECT_EQ(bag->AddRef(), 0u) << "the count before the change";
  EXPECT_EQ(bag->AddRef(), 1u);
  EXPECT_EQ(bag->Release(), 2u);
  EXPECT_EQ(bag->Release(), 1u);
  EXPECT_EQ(bag->References(), 0) << "and the bag is still there";

  // The held object is released by the bag only while the bag's count is not 0.
  tolq::ComPtr<Counted> object = tolq::ComPtr<Counted>::Adopt(new Counted);
  // This second reference is the one handed to the bag. Deleting the bag with its count at 1 gives
  // it back, so the object goes from 2 to 1.
  object->AddRef();
  bag->SetHeldObject(object.get());
  bag->AddRef();
  delete bag;
  EXPECT_EQ(object->Count(), 1u);
  auto* idle = new CPropertyBag;
  object->AddRef();
  idle->SetHeldObject(object.get());
  delete idle;
  EXPECT_EQ(object->Count(), 2u) << "a bag whose count is 0 leaves its object";
  // The idle bag left its reference behind, so it is given back by hand and the smart pointer
  // keeps the last one.
  object->Release();
}

}  // namespace
