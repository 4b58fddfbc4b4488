// TolqFAcc in a real engine: every component placed from its element file, fed by recorders
// and watched on its own outputs; files in a fresh folder of the prefix's temporary folder;
// saved and reopened; damaged state blocks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "testing/framework/TempFolder.h"
#include "values/Formats.h"
#include "engine/src/DiagramFile.h"
#include "FAccElements.h"
#include "FAccLibrary.h"
#include "testing/framework/GuardedBuffer.h"
#include "engine/src/Instance.h"
#include "testing/framework/recording/LibraryInEngine.h"
#include "framework/LibraryServer.h"
#include "testing/framework/recording/RecorderWiring.h"
#include "testing/framework/recording/RecordingLibrary.h"
#include "testing/framework/SavedState.h"

namespace tolq::facc {
namespace {

using tolq::StringValue;
using tolq::engine::Diagram;
using tolq::engine::Element;
using tolq::engine::Instance;
using tolq::testlib::RecordingElement;

// Indexed by catalogue type less one. The names also form the element file names, "TolqFAcc_" +
// name + ".gec".
const char* const kClasses[kFAccClassCount] = {"CFileAccess",
                                               "CConvertIntToByteStream",
                                               "CConvertFloatToByteStream",
                                               "CConvertByteStreamToInt",
                                               "CConvertByteStreamToFloat",
                                               "CSizeOfNumber"};
// Own inputs, then own outputs of each class, in the order of kClasses: CFileAccess has 8 and 5, a
// converter 2 and 1.
constexpr int kOwnPins[kFAccClassCount][2] = {{8, 5}, {2, 1}, {2, 1}, {2, 1}, {2, 1}, {2, 1}};

// Own inputs of CFileAccess.
enum FileInput { kOpen = 1, kName, kRead, kWrite, kSeek, kClose, kDisposition, kSize };
// Own outputs of CFileAccess (as its class numbers them, less one).
enum FileOutput { kStatus = 1, kData, kWritten, kEnd, kFileSize };

enum class Out { kNumber, kBytes, kFloat };
// Tells the recorder how to read an output's data, since the callback gets a bare pointer without
// a type.
Out OutputKind(int type, int output) {
  if (type == kTypeFileAccess)
    return output == kData ? Out::kBytes : Out::kNumber;
  if (type == kTypeConvertIntToByteStream || type == kTypeConvertFloatToByteStream)
    return Out::kBytes;
  return type == kTypeConvertByteStreamToFloat ? Out::kFloat : Out::kNumber;
}

// One message seen on an own output. Fields that its kind does not use stay 0 or empty, so the
// defaulted comparison of whole records is exact.
struct Seen {
  int component;
  int output;
  int32_t number = 0;
  double value = 0;
  std::vector<unsigned char> bytes;
  bool operator==(const Seen&) const = default;
};
// Lets a failed comparison print its records; the bytes are cast to int so that they show as
// numbers and not as characters.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
  out << "{" << s.component << "/" << s.output << ": " << s.number << " " << s.value << " [";
  for (unsigned char b : s.bytes)
    out << " " << static_cast<int>(b);
  return out << " ]}";
}

using tolq::testing::TempFolder;

// The handle closes on return, so the file is free for the component that opens it next.
void WriteBytes(const std::string& path, const std::string& bytes) {
  tolq::UniqueFile file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  DWORD written = 0;
  WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}
// Makes a single read of up to 1024 bytes, enough for these tests, whose largest file has 272. The
// string takes the count read, so zeros within the file are kept.
std::string ReadBytes(const std::string& path) {
  tolq::UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
  char buffer[1024] = {};
  DWORD read = 0;
  ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr);
  return std::string(buffer, read);
}

class FAccEngine : public tolq::testlib::LibraryInEngine {
 protected:
  FAccEngine() : LibraryInEngine(CLSID_TolqFAcc, "dateizugriff.wvr") {}
  const Element* FAccElement(int component) { return ElementOf(component); }
  // A component with sources on its own inputs and recorders on its own outputs; `sources`
  // false leaves its inputs for wires from other components.
  Placed PlaceWired(int type, bool sources = true) {
    // A type is 1-based while the tables are 0-based, hence the type - 1 here and in the pin
    // counts.
    const int component = PlaceFile(std::string("TolqFAcc_") + kClasses[type - 1] + ".gec");
    // The recorder captures the type and the component number, so all components can share one
    // list and a record still tells who sent it. The list keeps the order of sending, which the
    // tests compare too.
    return Wire(component, sources ? kOwnPins[type - 1][0] : 0, kOwnPins[type - 1][1],
                [this, type, component](int k, const void* data, int) {
                  if (!data)
                    return;
                  const Out kind = OutputKind(type, k);
                  Seen s{component, k, 0, 0, {}};
                  if (kind == Out::kBytes) {
                    const auto* v = static_cast<const StringValue*>(data);
                    if (v->text) {
                      s.bytes.assign(v->text, v->text + v->length);
                      // A stream's length does not count a closing zero, but one must stand behind
                      // the bytes. The check runs for every recorded stream that has text.
                      EXPECT_EQ(v->text[v->length], '\0');
                    }
                    // Set even when the text is null, so a stream with a length but no bytes would
                    // not pass for an empty one.
                    s.number = v->length;
                  } else if (kind == Out::kFloat) {
                    std::memcpy(&s.value, data, sizeof s.value);
                  } else {
                    std::memcpy(&s.number, data, sizeof s.number);
                  }
                  seen.push_back(s);
                });
  }
  // Wires own output k of `from` to own input j of `to`.
  void Connect(int from, int k, int to, int j) {
    // Converts own pin numbers into indexes of the whole pin table: outputs are looked up in
    // tableA, inputs in tableB.
    const int out = tolq::engine::OwnPinIndex(Inner(from).boundaryRecords.descriptor()->tableA, k);
    const int in = tolq::engine::OwnPinIndex(Inner(to).boundaryRecords.descriptor()->tableB, j);
    instance->AddWire(instance->top(), from, out, to, in, nullptr);
  }
  void Number(const Placed& p, int input, int32_t number) { FeedNumber(p, input, number); }
  void Float(const Placed& p, int input, double number) { FeedFloat(p, input, number); }
  // By default the length is that of the bytes. A test can state another length, or pass a null
  // text with a length, to build streams that contradict themselves. The string is taken by value
  // because StringValue needs a pointer to writable text.
  void Bytes(const Placed& p, int input, std::string bytes, std::optional<int32_t> length = {}, bool nullText = false) {
    StringValue value{length.value_or(static_cast<int32_t>(bytes.size())), nullText ? nullptr : bytes.data()};
    FeedOwn(p, input, &value, sizeof value);
  }
  void Pulse(const Placed& p, int input) { FeedPulse(p, input); }
  void Seek(const Placed& p, int32_t distance, int32_t origin) {
    SeekRecord record{distance, origin};
    FeedOwn(p, kSeek, &record, sizeof record);
  }
  // The outputs seen since the last call.
  std::vector<Seen> Take() {
    // Swapping with an empty list hands over the records and clears the list in one step, so each
    // comparison covers just what happened since the one before.
    std::vector<Seen> taken;
    taken.swap(seen);
    return taken;
  }

  std::vector<Seen> seen;
};

Seen Status(int component, Status status) { return Seen{component, kStatus, static_cast<int32_t>(status), 0, {}}; }
Seen NumberOut(int component, int output, int32_t number) { return Seen{component, output, number, 0, {}}; }
Seen BytesOut(int component, int output, std::vector<unsigned char> bytes) {
  // The number is the byte count, matching what the recorder stores for a stream.
  Seen s{component, output, static_cast<int32_t>(bytes.size()), 0, {}};
  s.bytes = std::move(bytes);
  return s;
}

TEST_F(FAccEngine, EveryElementFilePlacesItsComponentWithItsPins) {
  for (int type = 1; type <= kFAccClassCount; ++type) {
    SCOPED_TRACE(kClasses[type - 1]);
    // Placed without sources and recorders, since this test looks at the pin tables alone.
    const int component =
        tolq::testlib::PlaceElementFile(*instance, std::string("TolqFAcc_") + kClasses[type - 1] + ".gec");
    ASSERT_NE(FAccElement(component), nullptr);
    const auto* descriptor = Inner(component).boundaryRecords.descriptor();
    EXPECT_EQ(tolq::engine::OwnPinCount(descriptor->tableB), kOwnPins[type - 1][0]);
    EXPECT_EQ(tolq::engine::OwnPinCount(descriptor->tableA), kOwnPins[type - 1][1]);
  }
  EXPECT_EQ(GetTolqObjectCount(), kFAccClassCount);
  CElemObjectUnknown* element = nullptr;
  // 7 and 0 are the numbers just outside the catalogue on either side.
  EXPECT_EQ(CreateTolqObject(7, &element), E_FAIL);
  EXPECT_EQ(CreateTolqObject(0, &element), E_FAIL);
}

// Streams of 1 and 258 written, read back, at the end; a file locked by another handle.
TEST_F(FAccEngine, DiagramWritesStreamsAndReadsThemBack) {
  TempFolder temp;
  // The literals are split after the escapes because a hex escape takes every hex digit that
  // follows: "\xDFe" would be read as one escape.
  const std::string path = temp / "Gr\xF6\xDF" "e Pr\xFC" "fung.txt";
  const Placed file = PlaceWired(kTypeFileAccess);
  const Placed converter = PlaceWired(kTypeConvertIntToByteStream);
  // The converter's stream goes straight into the write input, so one number fed below causes both
  // a conversion and a write.
  Connect(converter.component, 1, file.component, kWrite);
  const int f = file.component, c = converter.component;
  Bytes(file, kName, path);
  Pulse(file, kOpen);
  // 1 on the forward input gives 1, 0, 0, 0. 258 is 0x0102, so the reversed input gives 0, 0, 1,
  // 2.
  Number(converter, 1, 1);
  Number(converter, 2, 258);
  // The two writes left the file position at 8; without going back the first read would already
  // find the end.
  Seek(file, 0, FILE_BEGIN);
  // The first read gets all 8 bytes and the end flag 0, the second gets nothing and the flag 1.
  Number(file, kRead, 8);
  Number(file, kRead, 8);
  Pulse(file, kSize);
  EXPECT_EQ(Take(), (std::vector<Seen>{BytesOut(c, 1, {1, 0, 0, 0}), NumberOut(f, kWritten, 4),
                                       BytesOut(c, 1, {0, 0, 1, 2}), NumberOut(f, kWritten, 4),
                                       NumberOut(f, kEnd, 0), BytesOut(f, kData, {1, 0, 0, 0, 0, 0, 1, 2}),
                                       NumberOut(f, kEnd, 1), BytesOut(f, kData, {}), NumberOut(f, kFileSize, 8)}));
  Pulse(file, kClose);
  // The length 8 is given because the text holds zeros; without it the string would stop after the
  // first byte.
  EXPECT_EQ(ReadBytes(path), std::string("\x01\0\0\0\0\0\x01\x02", 8));

  const std::string locked = temp / "gesperrt.txt";
  WriteBytes(locked, "abcd");
  // Share mode 0 refuses every further open while this handle lives, so the component's open must
  // fail.
  tolq::UniqueFile lock(CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(lock);
  Bytes(file, kName, locked);
  Pulse(file, kOpen);
  EXPECT_EQ(Take(), std::vector<Seen>{Status(f, Status::kOpenFailed)});
  EXPECT_FALSE(Object<CFileAccess>(f)->IsOpen());
}

// A registry value read by the operating-system library's registry component (created from
// its registration, as the IDE creates it) and written to a file: the file holds each value's
// bytes followed by zeros up to its length member, nothing of the sending library's memory.
TEST_F(FAccEngine, RegistryValuesReachTheFileWithNothingButTheirBytes) {
  // A key of this process's own below the classes root, the component's first root.
  const std::string key = "TolqFAccTest" + std::to_string(GetCurrentProcessId());
  tolq::UniqueRegKey values;
  // The process number in the key's name keeps test runs at the same time apart.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, values.put(),
                            nullptr),
            ERROR_SUCCESS);
  // One registry value and the bytes expected in the file after it has passed through both
  // components.
  struct Case {
    const char* name;
    DWORD type;
    std::string data;
    std::string written;  // the value's bytes, then zeros up to the length member
  };
  const DWORD number = 1234;
  // The number arrives as its decimal text, filled with zeros to 256 bytes. The other three arrive
  // as their stored bytes plus one zero: 5 become 6, 3 become 4, 5 become 6. Lengths are written
  // out because the data holds zeros.
  const Case cases[] = {
      {"Zahl", REG_DWORD, std::string(reinterpret_cast<const char*>(&number), sizeof number),
       "1234" + std::string(256 - 4, '\0')},
      {"Text", REG_SZ, std::string("Wert", 5), std::string("Wert\0\0", 6)},
      {"Bytes", REG_BINARY, std::string("\0ab", 3), std::string("\0ab\0", 4)},
      {"Liste", REG_MULTI_SZ, std::string("a\0b\0\0", 5), std::string("a\0b\0\0\0", 6)},
  };
  for (const Case& c : cases)
    ASSERT_EQ(RegSetValueExA(values.get(), c.name, 0, c.type, reinterpret_cast<const BYTE*>(c.data.data()),
                             static_cast<DWORD>(c.data.size())),
              ERROR_SUCCESS);
  // Deletes the key even when a later assertion ends the test early.
  tolq::ScopeExit removeKey([&] { RegDeleteTreeA(HKEY_CLASSES_ROOT, key.c_str()); });

  // Own pin numbers of the registry component: the key's path, the name of the value to read, and
  // the value's output.
  enum RegistryInput { kRegistryPath = 1, kRegistryRead };
  constexpr int kRegistryValue = 1;
  const int registry = tolq::testlib::PlaceElementFile(*instance, "TolqSys_CRegistry.gec");
  const int path = tolq::testlib::Source(*instance, registry, kRegistryPath);
  const int read = tolq::testlib::Source(*instance, registry, kRegistryRead);
  TempFolder temp;
  const std::string target = temp / "registry.bin";
  const Placed file = PlaceWired(kTypeFileAccess);
  // The value is wired directly into the write input, so the file gets exactly what the other
  // library sends.
  Connect(registry, kRegistryValue, file.component, kWrite);
  Bytes(file, kName, target);
  Pulse(file, kOpen);
  // Takes the text by value, since StringValue needs a writable pointer that stays valid during
  // the feed.
  auto feedText = [&](int source, std::string text) {
    StringValue value{static_cast<int32_t>(text.size()), text.data()};
    tolq::testlib::Feed(*instance, source, &value, sizeof value);
  };
  feedText(path, key);
  // Grows with each case: the file stays open, so every write continues where the last one ended.
  // The total is 256 + 6 + 4 + 6 = 272 bytes.
  std::string expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops earlier records so that the comparison below sees this case alone.
    Take();
    feedText(read, c.name);
    // Exactly one message is expected: the written count, equal to the stream's length member, and
    // no status.
    EXPECT_EQ(Take(), std::vector<Seen>{NumberOut(file.component, kWritten, static_cast<int32_t>(c.written.size()))});
    expected += c.written;
  }
  Pulse(file, kClose);
  EXPECT_EQ(ReadBytes(target), expected);
}

TEST_F(FAccEngine, FileAccessAnswersBadRequestsWithStatusOrNothing) {
  TempFolder temp;
  const Placed file = PlaceWired(kTypeFileAccess);
  const int f = file.component;
  // Nothing open: nothing happens.
  Number(file, kRead, 10);
  Bytes(file, kWrite, "ab");
  Seek(file, 0, FILE_BEGIN);
  Pulse(file, kClose);
  Pulse(file, kSize);
  EXPECT_EQ(Take(), std::vector<Seen>{});
  // Open without a name; names the input does not give leave the name as it is.
  Pulse(file, kOpen);
  Bytes(file, kName, "x", 0);
  // This is the smallest int32_t. It is written as a difference because 2147483648 does not fit an
  // int and cannot simply be negated as one.
  Bytes(file, kName, "x", -1 - 0x7fffffff);
  Bytes(file, kName, "x", 5, true);
  Pulse(file, kOpen);
  // Two messages, one per open: the three names fed in between changed nothing and caused no
  // message of their own.
  EXPECT_EQ(Take(), (std::vector<Seen>{Status(f, Status::kNoName), Status(f, Status::kNoName)}));

  const std::string four = temp / "vier Bytes.bin";
  WriteBytes(four, "wxyz");
  // One row per attempt to open: the name, an optional false length, the disposition and whether a
  // file should be open afterwards. All rows run on the same component, one after the other.
  const struct {
    const char* name;
    std::string path;
    std::optional<int32_t> lengthField;  // none: the path's length
    int32_t disposition;
    bool opens;
  } opens[] = {
      {"missing file, open existing", temp / "fehlt.txt", {}, OPEN_EXISTING, false},
      {"a directory", temp / "", {}, OPEN_ALWAYS, false},
      {"a length field beyond the text", four, 40000, OPEN_EXISTING, true},
      {"a 300-character name", temp / std::string(300, 'n'), {}, OPEN_ALWAYS, false},
      {"disposition -1", four, {}, -1, false},
      {"disposition 0", four, {}, 0, false},
      {"disposition 2147483647", four, {}, 2147483647, false},
      {"existing file, create new", four, {}, CREATE_NEW, false},
      {"existing file, open existing", four, {}, OPEN_EXISTING, true},
  };
  // Order matters: the row with the false length leaves a file open, and the 300-character name
  // after it must end with none open. That shows that the old handle goes even when the new open
  // fails. The last row leaves the 4-byte file open for the steps below.
  for (const auto& o : opens) {
    SCOPED_TRACE(o.name);
    Bytes(file, kName, o.path, o.lengthField);
    Number(file, kDisposition, o.disposition);
    Pulse(file, kOpen);
    EXPECT_EQ(Object<CFileAccess>(f)->IsOpen(), o.opens);
    // A failed open sends one status and a successful one sends nothing at all.
    EXPECT_EQ(Take(), o.opens ? std::vector<Seen>{} : std::vector<Seen>{Status(f, Status::kOpenFailed)});
  }
  // Open twice: the first handle is closed, nothing is sent.
  Pulse(file, kOpen);
  // Had the first handle stayed open, its share mode would have refused this open and a
  // kOpenFailed would show up here.
  EXPECT_EQ(Take(), std::vector<Seen>{});
  // Counts of 0 and less read nothing; 10 from a 4-byte file gives 4; at the end, 0.
  Number(file, kRead, 0);
  Number(file, kRead, -1);
  Number(file, kRead, 10);
  Number(file, kRead, 10);
  // The reads with 0 and -1 leave no trace, so the list starts with the third read. The end flag
  // precedes its stream each time.
  EXPECT_EQ(Take(), (std::vector<Seen>{NumberOut(f, kEnd, 0), BytesOut(f, kData, {'w', 'x', 'y', 'z'}),
                                       NumberOut(f, kEnd, 1), BytesOut(f, kData, {})}));
  // A count whose buffer cannot be had; a seek with an origin that does not exist; an empty
  // stream and one without bytes write nothing.
  Number(file, kRead, 2147483647);
  // The origin is passed to the system as it is, and the system refuses it.
  Seek(file, 0, 2147483647);
  // The origin is valid here, but the position would lie before the start of the file.
  Seek(file, -10, FILE_BEGIN);
  Bytes(file, kWrite, "", 0);
  Bytes(file, kWrite, "ab", -1 - 0x7fffffff);
  Bytes(file, kWrite, "ab", 2, true);
  // Three messages for six requests: the three writes are dropped before WriteFile and send
  // neither a count nor a status.
  EXPECT_EQ(Take(), (std::vector<Seen>{Status(f, Status::kNoMemory), Status(f, Status::kSeekFailed),
                                       Status(f, Status::kSeekFailed)}));
  Pulse(file, kClose);
  // The second close finds nothing open and must stay silent like the first.
  Pulse(file, kClose);
  EXPECT_EQ(Take(), std::vector<Seen>{});
}

TEST_F(FAccEngine, ReadOnlyFileDoesNotOpen) {
  TempFolder temp;
  const std::string path = temp / "schreibgesch\xFCtzt.txt";
  WriteBytes(path, "abc");
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
  // The attribute is read back because setting it may have no effect here; the test would then
  // fail for a reason outside the component.
  if (!(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY))
    GTEST_SKIP() << "the read-only bit did not stick on this prefix (Wine run as root)";
  // Opens for writing outside the component first. If the system allows that, a refusal cannot be
  // expected from CFileAccess either, and the test is skipped.
  if (tolq::UniqueFile(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr)))
    GTEST_SKIP() << "the prefix lets the file be written despite its read-only bit (Wine run as root)";
  const Placed file = PlaceWired(kTypeFileAccess);
  Bytes(file, kName, path);
  Number(file, kDisposition, OPEN_EXISTING);
  Pulse(file, kOpen);
  // CFileAccess asks for write access with every open, so the read-only bit alone is enough for
  // the failure.
  EXPECT_EQ(Take(), std::vector<Seen>{Status(file.component, Status::kOpenFailed)});
}

TEST_F(FAccEngine, ConvertersTurnNumbersIntoStreamsAndBack) {
  const Placed toInt = PlaceWired(kTypeConvertByteStreamToInt);
  const Placed toFloat = PlaceWired(kTypeConvertByteStreamToFloat);
  const Placed fromInt = PlaceWired(kTypeConvertIntToByteStream);
  const Placed fromFloat = PlaceWired(kTypeConvertFloatToByteStream);
  const Placed size = PlaceWired(kTypeSizeOfNumber);
  // Four different byte values, so any wrong order shows in the result.
  Number(fromInt, 1, 0x01020304);
  Number(fromInt, 2, 0x01020304);
  // 1.0 as a float is 0x3F800000: forward it starts with its two zero bytes, reversed with 0x3F.
  Float(fromFloat, 1, 1.0);
  Float(fromFloat, 2, 1.0);
  EXPECT_EQ(Take(), (std::vector<Seen>{BytesOut(fromInt.component, 1, {4, 3, 2, 1}),
                                       BytesOut(fromInt.component, 1, {1, 2, 3, 4}),
                                       BytesOut(fromFloat.component, 1, {0, 0, 0x80, 0x3F}),
                                       BytesOut(fromFloat.component, 1, {0x3F, 0x80, 0, 0})}));
  // Streams of 0, 1 and 3 bytes, a null pointer and a negative length are ignored.
  for (const Placed* p : {&toInt, &toFloat}) {
    Bytes(*p, 1, "", 0);
    Bytes(*p, 1, "\x01", 1);
    Bytes(*p, 1, "\x01\x02\x03", 3);
    // The length is sufficient here, so the missing text alone must cause the rejection.
    Bytes(*p, 1, "\x01\x02\x03\x04", 4, true);
    Bytes(*p, 1, "\x01\x02\x03\x04", -4);
  }
  EXPECT_EQ(Take(), std::vector<Seen>{});
  // The fifth byte, 9, must not affect the result.
  Bytes(toInt, 1, std::string("\x04\x03\x02\x01\x09", 5));
  // From here on the int converter reverses, so 1, 2, 3, 4 gives the same number as 4, 3, 2, 1 did
  // before.
  Number(toInt, 2, 1);
  Bytes(toInt, 1, "\x01\x02\x03\x04");
  // Given with a length because the bytes begin with zeros, at which a plain literal would end.
  Bytes(toFloat, 1, std::string("\0\0\x80\x3F", 4));
  // 7 instead of 1 shows that any non-zero flag reverses.
  Number(toFloat, 2, 7);
  Bytes(toFloat, 1, std::string("\x3F\x80\0\0", 4));
  // One input gets a number and the other a bare pulse; the answer is 4 both times, as the data is
  // not read.
  Number(size, 1, 123);
  Pulse(size, 2);
  std::vector<Seen> expected = {NumberOut(toInt.component, 1, 0x01020304), NumberOut(toInt.component, 1, 0x01020304),
                                Seen{toFloat.component, 1, 0, 1.0, {}}, Seen{toFloat.component, 1, 0, 1.0, {}},
                                NumberOut(size.component, 1, 4), NumberOut(size.component, 1, 4)};
  EXPECT_EQ(Take(), expected);
}

TEST_F(FAccEngine, SavedDiagramGivesEveryElementItsStateBytesBack) {
  std::vector<int> components;
  // Placed in catalogue order, so a component is found at its type less one.
  for (int type = 1; type <= kFAccClassCount; ++type)
    components.push_back(PlaceWired(type).component);
  // A Placed without sources; just its component number is needed, because the sources are added
  // one by one below.
  const Placed file{components[0], {}};
  const int name = tolq::testlib::Source(*instance, file.component, kName);
  const int disposition = tolq::testlib::Source(*instance, file.component, kDisposition);
  const int flag = tolq::testlib::Source(*instance, components[kTypeConvertByteStreamToFloat - 1], 2);
  std::string text = "C:\\Ordner mit Leerzeichen\\Gr\xF6\xDF" "e.bin";
  StringValue value{static_cast<int32_t>(text.size()), text.data()};
  tolq::testlib::Feed(*instance, name, &value, sizeof value);
  // The disposition differs from the default OPEN_ALWAYS and the flag from the default 0;
  // otherwise a state that was not restored would go unnoticed.
  int32_t three = OPEN_EXISTING, on = 1;
  tolq::testlib::Feed(*instance, disposition, &three, sizeof three);
  tolq::testlib::Feed(*instance, flag, &on, sizeof on);
  std::vector<std::vector<BYTE>> before;
  for (int component : components)
    before.push_back(tolq::testlib::SavedElementState(*FAccElement(component)));

  // The helper is given the instance's address, so elements are looked up again by number
  // afterwards instead of keeping pointers from before.
  tolq::testlib::SaveAndReopen(&instance, "tolqfacc_zustand.wvr");
  for (std::size_t i = 0; i < components.size(); ++i) {
    SCOPED_TRACE(kClasses[i]);
    const Element* e = FAccElement(components[i]);
    ASSERT_NE(e, nullptr);
    // Compares the whole saved state byte by byte, which covers classes without a member to ask
    // for.
    EXPECT_EQ(tolq::testlib::SavedElementState(*e), before[i]);
  }
  // Equal bytes alone would not show that the fed values were ever stored, so the restored members
  // are checked directly as well.
  EXPECT_EQ(Object<CFileAccess>(components[0])->Name(), text);
  EXPECT_EQ(Object<CFileAccess>(components[0])->Disposition(), OPEN_EXISTING);
  EXPECT_EQ(Object<CConvertByteStreamToFloat>(components[kTypeConvertByteStreamToFloat - 1])->Reverse(), 1);
}

// ---- Damaged state blocks, fed straight to the component objects -------------------------
std::unique_ptr<CElemObjectBase> New(int type) {
  // Creates a component without an engine and takes ownership of it through the unique_ptr.
  CElemObjectUnknown* element = nullptr;
  EXPECT_EQ(CreateFAccElement(type, &element), S_OK);
  return std::unique_ptr<CElemObjectBase>(static_cast<CElemObjectBase*>(element));
}

// A block of the head and these own records, loaded from a guarded buffer.
void LoadRecords(CElemObjectBase& element, const std::vector<std::vector<BYTE>>& records) {
  // Builds the block's layout: a 4-byte head of -1, then for each record a 4-byte length and its
  // bytes. An empty record is thus just a length of 0.
  std::vector<BYTE> block(4);
  const int32_t head = -1;
  std::memcpy(block.data(), &head, 4);
  for (const auto& record : records) {
    const int32_t length = static_cast<int32_t>(record.size());
    block.insert(block.end(), reinterpret_cast<const BYTE*>(&length), reinterpret_cast<const BYTE*>(&length) + 4);
    block.insert(block.end(), record.begin(), record.end());
  }
  GuardedBuffer guarded(block);
  // The size passed is exactly the block's, so a record that ends the block has nothing readable
  // promised behind it.
  element.LoadState(guarded.data(), static_cast<int>(block.size()));
}
// Copies the bytes as they are and adds no closing zero; a test that wants one includes it in the
// string's length.
std::vector<BYTE> Text(const std::string& text) { return std::vector<BYTE>(text.begin(), text.end()); }
// 15 characters and the closing zero make 16 bytes.
const std::vector<BYTE> kVersion = Text(std::string("Version 01.0000", 16));

TEST(FAccState, EveryTruncationIsReadWithinTheBlock) {
  for (int type = 1; type <= kFAccClassCount; ++type) {
    SCOPED_TRACE(kClasses[type - 1]);
    auto written = New(type);
    // A name makes the file component's state longer, so that cuts inside a text record are tried
    // too.
    if (type == kTypeFileAccess) {
      std::string name = "C:\\a b.txt";
      StringValue value{static_cast<int32_t>(name.size()), name.data()};
      // Own inputs start at 3 and kName is 2, so this is input 4, InName.
      written->MessageToElObj(nullptr, 0, 3 + kName - 1, &value);
    }
    const std::vector<BYTE> state = tolq::testing::SavedState(*written);
    // Tries every length from 0 to one byte less than the full state, so cuts fall within the
    // head, within lengths and within data.
    for (std::size_t size = 0; size < state.size(); ++size) {
      std::vector<BYTE> cut(state.begin(), state.begin() + static_cast<std::ptrdiff_t>(size));
      auto read = New(type);
      GuardedBuffer guarded(cut);
      // The empty block is passed as a null pointer with length 0.
      read->LoadState(size ? guarded.data() : nullptr, static_cast<int>(size));
      // What was loaded is not compared; the component must come through the load and still be
      // able to save itself.
      EXPECT_FALSE(tolq::testing::SavedState(*read).empty());
    }
  }
}

TEST(FAccState, DamagedRecordsGiveDefaultsOrWhatTheyHold) {
  // A name without its zero at the block's end, a 2-byte disposition.
  CFileAccess unterminated;
  // The name record holds 12 characters and no zero, so its length alone ends the name. The
  // disposition is too short to be taken, and the two numbers after it are absent.
  LoadRecords(unterminated, {kVersion, Text("C:\\ohne Ende"), {3, 0}});
  EXPECT_EQ(unterminated.Name(), "C:\\ohne Ende");
  EXPECT_EQ(unterminated.Disposition(), OPEN_ALWAYS);
  // Another version: nothing after it is taken.
  CFileAccess other;
  // The records behind the version are well formed and differ from the defaults, so the defaults
  // found below come from the version check.
  LoadRecords(other, {Text(std::string("Version 02.0000", 16)), Text(std::string("C:\\x", 5)), {3, 0, 0, 0}});
  EXPECT_EQ(other.Name(), "");
  EXPECT_EQ(other.Disposition(), OPEN_ALWAYS);
  // A name record with a zero inside ends there; a record of length 0 keeps no name.
  CFileAccess inner;
  // The zero stands after 4 of the 6 bytes, so "b" is dropped. The disposition bytes 1, 0, 0, 0
  // are CREATE_NEW.
  LoadRecords(inner, {kVersion, Text(std::string("C:\\a\0b", 6)), {1, 0, 0, 0}});
  EXPECT_EQ(inner.Name(), "C:\\a");
  EXPECT_EQ(inner.Disposition(), CREATE_NEW);
  // A 3-byte reverse flag is no flag; a short version text is no version.
  CConvertByteStreamToFloat flag;
  // One byte short of an int32_t: the record is passed over whole, not partly copied.
  LoadRecords(flag, {kVersion, {7, 0, 0}});
  EXPECT_EQ(flag.Reverse(), 0);
  CConvertByteStreamToFloat shortVersion;
  // The flag record itself is complete; the cut version text in front of it keeps it from being
  // read.
  LoadRecords(shortVersion, {Text("Version 01"), {1, 0, 0, 0}});
  EXPECT_EQ(shortVersion.Reverse(), 0);
  CConvertByteStreamToFloat good;
  // The counterpart to the two above: with a full version and 4 bytes the flag is taken, and as
  // the number 7, not reduced to 1.
  LoadRecords(good, {kVersion, {7, 0, 0, 0}});
  EXPECT_EQ(good.Reverse(), 7);
}

}  // namespace
}  // namespace tolq::facc
