// The generated OLE wrapper classes "Regler" and "ReglerEvents" (the golden files the generator
// writes, the event handlers completed as a developer completes them) run against a test
// object: methods with in, out and by-reference parameters, property get and put, string,
// number, Boolean, VARIANT and array results, an event with a by-reference string. Every
// block of the COM task allocator (BSTRs, safe arrays) and of the C heap that the calls
// allocate is freed exactly once.
#include <gtest/gtest.h>

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>
#include <oleauto.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "base/ComObject.h"
#include "CountedHeap.h"
#include "testing/framework/MallocSpy.h"
#include "Regler.h"
#include "ReglerEvents.h"
#include "ReglerIds.h"

// --- the C heap of the wrapper code --------------------------------------------------------------

namespace {

struct HeapCount {
  std::mutex mutex;
  std::set<void*> live;
  int strayFrees = 0;  // blocks freed that were not allocated here, or freed twice
};
HeapCount& Heap() {
  static HeapCount heap;
  return heap;
}

}  // namespace

void* CountedMalloc(size_t size) {
  void* block = std::malloc(size);
  if (block) {
    std::lock_guard<std::mutex> lock(Heap().mutex);
    Heap().live.insert(block);
  }
  return block;
}

void CountedFree(void* block) {
  if (!block)
    return;
  {
    std::lock_guard<std::mutex> lock(Heap().mutex);
    if (Heap().live.erase(block) == 0) {
      ++Heap().strayFrees;
      return;  // never handed to the C library twice
    }
  }
  std::free(block);
}

namespace {

using namespace regler_ids;

std::string Narrow(const wchar_t* text) {
  std::string out;
  for (; text && *text; ++text)
    out += static_cast<char>(*text);
  return out;
}

BSTR Wide(const std::string& text) {
  std::wstring wide(text.begin(), text.end());
  return SysAllocString(wide.c_str());
}

// A string of the C heap as the wrappers hand them out.
char* HeapText(const char* text) {
  char* copy = static_cast<char*>(CountedMalloc(std::strlen(text) + 1));
  std::strcpy(copy, text);
  return copy;
}

// --- the test object ---------------------------------------------------------------------------

// What the wrappers handed to the last object's members, as it saw them.
struct Seen {
  std::vector<VARTYPE> types;  // of the arguments, first parameter first
  std::string text;
};

// The COM object behind the wrappers: the dispatch interface of "Regler" and the connection
// point of its events. Reset fires Geaendert(42, "Regler", in/out "alt") and Klick and keeps the
// text the handler gave back as the value of Wert.
class TestRegler final : public tolq::ComObject<IDispatch, IConnectionPointContainer, IConnectionPoint> {
 public:
  static inline TestRegler* last = nullptr;

  TestRegler() {
    VariantInit(&wert_);
    last = this;
  }
  ~TestRegler() override {
    VariantClear(&wert_);
    for (IDispatch* sink : sinks_)
      if (sink)
        sink->Release();
    if (last == this)
      last = nullptr;
  }
  const Seen& seen() const { return seen_; }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    static const struct {
      const wchar_t* name;
      DISPID id;
    } kNames[] = {{L"Rechne", kRechne}, {L"Wert", kWert},         {L"Liste", kListe},
                  {L"Reset", kReset},   {L"Skaliere", kSkaliere}, {L"Aktiv", kAktiv}};
    if (count != 1)
      return DISP_E_UNKNOWNNAME;
    for (const auto& entry : kNames) {
      if (wcscmp(entry.name, names[0]) == 0) {
        ids[0] = entry.id;
        return S_OK;
      }
    }
    ids[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO*, UINT*) override {
    seen_ = Seen();
    for (UINT i = params->cArgs; i > 0; --i)
      seen_.types.push_back(params->rgvarg[i - 1].vt);
    VARIANTARG* args = params->rgvarg;
    const UINT count = params->cArgs;
    switch (id) {
      case kRechne:
        return count == 3 ? Rechne(args[2], args[1], args[0], result) : DISP_E_BADPARAMCOUNT;
      case kSkaliere:
        return count == 3 ? Skaliere(args[2], args[1], args[0], result) : DISP_E_BADPARAMCOUNT;
      case kWert:
        if (flags & DISPATCH_PROPERTYPUT)
          return count == 1 ? VariantCopy(&wert_, &args[0]) : DISP_E_BADPARAMCOUNT;
        return result ? VariantCopy(result, &wert_) : E_POINTER;
      case kAktiv:
        if (flags & DISPATCH_PROPERTYPUT) {
          if (count != 1 || args[0].vt != VT_BOOL)
            return DISP_E_TYPEMISMATCH;
          aktiv_ = args[0].boolVal;
          return S_OK;
        }
        if (!result)
          return E_POINTER;
        V_VT(result) = VT_BOOL;
        V_BOOL(result) = aktiv_;
        return S_OK;
      case kListe:
        return Liste(result);
      case kReset:
        return Reset();
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }

  // IConnectionPointContainer: the one point of the events.
  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
    *point = nullptr;
    if (!IsEqualIID(iid, kEvents))
      return CONNECT_E_NOCONNECTION;
    *point = this;
    AddRef();
    return S_OK;
  }

  // IConnectionPoint
  HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override {
    *iid = kEvents;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** container) override {
    *container = this;
    AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override {
    IDispatch* dispatch = nullptr;
    if (!sink || FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))))
      return CONNECT_E_CANNOTCONNECT;
    sinks_.push_back(dispatch);
    *cookie = static_cast<DWORD>(sinks_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override {
    if (cookie == 0 || cookie > sinks_.size() || !sinks_[cookie - 1])
      return CONNECT_E_NOCONNECTION;
    sinks_[cookie - 1]->Release();
    sinks_[cookie - 1] = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

 private:
  // Rechne(Wert, Text, in/out Antwort): "<Text> <Wert>"; Antwort gains a "!". Wert 0 answers
  // an empty (null) string, a negative Wert the number itself instead of a string.
  HRESULT Rechne(const VARIANT& wert, const VARIANT& text, VARIANT& antwort, VARIANT* result) {
    if (wert.vt != VT_I4 || text.vt != VT_BSTR || antwort.vt != (VT_BYREF | VT_BSTR) || !result)
      return DISP_E_TYPEMISMATCH;
    seen_.text = Narrow(text.bstrVal);
    const std::string answer = Narrow(*antwort.pbstrVal) + "!";
    SysFreeString(*antwort.pbstrVal);
    *antwort.pbstrVal = Wide(answer);
    if (wert.lVal < 0) {
      V_VT(result) = VT_I4;
      V_I4(result) = wert.lVal;
    } else {
      V_VT(result) = VT_BSTR;
      V_BSTR(result) = wert.lVal == 0 ? nullptr : Wide(seen_.text + " " + std::to_string(wert.lVal));
    }
    return S_OK;
  }
  // Skaliere(Faktor, Runden, in/out Zaehler): Faktor * 2.5, rounded when asked; Zaehler + 1.
  HRESULT Skaliere(const VARIANT& faktor, const VARIANT& runden, VARIANT& zaehler, VARIANT* result) {
    if (faktor.vt != VT_R8 || runden.vt != VT_BOOL || zaehler.vt != (VT_BYREF | VT_I4) || !result)
      return DISP_E_TYPEMISMATCH;
    const double scaled = faktor.dblVal * 2.5;
    V_VT(result) = VT_R8;
    V_R8(result) = runden.boolVal ? std::round(scaled) : scaled;
    ++*zaehler.plVal;
    return S_OK;
  }
  // Liste: an array of three strings in a VARIANT.
  HRESULT Liste(VARIANT* result) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, 3);
    if (!array)
      return E_OUTOFMEMORY;
    const char* items[] = {"eins", "zwei", "drei"};
    for (LONG i = 0; i < 3; ++i) {
      BSTR item = Wide(items[i]);
      SafeArrayPutElement(array, &i, item);  // puts a copy
      SysFreeString(item);
    }
    V_VT(result) = VT_ARRAY | VT_BSTR;
    V_ARRAY(result) = array;
    return S_OK;
  }
  HRESULT Reset() {
    for (IDispatch* sink : std::vector<IDispatch*>(sinks_)) {
      if (!sink)
        continue;
      BSTR answer = Wide("alt");
      VARIANTARG args[3];
      for (VARIANTARG& arg : args)
        VariantInit(&arg);
      V_VT(&args[2]) = VT_I4;
      V_I4(&args[2]) = 42;
      V_VT(&args[1]) = VT_BSTR;
      V_BSTR(&args[1]) = Wide("Regler");
      V_VT(&args[0]) = VT_BYREF | VT_BSTR;
      V_BSTRREF(&args[0]) = &answer;
      DISPPARAMS changed = {args, nullptr, 3, 0};
      sink->Invoke(kGeaendert, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &changed, nullptr, nullptr, nullptr);
      VariantClear(&args[1]);
      VariantClear(&wert_);
      V_VT(&wert_) = VT_BSTR;
      V_BSTR(&wert_) = answer;  // the handler's text, kept
      DISPPARAMS none = {nullptr, nullptr, 0, 0};
      sink->Invoke(kKlick, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
    }
    return S_OK;
  }

  Seen seen_;
  VARIANT wert_;
  VARIANT_BOOL aktiv_ = VARIANT_FALSE;
  std::vector<IDispatch*> sinks_;  // index + 1 is the cookie
};

class TestReglerFactory final : public tolq::ComObject<IClassFactory> {
 public:
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    *out = nullptr;
    if (outer)
      return CLASS_E_NOAGGREGATION;
    auto* object = new (std::nothrow) TestRegler;
    if (!object)
      return E_OUTOFMEMORY;
    const HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

// --- the event handlers the developer completed ------------------------------------------------

struct HandlerCalls {
  int changed = 0;
  int clicked = 0;
  long neu = 0;
  std::string name;
  std::string given;  // the by-reference text the handler was given
};
HandlerCalls handlerCalls;

}  // namespace

// Geaendert hands back "<given>+<name>" as a new malloc'ed text.
void ReglerGeaendert(long neu, char* name, char** rueckgabe) {
  ++handlerCalls.changed;
  handlerCalls.neu = neu;
  handlerCalls.name = name ? name : "(null)";
  handlerCalls.given = *rueckgabe ? *rueckgabe : "(null)";
  *rueckgabe = HeapText((handlerCalls.given + "+" + handlerCalls.name).c_str());
}

void ReglerKlick() { ++handlerCalls.clicked; }

namespace {

// The test object registered as the class of the wrappers; every test counts the blocks of the
// task allocator and of the C heap its wrappers leave behind, after the wrappers and their
// objects are gone.
class OleWrapperRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tolq::testing::MallocSpy::NoStringCache();
    auto* factory = new TestReglerFactory;
    ASSERT_EQ(CoRegisterClassObject(kClass, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_), S_OK);
    factory->Release();
    // What COM keeps for good after the first object is made before counting starts.
    IRegler warmUp;
    ASSERT_NE(TestRegler::last, nullptr) << "the wrapper did not create the test object";
  }
  static void TearDownTestSuite() { CoRevokeClassObject(cookie_); }

  void SetUp() override {
    handlerCalls = HandlerCalls();
    ASSERT_EQ(CoRegisterMallocSpy(&spy_), S_OK);
    allocatedBefore_ = spy_.Allocated();
    std::lock_guard<std::mutex> lock(Heap().mutex);
    Heap().live.clear();
    Heap().strayFrees = 0;
  }
  void TearDown() override {
    EXPECT_EQ(spy_.Live(), 0u) << "BSTRs, safe arrays or other task-allocator blocks not freed";
    CoRevokeMallocSpy();
    std::lock_guard<std::mutex> lock(Heap().mutex);
    EXPECT_EQ(Heap().live.size(), 0u) << "malloc'ed blocks of the wrapper code not freed";
    EXPECT_EQ(Heap().strayFrees, 0) << "blocks freed twice or not allocated by the wrapper code";
  }
  std::size_t AllocatedSinceStart() { return spy_.Allocated() - allocatedBefore_; }

  static inline tolq::testing::MallocSpy spy_;
  static inline DWORD cookie_ = 0;
  std::size_t allocatedBefore_ = 0;
};

TEST_F(OleWrapperRun, StringMethodPassesInAndByReferenceStringsAndCopiesTheResult) {
  const struct {
    long wert;
    const char* text;
    const char* antwort;  // null: no text passed in
    const char* result;
    const char* antwortBack;
  } cases[] = {
      {7, "Summe", "alt", "Summe 7", "alt!"},
      {12, "", nullptr, " 12", "!"},
      {0, "leer", "x", "", "x!"},   // a null BSTR result is an empty text
      {-3, "Zahl", "", "-3", "!"},  // a number where a string was described
  };
  {
    IRegler regler;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.text);
      char text[32];
      std::strcpy(text, c.text);
      char* antwort = c.antwort ? HeapText(c.antwort) : nullptr;
      char* const given = antwort;
      char* result = regler.Rechne(c.wert, text, &antwort);
      ASSERT_NE(TestRegler::last, nullptr);
      EXPECT_EQ(TestRegler::last->seen().types,
                (std::vector<VARTYPE>{VT_I4, VT_BSTR, VT_BYREF | VT_BSTR}));
      EXPECT_EQ(TestRegler::last->seen().text, c.text);
      ASSERT_NE(result, nullptr);
      EXPECT_STREQ(result, c.result);
      ASSERT_NE(antwort, nullptr);
      EXPECT_STREQ(antwort, c.antwortBack);
      EXPECT_NE(antwort, given) << "the text handed back is a new block, the caller's stays the caller's";
      EXPECT_STREQ(text, c.text) << "an in string is not changed";
      CountedFree(result);
      CountedFree(antwort);
      CountedFree(given);
    }
  }
  EXPECT_GT(AllocatedSinceStart(), 0u) << "the spy saw no BSTR at all";
}

TEST_F(OleWrapperRun, NumberMethodPassesDoubleBooleanAndLongByReference) {
  const struct {
    double faktor;
    VARIANT_BOOL runden;
    long zaehler;
    double result;
  } cases[] = {
      {1.5, VARIANT_FALSE, 4, 3.75},
      {1.5, VARIANT_TRUE, 0, 4.0},
      {-2.0, VARIANT_TRUE, -1, -5.0},
  };
  IRegler regler;
  for (const auto& c : cases) {
    long zaehler = c.zaehler;
    EXPECT_DOUBLE_EQ(regler.Skaliere(c.faktor, c.runden, &zaehler), c.result);
    EXPECT_EQ(zaehler, c.zaehler + 1);
    EXPECT_EQ(TestRegler::last->seen().types, (std::vector<VARTYPE>{VT_R8, VT_BOOL, VT_BYREF | VT_I4}));
  }
}

TEST_F(OleWrapperRun, PropertiesAreWrittenAndReadBack) {
  IRegler regler;
  EXPECT_EQ(regler.Aktiv(), VARIANT_FALSE);
  regler.Aktiv(VARIANT_TRUE);
  EXPECT_EQ(regler.Aktiv(), VARIANT_TRUE);

  // A VARIANT put stays the caller's: the wrapper passes a copy and frees only that.
  VARIANT text;
  VariantInit(&text);
  V_VT(&text) = VT_BSTR;
  V_BSTR(&text) = Wide("Zwanzig");
  regler.Wert(text);
  ASSERT_EQ(V_VT(&text), VT_BSTR);
  EXPECT_EQ(Narrow(V_BSTR(&text)), "Zwanzig");
  VariantClear(&text);
  VARIANT back = regler.Wert();
  ASSERT_EQ(V_VT(&back), VT_BSTR);
  EXPECT_EQ(Narrow(V_BSTR(&back)), "Zwanzig");
  VariantClear(&back);
}

TEST_F(OleWrapperRun, ArrayResultIsTheCallersVariant) {
  IRegler regler;
  VARIANT list = regler.Liste();
  ASSERT_EQ(V_VT(&list), VT_ARRAY | VT_BSTR);
  std::vector<std::string> items;
  for (LONG i = 0; i < 3; ++i) {
    BSTR item = nullptr;
    ASSERT_EQ(SafeArrayGetElement(V_ARRAY(&list), &i, &item), S_OK);
    items.push_back(Narrow(item));
    SysFreeString(item);
  }
  EXPECT_EQ(items, (std::vector<std::string>{"eins", "zwei", "drei"}));
  VariantClear(&list);
  regler.Reset();  // a void method without events connected
}

TEST_F(OleWrapperRun, EventHandsTheHandlersByReferenceStringBack) {
  {
    DReglerEvents events;
    VARIANT none;
    VariantInit(&none);
    ASSERT_EQ(events.InvokeMethod("Reset", 0, nullptr, &none), S_OK);
    EXPECT_EQ(handlerCalls.changed, 1);
    EXPECT_EQ(handlerCalls.clicked, 1);
    EXPECT_EQ(handlerCalls.neu, 42);
    EXPECT_EQ(handlerCalls.name, "Regler");
    EXPECT_EQ(handlerCalls.given, "alt");
    VARIANT kept;
    VariantInit(&kept);
    ASSERT_EQ(events.PropertyGet("Wert", 0, nullptr, &kept), S_OK);
    ASSERT_EQ(V_VT(&kept), VT_BSTR);
    EXPECT_EQ(Narrow(V_BSTR(&kept)), "alt+Regler");
    VariantClear(&kept);
  }
}

}  // namespace
