// The ID mapper and the control handler in a real engine: each placed from its element file,
// configured by standard message 12 or bound by GUI message 40000, fed through a recorder on
// its element file's input and heard by a recorder on its output. The handler talks to a
// container that records the calls and answers from a script; its events leave through the
// window route of a stand-in view-1 host window.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "AxcLibrary.h"
#include "AxcRes.h"
#include "CallRecords.h"
#include "ControlDescription.h"
#include "ControlHandler.h"
#include "DeferringHost.h"
#include "engine/src/Delivery.h"
#include "values/Formats.h"
#include "testing/framework/GuardedBuffer.h"
#include "IDMapper.h"
#include "framework/InFlight.h"
#include "engine/src/Instance.h"
#include "testing/framework/MessageBoxCapture.h"
#include "testing/framework/recording/LibraryInEngine.h"
#include "testing/framework/recording/RecorderWiring.h"
#include "RecordingContainer.h"
#include "testing/framework/recording/RecordingLibrary.h"
#include "TestCtlDescription.h"
#include "TestCtlMembers.h"
#include "engine/include/TolqMessages.h"
#include "VariantMarshal.h"

namespace {

using namespace tolq::axc::testing;
using namespace tolq::axc;
using tolq::InFlight;
using tolq::axc::testing::DeferringHost;
using tolq::axc::testing::RecordingContainer;
using tolq::StringValue;
using tolq::engine::Dispatcher;
using tolq::engine::Element;
using tolq::engine::Instance;
using tolq::testlib::RecordingElement;

// The own pin of the element files on either side.
constexpr int kOwnPin = 1;


// A call record as it was heard, with its data read while it was in flight.
struct HeardRecord {
  // The copy is shallow: record.data still points into the sender's memory, which may be gone once
  // the delivery has ended. Tests therefore compare block or text afterwards, and use record.data
  // itself only for a null check.
  CallRecord record{};
  bool inFlight = false;
  std::vector<BYTE> block;  // the first bytes of the data (when the test asked for them)
  std::string text;         // the data read as a String value or as a text
};

// Base of both halves of the tests. It addresses a component by the number Place returns and looks
// its element up again on each use. Values go in either straight to the inner element, as messages
// do, or through a recorder wired to the element file's own pin, as diagram values do.
class AxcEngineFixture : public tolq::testlib::LibraryInEngine {
 protected:
  AxcEngineFixture() : LibraryInEngine(CLSID_TolqAxc, "axc.wvr") {}

  int Place(const char* file) { return PlaceFile(file); }
  Element* InnerElement(int component) { return ElementOf(component); }
  template <class C>
  C* ObjectOf(int component) {
    return Object<C>(component);
  }
  // Delivers straight to the inner element, past the pins of the element file. The dispatcher call
  // is opened first and stays open until the delivery is over. When the element is missing, the
  // assertion leaves only this helper, so the calling test runs on with the failure recorded.
  void DeliverTo(int component, int input, void* data, int size) {
    Element* element = InnerElement(component);
    ASSERT_NE(element, nullptr);
    Dispatcher::Call call(Dispatcher::Get());
    Dispatcher::Get().Deliver(*instance, Inner(component), *element, input, data, size);
  }
  // The message is this function's own copy and goes in by address, so it is valid only during the
  // delivery. Whatever its pointers lead to must likewise last until the call returns. Input 1
  // takes standard messages, input 2 GUI messages.
  void Standard(int component, BSTMESSAGE message) { DeliverTo(component, 1, &message, sizeof message); }
  void Gui(int component, GUIMESSAGE message) { DeliverTo(component, 2, &message, sizeof message); }

  // A recorder feeding the component's own input.
  int SourceOf(int component) { return Source(component, kOwnPin); }
  // The default size of 4 suits an int32_t and is also used for call records, although a
  // CallRecord is larger than that. Callers that feed anything else, such as the string pairs of
  // the property test, must give the size themselves.
  void Feed(int source, const void* data, int size = 4) { Put(source, const_cast<void*>(data), size); }
  // A recorder on the component's own output that runs `hear` on every value.
  int Listen(int component, std::function<void(RecordingElement&, SCPU*, void*, int)> hear) {
    // The recorder keeps its own copy of hear, but whatever hear captured by pointer or reference
    // must outlive the deliveries. Traffic on the recorder's other inputs is dropped, so hear sees
    // values from the component's output alone.
    const int id = AddRecorder([hear](RecordingElement& self, SCPU* ctx, int input, void* data, int size) {
      if (input == tolq::testlib::kValueInput)
        hear(self, ctx, data, size);
    });
    tolq::testlib::WireToRecorder(*instance, component, kOwnPin, id);
    return id;
  }
  // Keeps the call records that leave the component; `blockBytes` of their data are copied.
  void HearRecords(int component, std::vector<HeardRecord>* heard, std::size_t blockBytes = 0) {
    // Everything is read inside the delivery, because the in-flight mark and the data are only
    // sure to exist then. A null value is kept as an empty entry, so it still counts in
    // heard.size(). With blockBytes set, each non-null record.data must have at least that many
    // readable bytes.
    Listen(component, [heard, blockBytes](RecordingElement&, SCPU*, void* data, int) {
      HeardRecord h;
      h.inFlight = InFlight::Contains(data);
      if (!data)
        return heard->push_back(h);
      h.record = *static_cast<const CallRecord*>(data);
      if (h.record.data && blockBytes)
        h.block.assign(static_cast<BYTE*>(h.record.data), static_cast<BYTE*>(h.record.data) + blockBytes);
      heard->push_back(h);
    });
  }
};

// ---------------------------------------------------------------------------------------
// The mapper

class MapperInEngine : public AxcEngineFixture {
 protected:
  // Configures the mapper the way a saved diagram would, with one element data message. The mode
  // is passed on unchecked, so tests can also set values such as 7 or -1. The settings start
  // zeroed and strncpy leaves the last byte alone, so the name is terminated at whatever length.
  int Mapper(int32_t mode, int32_t memberId = kFoo, int32_t invokeKind = tolq::ax::kInvokeMethod,
             const char* name = "Foo") {
    const int component = Place("IDMapper.gec");
    MapperSettings settings{};
    settings.format = FORMAT_INTEGER;
    settings.memberId = memberId;
    settings.invokeKind = invokeKind;
    settings.mode = mode;
    std::strncpy(settings.name, name, sizeof settings.name - 1);
    Standard(component, {STDMSG_ELEMENTDATA, nullptr, 0, &settings});
    return component;
  }
  // What leaves the mapper as raw data pointers (modes 1, 3, 5).
  void HearData(int component, std::vector<void*>* heard, std::vector<int>* sizes = nullptr) {
    // Keeps the bare pointers without reading them. This lets a test prove by address that the
    // mapper hands on the record's own data and not a copy of it.
    Listen(component, [heard, sizes](RecordingElement&, SCPU*, void* data, int size) {
      heard->push_back(data);
      if (sizes)
        sizes->push_back(size);
    });
  }
};

TEST_F(MapperInEngine, WrapsInputsIntoCallRecordsOfItsMember) {
  // These two modes share the wrapping path: a plain value comes in and a record leaves that
  // carries the configured id, kind, mode and name. The value 21 is compared through the copied
  // block because the record is no longer in flight when the checks run.
  for (int32_t mode : {kModeCall, kModeEventReturn}) {
    SCOPED_TRACE(mode);
    const int mapper = Mapper(mode, kTwice, tolq::ax::kInvokeMethod, "Twice");
    std::vector<HeardRecord> heard;
    HearRecords(mapper, &heard, 4);
    const int source = SourceOf(mapper);
    const int32_t value = 21;
    Feed(source, &value);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(heard[0].inFlight);
    EXPECT_EQ(heard[0].record.memberId, kTwice);
    EXPECT_EQ(heard[0].record.invokeKind, tolq::ax::kInvokeMethod);
    EXPECT_EQ(heard[0].record.mode, mode);
    EXPECT_STREQ(heard[0].record.name, "Twice");
    int32_t carried = 0;
    ASSERT_EQ(heard[0].block.size(), 4u);
    std::memcpy(&carried, heard[0].block.data(), 4);
    EXPECT_EQ(carried, 21);
  }
}

TEST_F(MapperInEngine, PropertyTextsBecomeNamesAndValues) {
  char caption[] = "Caption";
  char x[] = "x";
  char shortText[] = "ab";
  // The settings carry no name here, so the name must come from the input. Length 900 over the
  // text "ab" must give "ab", which means the terminator ends the copy before the stated length
  // does. A missing value text on a write becomes an empty text, while a read carries no data at
  // all.
  struct Case {
    const char* what;
    int32_t mode;
    StringValue first, second;
    const char* name;
    const char* value;  // the data as a text; null: no data
  } cases[] = {
      {"read by name", kModeReadProperty, {7, caption}, {}, "Caption", nullptr},
      {"read with an empty text", kModeReadProperty, {0, nullptr}, {}, "", nullptr},
      {"read with a length past the text", kModeReadProperty, {900, shortText}, {}, "ab", nullptr},
      {"write by name", kModeWriteProperty, {7, caption}, {1, x}, "Caption", "x"},
      {"write without texts", kModeWriteProperty, {0, nullptr}, {0, nullptr}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int mapper = Mapper(c.mode, 0, 0, "");
    std::vector<HeardRecord> heard;
    Listen(mapper, [&heard](RecordingElement&, SCPU*, void* data, int) {
      HeardRecord h;
      h.inFlight = InFlight::Contains(data);
      h.record = *static_cast<const CallRecord*>(data);
      if (h.record.data)
        h.text = static_cast<const char*>(h.record.data);
      heard.push_back(h);
    });
    const int source = SourceOf(mapper);
    StringValue pair[2] = {c.first, c.second};
    // A write takes two string values side by side, 16 bytes, the name first and the new value
    // second. A read takes the name alone, 8 bytes. These sizes count on a StringValue of 8 bytes,
    // a 4-byte length and a 4-byte pointer.
    Feed(source, pair, c.mode == kModeWriteProperty ? 16 : 8);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(heard[0].inFlight);
    EXPECT_EQ(heard[0].record.mode, c.mode);
    EXPECT_STREQ(heard[0].record.name, c.name);
    if (c.value)
      EXPECT_EQ(heard[0].text, c.value);
    else
      EXPECT_EQ(heard[0].record.data, nullptr);
  }
}

TEST_F(MapperInEngine, LetsThroughOnlyTheRecordsMeantForItsPin) {
  int32_t payload = 5;
  // The mapper is set to kFoo in each case. At the result and event modes the member id decides,
  // so an event record with id kFoo passes a result mapper. At the property value mode the
  // record's mode decides instead: a record with kNoMemberId passes, while a result of kFoo is
  // held back.
  struct Case {
    const char* what;
    int32_t mapperMode;
    int32_t recordId, recordMode;
    bool inFlight;
    bool passes;
  } cases[] = {
      {"a result of its member", kModeResult, kFoo, kModeResult, true, true},
      {"an event of the same member id (only the id counts)", kModeResult, kFoo, kModeEvent, true, true},
      {"a result of another member", kModeResult, kTwice, kModeResult, true, false},
      {"an event of its member", kModeEvent, kFoo, kModeEvent, true, true},
      {"an event of another member", kModeEvent, kChanged, kModeEvent, true, false},
      {"a foreign value, not a record in flight", kModeResult, kFoo, kModeResult, false, false},
      {"a property value", kModePropertyValue, kNoMemberId, kModePropertyValue, true, true},
      {"a result where a property value is awaited", kModePropertyValue, kFoo, kModeResult, true, false},
      {"a property value not in flight", kModePropertyValue, kNoMemberId, kModePropertyValue, false, false},
      {"any record at a mode outside 0-6", 7, kFoo, kModeResult, true, false},
      {"any record at a negative mode", -1, kFoo, kModeResult, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int mapper = Mapper(c.mapperMode);
    std::vector<void*> heard;
    HearData(mapper, &heard);
    const int source = SourceOf(mapper);
    CallRecord record{};
    record.memberId = c.recordId;
    record.mode = c.recordMode;
    record.data = &payload;
    if (c.inFlight) {
      // The mark covers just this one Feed. The other branch sends the very same record without
      // it, so the in-flight mark is the only difference between passing and being ignored.
      InFlight sending(&record);
      Feed(source, &record);
    } else {
      Feed(source, &record);
    }
    if (c.passes) {
      ASSERT_EQ(heard.size(), 1u);
      EXPECT_EQ(heard[0], &payload);
    } else {
      EXPECT_TRUE(heard.empty());
    }
  }
}

TEST_F(MapperInEngine, AnUnconfiguredMapperCallsMemberZero) {
  const int mapper = Place("IDMapper.gec");
  std::vector<HeardRecord> heard;
  HearRecords(mapper, &heard);
  // The placed element file has received no settings message, so this shows the defaults at work:
  // a call to member 0 with an empty name. The damaged state test expects the same defaults after
  // a refused record.
  Feed(SourceOf(mapper), ImpulsData());
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].record.mode, kModeCall);
  EXPECT_EQ(heard[0].record.memberId, 0);
  EXPECT_STREQ(heard[0].record.name, "");
}

TEST_F(MapperInEngine, NamesAreKeptUpTo255CharactersThroughSettingsAndState) {
  for (std::size_t length : {std::size_t{255}, std::size_t{300}}) {
    SCOPED_TRACE(length);
    // The 300-character name needs 301 bytes with its terminator and runs on past the settings'
    // name field into the spare bytes. The mapper therefore finds no terminator inside the field
    // and has to cut the name at 255 itself, while the 255-character name just fits.
    struct LongSettings {
      MapperSettings settings;
      char more[64];
    } longSettings{};
    const std::string name(length, 'n');
    longSettings.settings.mode = kModeCall;
    std::memcpy(longSettings.settings.name, name.c_str(), length + 1);
    const int mapper = Place("IDMapper.gec");
    Standard(mapper, {STDMSG_ELEMENTDATA, nullptr, 0, &longSettings});
    ASSERT_NE(ObjectOf<CIDMapper>(mapper), nullptr);
    EXPECT_EQ(std::string(ObjectOf<CIDMapper>(mapper)->State().name), std::string(255, 'n'));

    // The state goes from the element in the engine into a separate mapper object, so the check
    // covers what was written and read back and not values left in memory. LoadState answers 0 on
    // success.
    const std::vector<BYTE> saved = tolq::testlib::SavedElementState(*InnerElement(mapper));
    CIDMapper loaded;
    ASSERT_EQ(loaded.LoadState(saved.data(), static_cast<int>(saved.size())), 0);
    EXPECT_EQ(std::string(loaded.State().name), std::string(255, 'n'));
    EXPECT_EQ(loaded.State().mode, kModeCall);
  }
}

TEST_F(MapperInEngine, DamagedStateKeepsTheDefaults) {
  const int mapper = Mapper(kModeEvent, kChanged, tolq::ax::kInvokeMethod, "Changed");
  const std::vector<BYTE> saved = tolq::testlib::SavedElementState(*InnerElement(mapper));
  // The mapper's record follows the head word: {length, 284 bytes}.
  constexpr std::size_t kLengthAt = 4, kRecordAt = 8;
  int32_t length = 0;
  std::memcpy(&length, saved.data() + kLengthAt, 4);
  ASSERT_EQ(length, static_cast<int32_t>(sizeof(MapperState)));

  // Each case damages a fresh copy of the saved bytes. For the version case, byte 9 of a text such
  // as "Version 01.0000" is the digit 1, which becomes 2. A wrong version or length discards the
  // whole record, but an unterminated name costs only the end of the name.
  struct Case {
    const char* what;
    std::function<void(std::vector<BYTE>&)> damage;
    bool kept;
  } cases[] = {
      {"whole", [](std::vector<BYTE>&) {}, true},
      {"another version", [](std::vector<BYTE>& s) { s[kRecordAt + 9] = '2'; }, false},
      {"a record one byte short",
       [](std::vector<BYTE>& s) {
         // Takes one byte off both the length word and the record, so the two still agree: the
         // length drops from 284 to 283 and the byte at 8 + 283 = 291 is erased. What must be
         // noticed is that the record is smaller than MapperState.
         const int32_t shorter = sizeof(MapperState) - 1;
         std::memcpy(s.data() + kLengthAt, &shorter, 4);
         s.erase(s.begin() + kRecordAt + shorter);
       },
       false},
      {"a name without terminator",
       [](std::vector<BYTE>& s) {
         std::memset(s.data() + kRecordAt + offsetof(MapperState, name), 'z', kMemberNameSize);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BYTE> state = saved;
    c.damage(state);
    GuardedBuffer guarded(state);
    CIDMapper loaded;
    // The result is left unchecked because the cases differ in whether the record is taken over.
    // What counts is the state afterwards: either the saved values, with a name of at most 255
    // characters, or the complete defaults and no mixture of both.
    loaded.LoadState(guarded.data(), static_cast<int>(state.size()));
    if (c.kept) {
      EXPECT_EQ(loaded.State().mode, kModeEvent);
      EXPECT_EQ(loaded.State().memberId, kChanged);
      EXPECT_LE(std::strlen(loaded.State().name), 255u);
    } else {
      EXPECT_EQ(loaded.State().mode, kModeCall);
      EXPECT_EQ(loaded.State().memberId, 0);
      EXPECT_STREQ(loaded.State().name, "");
    }
  }
}

// ---------------------------------------------------------------------------------------
// The handler

// The container component as the handler registers with it.
class RecordingHost final : public ControlHandlerHost {
 public:
  void SetControlHandler(CControlHandler* h) override { handler = h; }
  CControlHandler* handler = nullptr;
};

// Surrounds one placed handler with a described control, a scripted container and a recording
// host. SetUp places the handler but does not bind it, so a test must call Bind or BindWithHost
// before it expects any calls; one test relies on the unbound state.
class HandlerInEngine : public AxcEngineFixture {
 protected:
  // The base comes first because Place needs its running instance. The description is prepared and
  // its outputs are marked before any binding. Only kFoo as a method and kValue as a get are
  // marked, which is why the other members send no result. The recorder copies 4 bytes, so the
  // data of every record that leaves must be at least that long.
  void SetUp() override {
    AxcEngineFixture::SetUp();
    ASSERT_EQ(description.DescribeControl("TolqTestCtl", tolq::testing::kTestCtlProgId, tolq::testing::kTestCtlClsid),
              1);
    // As the interface sheet and the rebuild leave them: types prepared, outputs marked.
    for (int i = 0; i < description.GetMethodCount(); ++i)
      tolq::ax::PrepareMemberTypes(*description.GetMethod(i));
    for (int i = 0; i < description.GetEventCount(); ++i)
      tolq::ax::PrepareMemberTypes(*description.GetEvent(i));
    SetHasOutput(kFoo, tolq::ax::kInvokeMethod, true);
    SetHasOutput(kValue, tolq::ax::kInvokeGet, true);
    handler = Place("ControlHandler.gec");
    source = SourceOf(handler);
    HearRecords(handler, &heard, 4);
  }
  void TearDown() override {
    // The scripted result may own a string or an object, which a plain VARIANT does not release
    // when the fixture is destroyed.
    VariantClear(&container.result);
    AxcEngineFixture::TearDown();
  }
  // Id and kind together pick the entry, since one id can have both a get and a put accessor. Only
  // the output bit changes and the other flags stay as the preparation left them.
  void SetHasOutput(int32_t id, int32_t kind, bool has) {
    OcxMemberEntry* member = description.FindMethod(id, kind);
    ASSERT_NE(member, nullptr);
    member->flags = has ? member->flags | tolq::ax::kMemberHasOutput : member->flags & ~tolq::ax::kMemberHasOutput;
  }
  CControlHandler* Object() { return ObjectOf<CControlHandler>(handler); }
  // The binding record lives on the stack and is in flight only for this message, so the handler
  // must take what it needs out of it during the call. The instance travels as an id, not as a
  // pointer.
  void Bind() {
    HandlerBinding binding{&container, &description, &host, instance->GetId()};
    InFlight sending(&binding);
    Gui(handler, {GUIMSG_ACTIVEXBIND, nullptr, 0, &binding});
  }
  // Sends a record the way a mapper would. The record and its in-flight mark end with this
  // function, so the handler must finish with both before Feed returns. The data pointer is passed
  // on as it is and stays the caller's.
  void SendRecord(int32_t id, int32_t kind, int32_t mode, const char* name, void* data) {
    CallRecord record{};
    record.memberId = id;
    record.invokeKind = kind;
    record.mode = mode;
    std::strncpy(record.name, name, sizeof record.name - 1);
    record.data = data;
    InFlight sending(&record);
    Feed(source, &record);
  }
  // A block that is too short reads as 0. A test that expects 0 should therefore check the size of
  // the block as well.
  static int32_t IntAt(const HeardRecord& h, std::size_t offset = 0) {
    int32_t value = 0;
    if (h.block.size() >= offset + 4)
      std::memcpy(&value, h.block.data() + offset, 4);
    return value;
  }
  // A handler bound and given a view-1 host window that delivers what it sends there.
  void BindWithHost(DeferringHost& window) {
    // The order matters: the element first learns its path from a standard message, then gets the
    // host window, and is bound last. The window handle is passed by address and that variable is
    // local, so it has to be read during the message.
    HWND host = window.hwnd();
    Standard(handler, {STDMSG_NONE, nullptr, 0, nullptr});  // the element learns its path
    Gui(handler, {GUIMSG_HOSTWINDOW, nullptr, SHELL_VIEW, &host});
    Bind();
  }

  // Bind hands the handler the addresses of these three objects. They are members and not locals
  // of a test so that they still exist while the handler may use them.
  OcxControlDescription description;
  RecordingContainer container;
  RecordingHost host;
  int handler = 0;
  int source = 0;
  std::vector<HeardRecord> heard;
};

TEST_F(HandlerInEngine, BindingRegistersWithTheComponentAndHoldsTheInstanceUntilClosed) {
  Bind();
  ASSERT_NE(Object(), nullptr);
  EXPECT_EQ(host.handler, Object());
  EXPECT_TRUE(CControlHandler::IsLive(host.handler));
  EXPECT_TRUE(Object()->IsBound());
  EXPECT_EQ(Object()->BoundInstance(), static_cast<EngineInstance*>(instance));
  // Closing must let go of the instance, although the handler object itself is still there to be
  // asked. A handler that kept the instance would hold on to it past the end of the diagram.
  Standard(handler, {STDMSG_CLOSE, nullptr, 0, nullptr});
  EXPECT_EQ(Object()->BoundInstance(), nullptr);

  SCOPED_TRACE("a binding record that is not in flight binds nothing");
  RecordingHost other;
  HandlerBinding foreign{&container, &description, &other, instance->GetId()};
  const int second = Place("ControlHandler.gec");
  Gui(second, {GUIMSG_ACTIVEXBIND, nullptr, 0, &foreign});
  EXPECT_EQ(other.handler, nullptr);
  EXPECT_FALSE(ObjectOf<CControlHandler>(second)->IsBound());
}

TEST_F(HandlerInEngine, CallsMembersByNameAndSendsTheirResults) {
  Bind();
  char x[] = "x";
  // The parameters lie one after the other as the diagram delivers them: the number, then the
  // length and pointer of the text. DISPPARAMS lists arguments from last to first, so a = 3 and b
  // = "x" are expected in the recorded call as "x", "3".
  struct FooArguments {
    int32_t a;
    StringValue b;
  } foo{3, {1, x}};
  int32_t fortyTwo = 42;
  struct Case {
    const char* what;
    int32_t id, kind;
    const char* name;
    void* data;
    VARTYPE resultType;
    LONG resultValue;
    std::string call;                // kind and name of the recorded call; empty: none
    std::vector<VARTYPE> types;      // DISPPARAMS order
    std::vector<std::string> values;
    bool sends;
    int32_t sent;
  } cases[] = {
      {"a method with result", kFoo, tolq::ax::kInvokeMethod, "Foo", &foo, VT_I4, 7, "invoke Foo",
       {VT_BSTR, VT_I4}, {"x", "3"}, true, 7},
      {"a put accessor", kValue, tolq::ax::kInvokePut, "Value", &fortyTwo, VT_EMPTY, 0, "put Value", {VT_I4},
       {"42"}, false, 0},
      {"a get accessor chosen as a method", kValue, tolq::ax::kInvokeGet, "Value", ImpulsData(), VT_I4, 5,
       "get Value", {}, {}, true, 5},
      {"a method without output pin", kFire, tolq::ax::kInvokeMethod, "Fire", ImpulsData(), VT_EMPTY, 0,
       "invoke Fire", {}, {}, false, 0},
      {"a member the description does not know", 99, tolq::ax::kInvokeMethod, "Nichts", &fortyTwo, VT_EMPTY, 0, "",
       {}, {}, false, 0},
      {"the right id with another kind", kFoo, tolq::ax::kInvokePut, "Foo", &foo, VT_EMPTY, 0, "", {}, {}, false, 0},
      {"no value where parameters are awaited", kFoo, tolq::ax::kInvokeMethod, "Foo", nullptr, VT_EMPTY, 0, "", {},
       {}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    container.calls.clear();
    heard.clear();
    // The old result is released before its type is overwritten, since a changed vt would hide a
    // string it owned. Calls and heard records are emptied too, so the counts below belong to this
    // case alone.
    VariantClear(&container.result);
    container.result.vt = c.resultType;
    container.result.lVal = c.resultValue;
    SendRecord(c.id, c.kind, kModeCall, c.name, c.data);
    if (c.call.empty()) {
      EXPECT_TRUE(container.calls.empty());
    } else {
      ASSERT_EQ(container.calls.size(), 1u);
      EXPECT_EQ(container.calls[0].kind + " " + container.calls[0].name, c.call);
      EXPECT_EQ(container.calls[0].types, c.types);
      EXPECT_EQ(container.calls[0].values, c.values);
    }
    if (c.sends) {
      ASSERT_EQ(heard.size(), 1u);
      EXPECT_TRUE(heard[0].inFlight);
      EXPECT_EQ(heard[0].record.mode, kModeResult);
      EXPECT_EQ(heard[0].record.memberId, c.id);
      EXPECT_EQ(IntAt(heard[0]), c.sent);
    } else {
      EXPECT_TRUE(heard.empty());
    }
  }
}

TEST_F(HandlerInEngine, AFailedCallSendsNothing) {
  Bind();
  container.answer = DISP_E_EXCEPTION;
  // Three words stand for the arguments of Foo: the number 3, a text length of 0 and a null text
  // pointer. The arguments are acceptable and the call does reach the container, so it is the
  // container's answer that suppresses the result.
  int32_t foo[3] = {3, 0, 0};
  SendRecord(kFoo, tolq::ax::kInvokeMethod, kModeCall, "Foo", foo);
  EXPECT_EQ(container.calls.size(), 1u);
  EXPECT_TRUE(heard.empty());
}

TEST_F(HandlerInEngine, ReadsPropertiesByNameAndShowsAWrongNameOncePerRead) {
  Bind();
  std::vector<std::string> texts;
  heard.clear();
  // This is a second recorder on the same output, because the one from SetUp copies just the first
  // 4 bytes. A property value arrives as a StringValue, so the integer 7 is heard as the text "7",
  // read by its length during the delivery.
  Listen(handler, [&texts](RecordingElement&, SCPU*, void* data, int) {
    const auto* record = static_cast<const CallRecord*>(data);
    if (record->mode == kModePropertyValue && record->data) {
      const auto* value = static_cast<const StringValue*>(record->data);
      texts.emplace_back(value->text, value->length);
    }
  });
  container.result.vt = VT_I4;
  container.result.lVal = 7;
  SendRecord(0, 0, kModeReadProperty, "Level", nullptr);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "7");
  EXPECT_EQ(container.calls[0].kind + " " + container.calls[0].name, "get Level");

  // The capture must exist before the failing reads, since it is what collects their message
  // boxes. Two reads with the same wrong name give two boxes, so the handler does not remember a
  // name it has already reported, and neither read sends a value.
  tolq::testing::MessageBoxCapture boxes;
  container.answer = DISP_E_UNKNOWNNAME;
  SendRecord(0, 0, kModeReadProperty, "Nichts", nullptr);
  SendRecord(0, 0, kModeReadProperty, "Nichts", nullptr);
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Falscher Eigenschaftsname!");
  EXPECT_EQ(boxes.Boxes()[0].caption, "Tolq ActiveX-Container");
  EXPECT_EQ(texts.size(), 1u);
}

TEST_F(HandlerInEngine, WritesPropertiesByNameFromText) {
  Bind();
  struct Case {
    const char* what;
    const char* name;
    char* text;
    std::vector<VARTYPE> types;  // of the put; empty: no call
    std::vector<std::string> values;
  } cases[] = {
      {"a number property", "Level", const_cast<char*>("9"), {VT_I4}, {"9"}},
      {"a text property", "Title", const_cast<char*>("Hallo"), {VT_BSTR}, {"Hallo"}},
      {"a text that is no number", "Level", const_cast<char*>("abc"), {}, {}},
      {"a property the description does not know", "Nichts", const_cast<char*>("1"), {}, {}},
      {"no text for a text property", "Title", nullptr, {VT_BSTR}, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    container.calls.clear();
    SendRecord(0, 0, kModeWriteProperty, c.name, c.text);
    if (c.types.empty()) {
      EXPECT_TRUE(container.calls.empty());
      continue;
    }
    ASSERT_EQ(container.calls.size(), 1u);
    EXPECT_EQ(container.calls[0].kind + " " + container.calls[0].name, std::string("put ") + c.name);
    EXPECT_EQ(container.calls[0].types, c.types);
    EXPECT_EQ(container.calls[0].values, c.values);
  }
}

TEST_F(HandlerInEngine, AnUnboundHandlerIgnoresRecordsAndEvents) {
  int32_t foo[3] = {3, 0, 0};
  SendRecord(kFoo, tolq::ax::kInvokeMethod, kModeCall, "Foo", foo);
  SendRecord(0, 0, kModeReadProperty, "Level", nullptr);
  ASSERT_NE(Object(), nullptr);
  Object()->HandleEvent(kPing, nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(container.calls.empty());
  EXPECT_TRUE(heard.empty());
}

TEST_F(HandlerInEngine, EventsLeaveWithTheirParametersThroughTheWindowRoute) {
  // HandleEvent is called directly, as the control's event sink would do it. The records are
  // checked right after each call, so the way through the window has to be finished before
  // HandleEvent returns.
  DeferringHost window(instance);
  BindWithHost(window);
  ASSERT_NE(Object(), nullptr);

  Object()->HandleEvent(kPing, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].record.mode, kModeEvent);
  EXPECT_EQ(heard[0].record.memberId, kPing);
  EXPECT_EQ(IntAt(heard[0]), 1) << "an event without parameters carries an Impuls";

  VARIANT current;
  VariantInit(&current);
  current.vt = VT_I4;
  current.lVal = 12;
  // One positional argument and no named ones. The value 12 arrives at the recorder as a plain
  // 4-byte integer.
  DISPPARAMS params{&current, nullptr, 1, 0};
  Object()->HandleEvent(kChanged, &params, nullptr, nullptr, nullptr);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1].record.memberId, kChanged);
  EXPECT_EQ(IntAt(heard[1]), 12);

  SCOPED_TRACE("an event the description does not know sends nothing");
  Object()->HandleEvent(99, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(heard.size(), 2u);
}

// Query(question, [in, out] answer): the diagram answers through the event's return records
// while the event is being delivered.
class QueryEvent : public HandlerInEngine {
 protected:
  // The window is built here and not with the fixture because it needs the instance that the base
  // SetUp creates. Wiring the answerer's output back to the handler's input closes a loop, and the
  // answerer's filter on kQuery events keeps other records from going round in it.
  void SetUp() override {
    HandlerInEngine::SetUp();
    window.emplace(instance);
    BindWithHost(*window);
    // What answers the event: a recorder on the handler's output that sends the return record
    // of `respond` back into its input.
    const int answerer = tolq::testlib::AddRecorder(
        *instance, [this](RecordingElement& self, SCPU* ctx, int input, void* data, int) {
          if (input != tolq::testlib::kValueInput || !InFlight::Contains(data))
            return;
          const auto* record = static_cast<const CallRecord*>(data);
          if (record->mode == kModeEvent && record->memberId == kQuery && respond)
            respond(self, ctx);
        });
    tolq::testlib::WireToRecorder(*instance, handler, kOwnPin, answerer);
    instance->AddWire(instance->top(), answerer, tolq::testlib::kValueOutput, handler, InputPin(), nullptr);
    VariantInit(&question);
    question.vt = VT_BSTR;
    question.bstrVal = SysAllocString(L"q?");
    // Arguments are stored last to first, so the by-reference answer is element 0 and the question
    // element 1. The assignment to args[1] copies the VARIANT flatly and both then share one
    // string. For that reason only question is cleared in TearDown; clearing both would free the
    // string twice.
    args[0].vt = VT_BYREF | VT_BOOL;
    args[0].pboolVal = &answer;
    args[1] = question;
  }
  void TearDown() override {
    VariantClear(&question);
    HandlerInEngine::TearDown();
  }
  // Wires are attached by an index into the element file's pin table and not by the pin's own
  // number, so pin 1 has to be looked up first.
  int InputPin() {
    const auto& inner = *instance->top().Find(handler)->inner;
    return tolq::engine::OwnPinIndex(inner.boundaryRecords.descriptor()->tableB, kOwnPin);
  }
  // Sends the return record with the given member id: the value of the answer, the event's
  // one output parameter, as its return pin carries it.
  void Return(RecordingElement& self, SCPU* ctx, int32_t memberId) {
    // The answer travels as an array value of one element, here the 32-bit number 1. The handler
    // has to turn it into the control's 16-bit boolean, where true is VARIANT_TRUE, that is -1.
    // All of this sits on the stack and must be used up before Send returns.
    int32_t yes = 1;
    int32_t size = 1;
    tolq::ArrayValue block{1, &size, &yes};
    CallRecord record{};
    record.memberId = memberId;
    record.invokeKind = tolq::ax::kInvokeMethod;
    record.mode = kModeEventReturn;
    record.data = &block;
    InFlight sending(&record);
    self.Send(ctx, tolq::testlib::kValueOutput, &record, 4);
  }
  void Fire() {
    DISPPARAMS params{args, nullptr, 2, 0};
    Object()->HandleEvent(kQuery, &params, nullptr, nullptr, nullptr);
  }

  std::optional<DeferringHost> window;
  VARIANT question{};
  VARIANT args[2] = {};
  VARIANT_BOOL answer = VARIANT_FALSE;
  std::function<void(RecordingElement&, SCPU*)> respond;
};

TEST_F(QueryEvent, AValueWrittenBackReachesTheControlBeforeTheEventReturns) {
  // The answer is sent from inside the delivery of the event, while Fire is still waiting in
  // HandleEvent. The control reads its variable as soon as the call returns, so a write that came
  // later would be lost.
  respond = [this](RecordingElement& self, SCPU* ctx) { Return(self, ctx, kQuery); };
  Fire();
  EXPECT_EQ(answer, VARIANT_TRUE);
}

TEST_F(QueryEvent, ReturnsForAnotherEventOrOutsideAnEventChangeNothing) {
  respond = [this](RecordingElement& self, SCPU* ctx) { Return(self, ctx, kChanged); };
  Fire();
  EXPECT_EQ(answer, VARIANT_FALSE);

  // The second half sends the right member id, but after Fire has returned. The variable still
  // exists here, so a handler that had kept the finished event's arguments would show itself by
  // changing it.
  respond = nullptr;
  int32_t yes = 1, size = 1;
  tolq::ArrayValue block{1, &size, &yes};
  SendRecord(kQuery, tolq::ax::kInvokeMethod, kModeEventReturn, "Query", &block);
  EXPECT_EQ(answer, VARIANT_FALSE);
}

TEST_F(QueryEvent, AnEventFiredWhileTheDiagramReactsKeepsTheOuterWriteBack) {
  // The inner event runs from start to end while the outer one is still open. Its end must bring
  // back the outer event's arguments, otherwise the return for kQuery would find nothing to write
  // to. The inner kPing also reaches the answerer, whose filter stops it from responding again.
  respond = [this](RecordingElement& self, SCPU* ctx) {
    Object()->HandleEvent(kPing, nullptr, nullptr, nullptr, nullptr);
    Return(self, ctx, kQuery);
  };
  Fire();
  EXPECT_EQ(answer, VARIANT_TRUE);
}

TEST_F(HandlerInEngine, StateIsTheVersionRecordAndDamageIsHarmless) {
  const std::vector<BYTE> saved = tolq::testlib::SavedElementState(*InnerElement(handler));
  // The least size is the head word of 4 bytes, the length word of 4 and the record of 16, which
  // is the 15 characters of the version text and its terminator.
  ASSERT_GE(saved.size(), 24u);
  int32_t length = 0;
  std::memcpy(&length, saved.data() + 4, 4);
  EXPECT_EQ(length, 16);
  EXPECT_STREQ(reinterpret_cast<const char*>(saved.data() + 8), "Version 01.0000");
  // The cuts end inside the length word (6), 4 bytes into the record (12) and at the full size.
  // The handler stays unbound even after the whole state, because a binding comes from its message
  // and is not part of what is saved.
  for (std::size_t cut : {std::size_t{6}, std::size_t{12}, saved.size()}) {
    SCOPED_TRACE(cut);
    const std::vector<BYTE> part(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(cut));
    GuardedBuffer guarded(part);
    CControlHandler loaded;
    loaded.LoadState(guarded.data(), static_cast<int>(part.size()));
    EXPECT_FALSE(loaded.IsBound());
  }
}

}  // namespace
