/*
 * Checks the byte layout of saved element state and how readers cope with older, short or damaged
 * buffers. A buffer starts with an int of -1, followed by records made of an int length and that
 * many bytes. A component's own records come first; then -1 and a section number (-3, -2 or -1)
 * open each framework section. The Put helpers build such buffers by hand, Save takes one from an
 * element, and Read hands one to a lambda while it is open for reading.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "ElemObject.h"
#include "ElemObjectUI.h"
#include "ElemObjectUIWindow.h"
#include "ViewTransform.h"
#include "testing/framework/GuardedBuffer.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes Save(CElemObjectUnknown& element) {
  void* buffer = nullptr;
  int length = -1;
  EXPECT_EQ(element.SaveState(&buffer, &length), 0);
  Bytes bytes(static_cast<BYTE*>(buffer), static_cast<BYTE*>(buffer) + length);
  CoTaskMemFree(buffer);
  return bytes;
}

void Put(Bytes& b, const void* data, size_t n) {
  b.insert(b.end(), static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + n);
}
void PutInt(Bytes& b, int32_t v) { Put(b, &v, 4); }
void PutDouble(Bytes& b, double v) { Put(b, &v, 8); }
// Zero-fills the rest of the 16 bytes. A version such as "Version 01.0000" has 15 characters,
// which leaves one terminator; more than 16 would overrun text.
void PutVersion(Bytes& b, const char* version) {
  char text[16] = {};
  std::memcpy(text, version, std::strlen(version));
  Put(b, text, 16);
}
// The length counts the record's bytes and not its own four: an 18-byte record takes 22.
void PutRecord(Bytes& b, const Bytes& record) {
  PutInt(b, int32_t(record.size()));
  Put(b, record.data(), record.size());
}
// Copies instead of casting, since a record of odd length leaves the following ints unaligned. The
// caller makes sure that four bytes exist at offset.
int32_t IntAt(const Bytes& b, size_t offset) {
  int32_t v;
  std::memcpy(&v, b.data() + offset, 4);
  return v;
}

// Elements whose state the tests set directly.
class Plain : public CElemObject {
 public:
  // Raises the level through STDMSG_LEVELUP messages, one step for each, so SetLevel(3) on a new
  // element gives level 3.
  void SetLevel(int levelUps) {
    SCPU context{};
    BSTMESSAGE up{STDMSG_LEVELUP, nullptr, 0, nullptr};
    for (int i = 0; i < levelUps; ++i)
      MessageToElObj(&context, 2, 1, &up);
  }
};

class WithViews : public CElemObjectUI {
 public:
  ViewPlacement& Placement(int view) { return View(view).placement; }
  void SetLevel(int levelUps) {
    SCPU context{};
    BSTMESSAGE up{STDMSG_LEVELUP, nullptr, 0, nullptr};
    for (int i = 0; i < levelUps; ++i)
      MessageToElObj(&context, 2, 1, &up);
  }
};

// A component with a record of its own before the framework's sections.
class WithRecord : public CElemObject {
 public:
  struct State {
    char version[16];
    int value;
  };
  State state{};
  WithRecord() { std::memcpy(state.version, "Version 02.0001", 16); }
  // The component's record has to be written before the base class adds its sections, and
  // UnpackData reads in the same order.
  HRESULT PackData() override {
    WriteData(&state, sizeof state);
    return CElemObject::PackData();
  }
  // Takes the record when its length and version match and otherwise keeps the state. GetDataPtr
  // gives null at a marker, so a buffer without this record passes too. The base class is called
  // in either case, as its sections follow.
  HRESULT UnpackData() override {
    const void* data = nullptr;
    int length = 0;
    GetDataPtr(&data, &length);
    if (data && length == int(sizeof state) && std::strncmp(static_cast<const char*>(data), state.version, 16) == 0)
      std::memcpy(&state, data, sizeof state);
    return CElemObject::UnpackData();
  }
};

// Runs `body` with the element's state buffer opened for reading over `bytes`.
class Reader : public CElemObject {
 public:
  // The reading functions need an open buffer, which LoadState provides around UnpackData, so the
  // test code runs from there. The base class is not called, which leaves the reading position to
  // body.
  std::function<void(Reader&)> body;
  HRESULT UnpackData() override {
    body(*this);
    return 0;
  }
  using CElemObjectBase::GetDataPtr;
  using CElemObjectBase::SeekSection;
};

void Read(const Bytes& bytes, std::function<void(Reader&)> body) {
  Reader reader;
  reader.body = std::move(body);
  reader.LoadState(bytes.data(), int(bytes.size()));
}

// ---------------------------------------------------------------------------------------
// Exact bytes
// ---------------------------------------------------------------------------------------
TEST(StateBufferBytes, PlainElementSaves34Bytes) {
  Plain element;
  element.SetLevel(3);
  Bytes expected;
  // Head, end of the component's records (there are none), section -1, then the length 18 = 16
  // version bytes + 2 level bytes. Together 4 * 4 + 18 = 34.
  PutInt(expected, -1);
  PutInt(expected, -1);
  PutInt(expected, -1);
  PutInt(expected, 18);
  PutVersion(expected, "Version 01.0000");
  const int16_t level = 3;
  Put(expected, &level, 2);
  EXPECT_EQ(Save(element), expected);
}

TEST(StateBufferBytes, ViewElementWithIdentityTransformsSaves266Bytes) {
  WithViews element;
  Bytes saved = Save(element);
  // 220 = 16 version bytes + 3 views * 68, where a view has 13 ints, its type and 3 more ints. The
  // element section starts at 12 + 4 + 220 = 236. This is an ASSERT because the reads below need
  // these bytes.
  ASSERT_EQ(saved.size(), 266u);
  EXPECT_EQ(IntAt(saved, 4), -1);
  EXPECT_EQ(IntAt(saved, 8), -2);
  EXPECT_EQ(IntAt(saved, 12), 220);
  EXPECT_EQ(std::memcmp(saved.data() + 16, "Version 01.0003\0", 16), 0);
  EXPECT_EQ(IntAt(saved, 12 + 4 + 220), -1);
  EXPECT_EQ(IntAt(saved, 12 + 4 + 220 + 4), -1);
  EXPECT_EQ(IntAt(saved, 12 + 4 + 220 + 8), 18);
}

TEST(StateBufferBytes, WindowElementSaves298Bytes) {
  class Window : public CElemObjectUIWindow {};
  Window element;
  Bytes saved = Save(element);
  ASSERT_EQ(saved.size(), 298u);
  EXPECT_EQ(IntAt(saved, 4), -1);
  EXPECT_EQ(IntAt(saved, 8), -3);
  // 16 version bytes + 4 for the z-order position; the view section then begins at 16 + 20 = 36.
  EXPECT_EQ(IntAt(saved, 12), 20);
  EXPECT_EQ(std::memcmp(saved.data() + 16, "Version 01.0003\0", 16), 0);
  EXPECT_EQ(IntAt(saved, 32), 0);  // z-order position
  EXPECT_EQ(IntAt(saved, 36), -1);
  EXPECT_EQ(IntAt(saved, 40), -2);
  EXPECT_EQ(IntAt(saved, 44), 220);
}

TEST(StateBufferBytes, ViewRecordGrowsWithTheTransformTypes) {
  struct Case {
    int type;
    int extra;
  };
  // The size follows from the type alone, as the matrix stays the identity. Two doubles add 16
  // bytes and four add 32.
  const Case cases[] = {{TRANSFORM_TRANSLATE, 16}, {TRANSFORM_ROTATE90, 16}, {TRANSFORM_ROTATE180, 16},
                        {TRANSFORM_ROTATE270, 16}, {TRANSFORM_SCALE_TRANSLATE, 32}, {TRANSFORM_AFFINE, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    WithViews element;
    element.Placement(1).object->type = c.type;
    EXPECT_EQ(IntAt(Save(element), 12), 220 + c.extra);
  }
}

TEST(StateBufferBytes, RoundTripKeepsLevelPlacementsAndTransforms) {
  WithViews saved;
  saved.SetLevel(1);
  // Values differ by view, and the last elements of words7 and words3 are set, so mixed-up views
  // or a copy that stops early would show.
  for (int view = 0; view < 3; ++view) {
    ViewPlacement& p = saved.Placement(view);
    p.centreX = 10 + view;
    p.centreY = 20 + view;
    p.rect = {1, 2, 3 + view, 4};
    p.words7[6] = 70 + view;
    p.words3[2] = 30 + view;
  }
  tolq::SetTranslateTransform(saved.Placement(0).object, 5.5, -6.5);
  tolq::SetRotate90Transform(saved.Placement(1).object, 0, 0);
  saved.Placement(1).object->m[0][3] = 7;
  saved.Placement(1).object->m[1][3] = 8;
  ViewTransform& scaled = *saved.Placement(2).object;
  tolq::SetIdentityTransform(&scaled);
  scaled.type = TRANSFORM_SCALE_TRANSLATE;
  scaled.m[0][0] = 2;
  scaled.m[1][1] = 3;
  scaled.m[0][3] = 4;
  scaled.m[1][3] = 5;
  Bytes bytes = Save(saved);

  WithViews loaded;
  EXPECT_EQ(loaded.LoadState(bytes.data(), int(bytes.size())), 0);
  EXPECT_EQ(loaded.GetLevel(), 1);
  for (int view = 0; view < 3; ++view) {
    SCOPED_TRACE(view);
    const ViewPlacement& a = saved.Placement(view);
    const ViewPlacement& b = loaded.Placement(view);
    EXPECT_EQ(b.centreX, a.centreX);
    EXPECT_EQ(b.centreY, a.centreY);
    EXPECT_TRUE(EqualRect(&b.rect, &a.rect));
    EXPECT_EQ(std::memcmp(b.words7, a.words7, sizeof a.words7), 0);
    EXPECT_EQ(std::memcmp(b.words3, a.words3, sizeof a.words3), 0);
    EXPECT_EQ(b.object->type, a.object->type);
    EXPECT_EQ(b.object->m[0][3], a.object->m[0][3]);
    EXPECT_EQ(b.object->m[1][3], a.object->m[1][3]);
    EXPECT_EQ(b.object->m[0][0], a.object->m[0][0]);
    EXPECT_EQ(b.object->m[1][1], a.object->m[1][1]);
    // For the quarter turn this element is -1, but the record holds just two doubles, taken up by
    // the translation, so loading has to rebuild it from the type.
    EXPECT_EQ(b.object->m[0][1], a.object->m[0][1]);
  }
}

TEST(StateBufferBytes, ComponentRecordsComeFirst) {
  WithRecord saved;
  saved.state.value = 1234;
  Bytes bytes = Save(saved);
  ASSERT_EQ(bytes.size(), 4u + 4 + 20 + 8 + 4 + 18);
  EXPECT_EQ(IntAt(bytes, 4), 20);
  WithRecord loaded;
  EXPECT_EQ(loaded.LoadState(bytes.data(), int(bytes.size())), 0);
  EXPECT_EQ(loaded.state.value, 1234);
}

// ---------------------------------------------------------------------------------------
// Readers
// ---------------------------------------------------------------------------------------
TEST(StateBufferReading, RecordsAndMarkers) {
  // Offsets: head 0, length 4, data 8 to 10, marker -1 at 11, section -2 at 15, length 19, data
  // 23.
  Bytes bytes;
  PutInt(bytes, -1);
  PutRecord(bytes, Bytes{1, 2, 3});
  PutInt(bytes, -1);
  PutInt(bytes, -2);
  PutRecord(bytes, Bytes{4});
  Read(bytes, [&](Reader& r) {
    const void* data = nullptr;
    int length = -1;
    // false reads without moving on, so the next call gives the same record.
    r.GetDataPtr(&data, &length, false);
    EXPECT_EQ(data, bytes.data() + 8);
    EXPECT_EQ(length, 3);
    r.GetDataPtr(&data, &length);  // not advanced before: the same record
    EXPECT_EQ(data, bytes.data() + 8);
    r.GetDataPtr(&data, &length);  // at the marker
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 0);
    r.GetDataPtr(&data, &length);  // still there
    EXPECT_EQ(data, nullptr);
    // A failed search leaves the position alone, so the search for -2 still starts at the marker.
    // A bad mode does not move it either: the last read below still gives the record at 23.
    EXPECT_EQ(r.SeekSection(-3, tolq::SEEK_FROM_CURRENT), tolq::SEEK_NOT_FOUND);
    EXPECT_EQ(r.SeekSection(-2, tolq::SEEK_FROM_CURRENT), tolq::SEEK_FOUND);
    r.GetDataPtr(&data, &length);
    EXPECT_EQ(data, bytes.data() + 23);
    EXPECT_EQ(r.SeekSection(-2, tolq::SEEK_FROM_CURRENT), tolq::SEEK_NOT_FOUND);
    EXPECT_EQ(r.SeekSection(-2, tolq::SEEK_FROM_START), tolq::SEEK_FOUND);
    EXPECT_EQ(r.SeekSection(-2, 2), tolq::SEEK_BAD_MODE);
    r.GetDataPtr(&data, &length);
    EXPECT_EQ(data, bytes.data() + 23);
  });
}

// The form generated component classes call: bytes and an unsigned length, the same
// positions and the same answer at a marker.
TEST(StateBufferReading, TheByteFormReadsTheSameRecords) {
  Bytes bytes;
  PutInt(bytes, -1);
  PutRecord(bytes, Bytes{1, 2, 3});
  PutInt(bytes, -1);
  PutInt(bytes, -2);
  Read(bytes, [&](Reader& r) {
    unsigned char* data = nullptr;
    uint32_t length = 99;
    r.GetDataPtr(&data, &length, false);
    EXPECT_EQ(data, bytes.data() + 8);
    EXPECT_EQ(length, 3u);
    r.GetDataPtr(&data, &length);  // not advanced before: the same record
    EXPECT_EQ(data, bytes.data() + 8);
    r.GetDataPtr(&data, &length);  // at the marker
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 0u);
  });
}

TEST(StateBufferReading, SectionlessBufferIsReadFromTheStart) {
  Bytes level;
  PutVersion(level, "Version 01.0000");
  const int16_t two = 2;
  Put(level, &two, 2);
  Bytes bytes;
  PutRecord(bytes, level);
  Read(bytes, [&](Reader& r) {
    // The first int is the length 18 and not -1, so the buffer has no head. That is reported
    // before the mode is judged: mode 2 gives SEEK_NO_HEAD here, not SEEK_BAD_MODE.
    EXPECT_EQ(r.SeekSection(-1, tolq::SEEK_FROM_CURRENT), tolq::SEEK_NO_HEAD);
    EXPECT_EQ(r.SeekSection(-1, 2), tolq::SEEK_NO_HEAD);
    const void* data = nullptr;
    int length = 0;
    r.GetDataPtr(&data, &length, false);
    EXPECT_EQ(data, bytes.data() + 4);
  });
  Plain element;
  EXPECT_EQ(element.LoadState(bytes.data(), int(bytes.size())), 0);
  EXPECT_EQ(element.GetLevel(), 2);
}

// View-object records of every version that the reader knows, one view with type 3.
Bytes ViewRecord(const char* version, bool withScale) {
  // Ints are numbered so that a value tells its place: view 1 has centreX 100, rect.bottom 105
  // (int 5), words7[6] 112 (int 12) and words3[2] 152.
  Bytes r;
  PutVersion(r, version);
  for (int view = 0; view < 3; ++view) {
    for (int word = 0; word < 13; ++word)
      PutInt(r, view * 100 + word);
    PutInt(r, view == 1 ? TRANSFORM_SCALE_TRANSLATE : TRANSFORM_IDENTITY);
    if (view == 1) {
      PutDouble(r, 11.0);
      PutDouble(r, 12.0);
      if (withScale) {
        PutDouble(r, 2.0);
        PutDouble(r, 4.0);
      }
    }
    for (int word = 0; word < 3; ++word)
      PutInt(r, view * 100 + 50 + word);
  }
  return r;
}

TEST(StateBufferReading, OlderViewRecordVersions) {
  struct Case {
    const char* version;
    bool withScale;
    bool read;
    double scaleX;
  };
  const Case cases[] = {{"Version 01.0001", false, true, 1.0},
                        {"Version 01.0002", true, true, 2.0},
                        {"Version 01.0003", true, true, 2.0},
                        {"Version 01.0000", false, false, 1.0},
                        {"Version 09.0000", true, false, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    Bytes bytes;
    PutInt(bytes, -1);
    PutInt(bytes, -1);
    PutInt(bytes, -2);
    PutRecord(bytes, ViewRecord(c.version, c.withScale));
    WithViews element;
    EXPECT_EQ(element.LoadState(bytes.data(), int(bytes.size())), E_FAIL);  // no element record
    const ViewPlacement& p = element.Placement(1);
    if (!c.read) {
      EXPECT_EQ(p.centreX, 0);
      EXPECT_EQ(p.object->type, TRANSFORM_IDENTITY);
      continue;
    }
    EXPECT_EQ(p.centreX, 100);
    EXPECT_EQ(p.rect.bottom, 105);
    EXPECT_EQ(p.words7[6], 112);
    EXPECT_EQ(p.words3[2], 152);
    EXPECT_EQ(p.object->type, TRANSFORM_SCALE_TRANSLATE);
    EXPECT_EQ(p.object->m[0][3], 11.0);
    EXPECT_EQ(p.object->m[0][0], c.scaleX);
    // View 2 lies behind the doubles of view 1, so this value is right if the reader stepped over
    // the proper number of bytes.
    EXPECT_EQ(element.Placement(2).words3[0], 250);
  }
}

TEST(StateBufferReading, WindowReaderLeavesAnOldViewRecordOfASectionlessBuffer) {
  class Window : public CElemObjectUIWindow {
   public:
    const ViewPlacement& Placement(int view) { return View(view).placement; }
  };
  Bytes level;
  PutVersion(level, "Version 01.0000");
  const int16_t three = 3;
  Put(level, &three, 2);
  for (const char* version : {"Version 01.0001", "Version 01.0002"}) {
    SCOPED_TRACE(version);
    // No head, no markers and no window record: the first record belongs to the views. The window
    // reader has to leave it in place, or the view reader would meet the level record instead.
    Bytes bytes;
    PutRecord(bytes, ViewRecord(version, std::strcmp(version, "Version 01.0002") == 0));
    PutRecord(bytes, level);
    Window element;
    EXPECT_EQ(element.LoadState(bytes.data(), int(bytes.size())), 0);
    EXPECT_EQ(element.Placement(1).centreX, 100);
    EXPECT_EQ(element.GetLevel(), 3);
    EXPECT_EQ(element.GetZOrderPosition(), 0);
  }
  // With sections the window record gives the z-order position.
  Window saved;
  Bytes bytes = Save(saved);
  // Offset of the z-order position: 4 head + 8 markers + 4 length + 16 version = 32. The upper two
  // bytes are already 0, so the int becomes 3.
  std::memcpy(bytes.data() + 32, &three, 2);
  Window loaded;
  EXPECT_EQ(loaded.LoadState(bytes.data(), int(bytes.size())), 0);
  EXPECT_EQ(loaded.GetZOrderPosition(), 3);
}

TEST(StateBufferReading, ShortViewRecordKeepsTheViewsItLacks) {
  Bytes record = ViewRecord("Version 01.0003", true);
  // 84 bytes reach the end of view 0, and 20 more give five of the 13 ints of view 1. Its centreX
  // is present as 100, yet the test expects 0: a view cut in its head is not taken in part.
  record.resize(16 + 56 + 12 + 20);  // view 0 whole, view 1 cut inside its head
  Bytes bytes;
  PutInt(bytes, -1);
  PutInt(bytes, -1);
  PutInt(bytes, -2);
  PutRecord(bytes, record);
  WithViews element;
  element.LoadState(bytes.data(), int(bytes.size()));
  EXPECT_EQ(element.Placement(0).centreX, 0);
  // centreX of view 0 is 0 in the record as well; this value is the one that shows the view was
  // read.
  EXPECT_EQ(element.Placement(0).words3[2], 52);
  EXPECT_EQ(element.Placement(1).centreX, 0);
  EXPECT_EQ(element.Placement(1).object->type, TRANSFORM_IDENTITY);
}

TEST(StateBufferReading, ShortElementRecordKeepsTheLevel) {
  Bytes record;
  PutVersion(record, "Version 01.0000");
  record.push_back(5);  // one byte of the two-byte level
  Bytes bytes;
  PutInt(bytes, -1);
  PutInt(bytes, -1);
  PutInt(bytes, -1);
  PutRecord(bytes, record);
  Plain element;
  EXPECT_EQ(element.LoadState(bytes.data(), int(bytes.size())), 0);
  EXPECT_EQ(element.GetLevel(), 0);
}

// The guard sits right behind the copy whatever its size, also beyond one page.
TEST(StateBufferReading, GuardedCopiesEndAtTheGuardPage) {
  // Sizes on either side of a 4096-byte page boundary, and one of several pages. With size 0,
  // data() itself points at the guard page, so there is no readable byte to query.
  for (size_t size : {size_t{0}, size_t{1}, size_t{4096}, size_t{4097}, size_t{36000}}) {
    SCOPED_TRACE(size);
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
      bytes[i] = BYTE(i * 7);
    GuardedBuffer guarded(bytes);
    ASSERT_NE(guarded.data(), nullptr);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), guarded.data()));
    MEMORY_BASIC_INFORMATION behind{}, first{};
    ASSERT_NE(VirtualQuery(guarded.data() + size, &behind, sizeof behind), 0u);
    EXPECT_EQ(behind.Protect, DWORD{PAGE_NOACCESS});
    if (size) {
      ASSERT_NE(VirtualQuery(guarded.data(), &first, sizeof first), 0u);
      EXPECT_EQ(first.Protect, DWORD{PAGE_READWRITE});
    }
  }
}

TEST(StateBufferReading, TruncatedBuffersLeaveDefaultsAndStayInside) {
  WithViews saved;
  saved.SetLevel(4);
  for (int view = 0; view < 3; ++view)
    saved.Placement(view).centreX = 9;
  tolq::SetTranslateTransform(saved.Placement(1).object, 3, 4);
  const Bytes whole = Save(saved);
  // head, view marker, view record {length, 220 + 16 for the translation}
  const size_t viewRecordEnd = 4 + 8 + 4 + 236;
  // viewRecordEnd is 252 and the whole buffer 282 bytes. Lengths from 252 to 281 keep the views
  // but still fail, because the element record is incomplete; below 252 the view record is cut and
  // dropped whole.
  ASSERT_EQ(IntAt(whole, 12), 236);
  for (size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE(length);
    Bytes cut(whole.begin(), whole.begin() + length);
    GuardedBuffer guarded(cut);
    WithViews element;
    EXPECT_EQ(element.LoadState(guarded.data(), int(length)), E_FAIL);
    EXPECT_EQ(element.GetLevel(), 0);
    for (int view = 0; view < 3; ++view)
      EXPECT_EQ(element.Placement(view).centreX, length >= viewRecordEnd ? 9 : 0);
  }
  GuardedBuffer guarded(whole);
  WithViews element;
  EXPECT_EQ(element.LoadState(guarded.data(), int(whole.size())), 0);
  EXPECT_EQ(element.GetLevel(), 4);
}

TEST(StateBufferReading, DamagedLengthsEndTheReading) {
  // Two negative values other than the marker -1, standing where a length is expected, and a
  // length far beyond the 16-byte buffer.
  for (int32_t damaged : {-2, -100, 0x7FFFFFF0}) {
    SCOPED_TRACE(damaged);
    Bytes bytes;
    PutInt(bytes, -1);
    PutInt(bytes, damaged);
    PutInt(bytes, -1);
    PutInt(bytes, -1);
    GuardedBuffer guarded(bytes);
    Plain element;
    EXPECT_EQ(element.LoadState(guarded.data(), int(bytes.size())), E_FAIL);
  }
  Plain element;
  EXPECT_EQ(element.LoadState(nullptr, 10), E_FAIL);
  EXPECT_EQ(element.LoadState(nullptr, -5), E_FAIL);
}

}  // namespace
