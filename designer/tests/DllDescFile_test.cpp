// The library description file: the exact bytes of a new document, a round trip of every
// record kind, the fields older versions lack, and damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DllDesc.h"
#include "DllDescFile.h"
#include "FileVersion.h"
#include "testing/framework/CostRatio.h"
#include "testing/framework/GuardedBuffer.h"
#include "MemorySettings.h"
#include "testing/framework/TempFolder.h"

namespace {

using tolq::testing::TempFolder;

using namespace tolq::designer;
using Bytes = std::vector<std::uint8_t>;

// Init fills in the standard types and classes and a project GUID, so two documents made here
// differ in their GUID and images should be compared against the same document.
std::unique_ptr<CDllDesc> NewDocument(SettingsPort* settings) {
  auto doc = std::make_unique<CDllDesc>(settings);
  EXPECT_TRUE(doc->Init("NONAME", "NONAME_SRC"));
  return doc;
}

// Copied with memcpy because fields of the file are not aligned: the vendor texts, for instance,
// begin at the odd offset 2123.
std::int32_t I32At(const Bytes& bytes, std::size_t offset) {
  std::int32_t value;
  std::memcpy(&value, &bytes[offset], sizeof value);
  return value;
}

// Takes the bytes by value, so the caller's image stays intact and can serve as the basis of
// further damaged variants.
Bytes Patched(Bytes bytes, std::size_t offset, std::int32_t value) {
  std::memcpy(&bytes[offset], &value, sizeof value);
  return bytes;
}

int Read(const Bytes& bytes, SettingsPort* settings, std::unique_ptr<CDllDesc>* out) {
  // Guarded: a read past the end ends the program instead of passing unnoticed.
  GuardedBuffer guarded(bytes);
  return ReadDocumentImage({guarded.data(), bytes.size()}, settings, DocumentUse::kOpen, out);
}

// Offsets of a file of the current version.
constexpr std::size_t kGuidAt = 16, kNameAt = 32, kFolderAt = 288, kFoldersAt = 548, kRegenAt = 2108,
                      kKeyAt = 2112, kVendorAt = 2123, kOptionsAt = 2173, kCompilerAt = 2177, kRemarkAt = 2181,
                      kProcessorsAt = 2186, kTypeCountAt = 2188, kClassCountAt = 2192, kNewDocumentBytes = 2196;

// The expected image is put together by hand from the offsets above. They add up field by field:
// 16 + 16 = 32 for the name, + 256 = 288 for the folder, + 260 = 548 for the six folders, + 1560 =
// 2108 for the regeneration flags.
TEST(DllDescFile, ANewDocumentWritesExactlyItsBytes) {
  MemorySettings settings;
  auto doc = NewDocument(&settings);
  const Bytes file = WriteDocumentImage(*doc);
  ASSERT_EQ(file.size(), kNewDocumentBytes);

  // Starts as zeros, so whatever is not set below is asserted to be zero: the padding of fixed
  // fields, the empty folders and the processor, type and class counts.
  Bytes expected(kNewDocumentBytes, 0);
  auto put = [&](std::size_t at, const void* data, std::size_t size) { std::memcpy(&expected[at], data, size); };
  auto putI32 = [&](std::size_t at, std::int32_t value) { put(at, &value, sizeof value); };
  put(0, "V1.0001 (Tolq)", 14);
  put(kGuidAt, &doc->projectGuid, sizeof(GUID));
  put(kNameAt, "NONAME", 6);
  put(kFolderAt, "NONAME_SRC", 10);
  putI32(kRegenAt, 0x12);
  // The key is stored as a length and its bytes without a closing zero, so the vendor texts follow
  // at 2112 + 4 + 7 = 2123.
  putI32(kKeyAt, 7);
  put(kKeyAt + 4, "Tolqide", 7);
  // An empty string takes five bytes: the length 1, which counts the closing zero, and that zero
  // itself. Ten of them lead from 2123 to 2173, where the options stand.
  for (int i = 0; i < 10; ++i)
    putI32(kVendorAt + 5 * i, 1);
  putI32(kOptionsAt, 0x50);
  putI32(kCompilerAt, 1);
  putI32(kRemarkAt, 1);
  EXPECT_EQ(file, expected);
  EXPECT_NE(doc->projectGuid, GUID{}) << "a new document has a GUID";
  static_assert(kFoldersAt + 6 * 260 == kRegenAt);

  // Read back: the standard records again, nothing else.
  std::unique_ptr<CDllDesc> read;
  ASSERT_EQ(Read(file, &settings, &read), 0);
  // The file says 0 types and 0 classes. The standard records are not stored in it; the reader
  // supplies them, which gives these 27 and 5.
  EXPECT_EQ(read->types.Count(), 27);
  EXPECT_EQ(read->classes.Count(), 5);
  EXPECT_EQ(read->state, 0u);
  EXPECT_EQ(read->projectGuid, doc->projectGuid);
  EXPECT_EQ(GetDocumentFileVersion(), 15);
}

// A document with every kind of record.
std::unique_ptr<CDllDesc> RichDocument(SettingsPort* settings) {
  // Values are chosen to differ from defaults and from each other, so that a field dropped or
  // swapped by reader or writer changes the bytes of the second image.
  auto doc = NewDocument(settings);
  doc->folders[0] = "C:\\Proj\\inc";
  doc->folders[5] = "C:\\Proj\\obj";
  doc->applicationKey = "Prüfstand";
  doc->vendor.texts[0] = "Brantwick";
  doc->vendor.texts[9] = "Bemerkung mit Ä";
  doc->dllData = {"Bibliothek", 0x20000070, 5};
  doc->processors.Add("PowerPC 603", "ppc");
  doc->processors.Add("68020", "68k");

  CTypDesc* point = doc->NewType(257);
  point->typeName = "Punkt";
  point->formatFlags = kNewUserTypeFormat;
  point->members.Append(new CTypMemberDesc(1, 2, "x", "waagrecht"));
  point->members.Append(new CTypMemberDesc(2, 2, "y", ""));
  CTypDesc* either = doc->NewType(258);
  either->typeName = "Wert";
  either->formatFlags = kNewUserTypeFormat | kFormatUnion;
  either->members.Append(new CTypMemberDesc(1, 3, "i", ""));
  // Refers to the type 257 above, so the file contains a user type nested in another one.
  either->members.Append(new CTypMemberDesc(2, 257, "p", ""));
  CTypDesc* colours = doc->NewType(259);
  colours->typeName = "Farbe";
  colours->formatFlags = kNewUserTypeFormat | kFormatEnum;
  colours->stateFlags = kTypeMembersReadOnly;
  colours->members.Append(new CTypMemberDesc(1, 4, "Gruen", ""));
  CTypDesc* row = doc->NewType(260);
  row->typeName = "Zeile";
  row->formatFlags = kNewUserTypeFormat | kFormatArray;
  row->dimensions = 1;
  for (int i = 0; i < 3; ++i)
    row->members.Append(new CTypMemberDesc(0, 3, "d" + std::to_string(i), ""));
  // Left without members, to cover a type record whose member count is 0.
  CTypDesc* cube = doc->NewType(261);
  cube->typeName = "Block";
  cube->formatFlags = kNewUserTypeFormat | kFormatArray | kFormatTensor;

  CElemDesc* a = doc->NewClass(doc->FindClass(kClassElemObjectUIOcx), 1);
  a->SetClassName("CZaehler");
  a->SetCodeFileName("Zaehler");
  a->SetComponentFileName("Zaehler");
  a->SetComponentName("Zähler");
  a->SetInfoText("Zählt die Impulse.");
  // Contains zeros, one of them at the end, so the symbol has to be stored by its length; anything
  // that stopped at a zero would lose bytes.
  const std::uint8_t symbol[] = {0, 1, 2, 0xff, 0};
  a->SetSymbol(symbol, sizeof symbol);
  // Negative, so a reader that widened the 16-bit field without its sign would return 65528
  // instead of -8.
  a->pinRaster = -8;
  // Each I/O kind appears once. The formats mix standard ids with the struct 257, the union 258
  // and the enumeration 259, and 0 stands on the side that has no format.
  const struct {
    std::int32_t kind, in, out;
  } functions[] = {{kIoInput, 5, 0}, {kIoOutput, 0, 257}, {kIoServer, 258, 3}, {kIoClient, 4, 259}};
  for (const auto& f : functions) {
    CIODesc* desc = doc->NewIODesc(*a, a->NextFunctionId());
    desc->kind = f.kind;
    desc->functionName = "F" + std::to_string(desc->functionId);
    desc->comment = "Kommentar";
    desc->inputFormat = f.in;
    desc->outputFormat = f.out;
    desc->ocxMember = {-1, 100 + desc->functionId, 2};
    // The parameter list depends on the side and on the kind of function: only the input of a
    // kIoInput and the output of a kIoOutput use their own variant, the others use the call
    // variants. Formats for which FindType returns null leave the list empty.
    if (const CTypDesc* type = doc->FindType(f.in))
      type->BuildParamList(f.kind == kIoInput ? ParamSide::kInputOfInput : ParamSide::kInputOfCall, desc->inputParams);
    if (const CTypDesc* type = doc->FindType(f.out))
      type->BuildParamList(f.kind == kIoOutput ? ParamSide::kOutputOfOutput : ParamSide::kOutputOfCall,
                           desc->outputParams);
  }
  CFuncRef* ref = a->FindFuncRef(1, 1);
  ref->inputPin = {0, 0.25, 0.5};
  ref->outputPin = {2, 1.0, 0.125};
  ref->inputName = "Takt";
  ref->reserved = 7;
  // The two spare lists get different lengths, one entry and two, so exchanging them would show.
  ref->firstSpare = {0x1122334455667788ull};
  ref->secondSpare = {1, 2};
  a->ocxControl = std::make_unique<COcxTypeInfo>();
  a->ocxControl->progId = "Kalender.Control.1";
  a->ocxControl->name = "Kalender";
  a->ocxControl->clsid = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
  a->ocxControl->chosenMethods = {{-1, 5, 1}, {-1, 6, 2}};
  a->ocxControl->chosenEvents = {{{-1, -600, 1}, 0}};
  a->ocxControl->chosenProperties = {-501, 3};

  CElemDesc* b = doc->NewClass(a, 2);
  b->SetCodeFileName("Zaehler2");
  // Function 2 was declared by class 1, and class 2 received the reference when it was derived.
  // The flag must be read back on class 2's reference, independently of the one in class 1.
  b->FindFuncRef(2, 1)->flags = kRefOverride;
  CElemDesc* c = doc->NewClass(b, 3);
  c->SetCodeFileName("Zaehler3");
  // The reference to this standard function was passed down through classes 1 and 2.
  // SwitchRefFlags finds neither bit set and therefore sets both.
  doc->SwitchRefFlags(*c, *c->FindFuncRef(-4, kClassElemObjectUI), kRefOnDraw | kRefOnKeyMessage);
  return doc;
}

// Comparing the second image with the first covers each stored field at once, without listing them
// here.
TEST(DllDescFile, EveryRecordKindReadsBackToTheSameBytes) {
  MemorySettings settings;
  auto doc = RichDocument(&settings);
  const Bytes first = WriteDocumentImage(*doc);
  std::unique_ptr<CDllDesc> read;
  ASSERT_EQ(Read(first, &settings, &read), 0);
  EXPECT_EQ(WriteDocumentImage(*read), first);

  // Some fields seen from the records: the bytes alone would not tell a field read into the
  // wrong place when it is written from there again.
  EXPECT_EQ(read->applicationKey, "Prüfstand");
  EXPECT_EQ(read->folders[5], "C:\\Proj\\obj");
  EXPECT_EQ(read->dllData.compiler, 5);
  EXPECT_EQ(read->processors.Count(), 2);
  EXPECT_EQ(read->FindType(260)->members.Count(), 3);
  const CElemDesc* a = read->FindClass(1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->componentName, "Zähler");
  EXPECT_EQ(a->pinRaster, -8);
  EXPECT_EQ(a->ioDescs.Count(), 4);
  const CFuncRef* ref = a->FindFuncRef(1, 1);
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->outputPin.y, 0.125);
  EXPECT_EQ(ref->inputName, "Takt");
  EXPECT_EQ(ref->secondSpare, (std::vector<SpareEntry>{1, 2}));
  ASSERT_TRUE(a->ocxControl);
  EXPECT_EQ(a->ocxControl->chosenMethods[1], (OcxMemberRef{-1, 6, 2}));
  EXPECT_EQ(a->ocxControl->chosenProperties, (std::vector<std::int32_t>{-501, 3}));
  EXPECT_EQ(read->FindClass(1)->FindIODesc(1)->ocxMember, (OcxMemberRef{-1, 101, 2}));
  EXPECT_EQ(read->FindClass(3)->FindFuncRef(-4, kClassElemObjectUI)->flags, kRefOnDraw | kRefOnKeyMessage);
  EXPECT_EQ(read->FindClass(3)->flags, doc->FindClass(3)->flags) << "the marks are stored";
}

// The record is written into a bare MddWriter, without a document around it, so the offsets can be
// counted from 0.
TEST(DllDescFile, ActiveXMembersAreStoredInvokeKindFirst) {
  // In memory (reserved, member id, invoke kind); in the file (reserved, invoke kind, member id).
  COcxTypeInfo ocx;
  ocx.progId = "A.B";
  ocx.name = "A";
  ocx.chosenMethods = {{-1, 0x11, 0x22}};
  MddWriter out;
  ocx.Write(out);
  const Bytes& bytes = out.Bytes();
  // ProgID: length 4 and "A.B" with its zero 4; name: length 4 and "A" with its zero 2; CLSID 16;
  // method count 2. That makes 32, so the three numbers of the first method stand at 32, 36 and
  // 40.
  const std::size_t methodsAt = (4 + 4) + (4 + 2) + 16 + 2;
  EXPECT_EQ(I32At(bytes, methodsAt), -1);
  EXPECT_EQ(I32At(bytes, methodsAt + 4), 0x22) << "invoke kind";
  EXPECT_EQ(I32At(bytes, methodsAt + 8), 0x11) << "member id";
  // The reader needs a version because the layout depends on it; with the current one it expects
  // the CLSID that Write has put out.
  MddReader in(bytes.data(), bytes.size(), kCurrentFileVersion);
  COcxTypeInfo read;
  ASSERT_EQ(read.Read(in), 0);
  EXPECT_EQ(read.chosenMethods, ocx.chosenMethods);
}

// --- files of older versions -------------------------------------------------------------------

// A writer of the older layouts, field by field as the gates say.
struct OldIo {
  std::int32_t functionId, kind;
  // Pin names of the function itself; WriteOld puts them out only up to version 4, later files
  // carry them in the references.
  const char* legacyIn;
  const char* legacyOut;
};
struct OldClass {
  std::int32_t id, baseId;
  std::vector<OldIo> functions;
  std::vector<std::pair<std::int32_t, std::int32_t>> refs;  // (class id, function id)
  bool ocx = false;
};
// The GUID is fixed, so that a test can tell whether saving kept it or replaced it.
struct OldFile {
  explicit OldFile(int version, std::uint32_t options = 0x50) : version(version), options(options) {}
  int version;
  std::uint32_t options;
  std::vector<OldClass> classes;
  GUID guid = {0xabcdef01, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
};

// Each gate gives the first or last version that has the field. Fields carry no tags, so one gate
// out of step with the reader shifts everything behind it.
Bytes WriteOld(const OldFile& f) {
  const int v = f.version;
  MddWriter out;
  out.Field(FileVersionString(v), 16);
  out.Guid(f.guid);
  out.Field("Alt", 256);
  out.Field("C:\\Alt_SRC", 260);
  // Only the second folder is filled, so a reader that starts one slot too early or too late does
  // not find it at index 1.
  if (v >= 13) {
    for (int i = 0; i < 6; ++i)
      out.Field(i == 1 ? "C:\\src" : "", 260);
  }
  out.I32(0);
  if (v >= 15) {
    out.I32(3);
    out.Raw("Key", 3);
  }
  for (int i = 0; i < 10; ++i)
    out.String("");
  out.I32(static_cast<std::int32_t>(f.options));
  // From version 9 the compiler is a field of its own; before that it is packed into the options
  // written just above.
  if (v >= 9)
    out.I32(2);
  out.String("");
  if (v >= 10)
    out.U16(0);
  out.I32(0);  // types
  out.I32(static_cast<std::int32_t>(f.classes.size()));
  for (const OldClass& c : f.classes) {
    out.I32(c.id);
    out.I32(c.baseId);
    out.I32(0);
    for (int i = 0; i < 4; ++i)
      out.String("K" + std::to_string(c.id));
    out.I32(0);  // info
    out.I32(0);  // symbol
    out.I32(static_cast<std::int32_t>(c.functions.size()));
    for (const OldIo& io : c.functions) {
      out.I32(c.id);
      out.I32(io.functionId);
      out.I32(io.kind);
      out.String("F");
      out.String("");
      // Each legacy pin name stands directly behind its format, not at the end of the record, so
      // the reader must apply the version gate between two formats.
      out.I32(3);
      if (v <= 4)
        out.String(io.legacyIn);
      out.I32(3);
      if (v <= 4)
        out.String(io.legacyOut);
      out.I32(0);
      out.I32(0);
      if (v >= 2)
        WriteOcxMemberRef(out, {-1, 9, 1});
    }
    out.I32(static_cast<std::int32_t>(c.refs.size()));
    for (auto [classId, functionId] : c.refs) {
      out.I32(classId);
      out.I32(functionId);
      out.I32(0);
      out.I32(0);
      // An input pin: a 32-bit number and two doubles. From version 5 its name follows at once,
      // before the output pin, which has the same layout.
      out.I32(-1), out.F64(0), out.F64(0);
      if (v >= 5)
        out.String("");
      out.I32(-1), out.F64(0), out.F64(0);
      if (v >= 5)
        out.String("");
      if (v >= 7)
        out.I32(0), out.I32(0);
    }
    // A 32-bit 0 or 1 says whether an ActiveX record follows. Inside it the CLSID exists from
    // version 6 and the list of chosen properties from version 3.
    if (v >= 2) {
      out.I32(c.ocx ? 1 : 0);
      if (c.ocx) {
        out.String("Fehlt.Control.1");
        out.String("Fehlt");
        if (v >= 6)
          out.Guid(f.guid);
        out.U16(1);
        WriteOcxMemberRef(out, {-1, 5, 1});
        out.U16(0);
        if (v >= 3)
          out.U16(1), out.I32(-501);
      }
    }
    if (v >= 8)
      out.I16(4);
  }
  return out.Take();
}

TEST(DllDescFile, OlderVersionsReadWithTheirGates) {
  // Two sets of settings, because whether versions before 14 are accepted depends on InternalUse;
  // the older files below are read with internal and the newer ones with ordinary.
  MemorySettings internal;
  internal.SetNumber("", "InternalUse", 1);
  MemorySettings ordinary;

  // Version 4: the pin names stand in the I/O functions and reach the references to functions
  // of the classes read before.
  {
    OldFile f(4);
    // The pairs are class id, function id. Class 1 already refers to function 1 of class 2, whose
    // record comes later, which makes the order of reading visible.
    f.classes = {{1, -2, {{1, kIoInput, "ein", "aus"}}, {{-2, -1}, {1, 1}, {2, 1}}},
                 {2, 1, {{1, kIoOutput, "rein", "raus"}}, {{1, 1}, {2, 1}}}};
    std::unique_ptr<CDllDesc> doc;
    ASSERT_EQ(Read(WriteOld(f), &internal, &doc), 0);
    const CElemDesc* first = doc->FindClass(1);
    EXPECT_EQ(first->FindFuncRef(1, 1)->inputName, "ein");
    EXPECT_EQ(first->FindFuncRef(1, 1)->outputName, "aus");
    EXPECT_EQ(first->FindFuncRef(1, 2)->inputName, "") << "class 2 comes later in the file";
    EXPECT_EQ(doc->FindClass(2)->FindFuncRef(1, 2)->outputName, "raus");
    EXPECT_EQ(doc->FindClass(2)->FindFuncRef(1, 1)->inputName, "ein");
    EXPECT_EQ(doc->FindClass(2)->pinRaster, 1) << "no raster before version 8";
  }
  // Versions 2 and 5: the ActiveX record without properties, and without CLSID (taken from
  // the ProgID, which no control here registers: its choice is kept all the same).
  for (int v : {2, 5}) {
    SCOPED_TRACE(v);
    OldFile f(v);
    f.classes = {{1, -5, {}, {}, true}};
    std::unique_ptr<CDllDesc> doc;
    ASSERT_EQ(Read(WriteOld(f), &internal, &doc), 0);
    const COcxTypeInfo* ocx = doc->FindClass(1)->ocxControl.get();
    ASSERT_NE(ocx, nullptr);
    EXPECT_EQ(ocx->chosenMethods, (std::vector<OcxMemberRef>{{-1, 5, 1}}));
    // Version 2 ends the ActiveX record before the properties, while version 5 has the single one
    // that WriteOld puts out.
    EXPECT_EQ(ocx->chosenProperties.size(), v >= 3 ? 1u : 0u);
    EXPECT_EQ(ocx->clsid, GUID{});
  }
  // Version 8: the compiler is the options' two low bits.
  {
    // 0x51 splits into the two low bits, 0x51 & 3 = 1, and the remaining options 0x50.
    OldFile f(8, 0x51);
    std::unique_ptr<CDllDesc> doc;
    ASSERT_EQ(Read(WriteOld(f), &internal, &doc), 0);
    EXPECT_EQ(doc->dllData.options, 0x50u);
    EXPECT_EQ(doc->dllData.compiler, 1);
  }
  // Version 13: only in the internal mode; its folders; a new GUID on its first save.
  {
    OldFile f(13);
    std::unique_ptr<CDllDesc> doc;
    EXPECT_EQ(Read(WriteOld(f), &ordinary, &doc), kMddUnknownVersion);
    EXPECT_EQ(doc, nullptr);
    ASSERT_EQ(Read(WriteOld(f), &internal, &doc), 0);
    EXPECT_EQ(GetDocumentFileVersion(), 13);
    EXPECT_EQ(doc->folders[1], "C:\\src");
    EXPECT_EQ(doc->applicationKey, "Tolqide");
    EXPECT_EQ(doc->dllData.compiler, 2);
    // Writing changes the document too: the new GUID is placed in doc as well as in the bytes. The
    // comparison with f.guid therefore has to come after this call.
    const Bytes saved = WriteDocumentImage(*doc);
    EXPECT_NE(doc->projectGuid, f.guid);
    EXPECT_EQ(std::memcmp(&saved[kGuidAt], &doc->projectGuid, sizeof(GUID)), 0);
  }
  // Version 14: no key (the document keeps "Tolqide"); saved as 15 with the key and its GUID.
  {
    OldFile f(14);
    std::unique_ptr<CDllDesc> doc;
    ASSERT_EQ(Read(WriteOld(f), &ordinary, &doc), 0);
    EXPECT_EQ(doc->applicationKey, "Tolqide");
    const Bytes saved = WriteDocumentImage(*doc);
    EXPECT_EQ(doc->projectGuid, f.guid);
    // The text has 14 characters in a field of 16, so the zeros behind it end the string here.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(saved.data())), "V1.0001 (Tolq)");
    EXPECT_EQ(I32At(saved, kKeyAt), 7);
  }
  // Version 15 from the test writer: what the document's own writer writes.
  {
    OldFile f(15);
    f.classes = {{1, -2, {{1, kIoInput, "", ""}}, {{-2, -1}, {1, 1}}}};
    std::unique_ptr<CDllDesc> doc;
    ASSERT_EQ(Read(WriteOld(f), &ordinary, &doc), 0);
    EXPECT_EQ(doc->applicationKey, "Key");
    // Holds the hand-written layout against the real writer. If the two drifted apart, the tests
    // of older versions would rest on a wrong layout. Equality also requires that the GUID is
    // kept.
    EXPECT_EQ(WriteDocumentImage(*doc), WriteOld(f));
  }
}

// A new document already has the key "Tolqide", so the reader must overwrite it with the empty
// text. Length 0 is valid for the key, whereas a vendor text of length 0 is refused as damaged.
TEST(DllDescFile, AnEmptyApplicationKeyReadsBackEmpty) {
  MemorySettings settings;
  auto doc = NewDocument(&settings);
  doc->applicationKey.clear();
  const Bytes file = WriteDocumentImage(*doc);
  EXPECT_EQ(I32At(file, kKeyAt), 0);
  std::unique_ptr<CDllDesc> read;
  ASSERT_EQ(Read(file, &settings, &read), 0);
  EXPECT_EQ(read->applicationKey, "");
}

// --- damaged files -----------------------------------------------------------------------------

// A chain of `length` user types, each type's only member the next (the last an Integer).
void AddTypeChain(CDllDesc& doc, int length) {
  // The end of the chain. With length 3, T0 contains T1, T1 contains T2 and T2 contains this type,
  // which gives three nested user types. Each type refers to one further back in the file, so
  // nesting can only be judged once all are read.
  constexpr std::int32_t kInteger = 3;
  for (int i = 0; i < length; ++i) {
    CTypDesc* type = doc.NewType(kFirstUserTypeId + i);
    type->typeName = "T" + std::to_string(i);
    type->formatFlags = kNewUserTypeFormat;
    type->members.Append(new CTypMemberDesc(0, i + 1 < length ? kFirstUserTypeId + i + 1 : kInteger, "m", ""));
  }
}

TEST(DllDescFile, DamagedFilesAreRefusedAndLeaveTheOpenDocument) {
  MemorySettings settings;
  const Bytes empty = WriteDocumentImage(*NewDocument(&settings));  // no types, no classes
  auto withType = NewDocument(&settings);
  withType->NewType(257)->typeName = "T";
  const Bytes oneType = WriteDocumentImage(*withType);
  const std::size_t typeAt = kClassCountAt;  // the type record takes the class count's place

  // The document's own writer puts out inconsistent records without complaint, so most kinds of
  // damage can be made by changing a document instead of patching offsets.
  auto documentWith = [&](auto&& change) {
    auto doc = NewDocument(&settings);
    change(*doc);
    return WriteDocumentImage(*doc);
  };
  // Both classes are created under a valid base and baseId is overwritten afterwards, so NewClass
  // never works with the bad value. For example, (2, 1, 2) makes classes 1 and 2 each other's
  // base.
  auto twoClasses = [&](std::int32_t firstBase, std::int32_t secondBase, std::int32_t secondId) {
    return documentWith([&](CDllDesc& doc) {
      doc.NewClass(doc.FindClass(-2), 1)->baseId = firstBase;
      doc.NewClass(doc.FindClass(-2), secondId)->baseId = secondBase;
    });
  };
  auto unknownVersion = empty;
  unknownVersion[3] = 'X';

  const struct {
    // The codes tell the kinds of failure apart: -4 for damaged structure, -20 for an unknown
    // version, -52 for bases that do not lead to a root and -54 for types nested too deep.
    const char* what;
    Bytes file;
    int code;
  } cases[] = {
      {"empty", {}, -4},
      {"shorter than the version text", Bytes(empty.begin(), empty.begin() + 10), -4},
      {"an unknown version text, nothing after it", Bytes(unknownVersion.begin(), unknownVersion.begin() + 16), -20},
      {"version 13 outside the internal mode", [&] {
         Bytes f = empty;
         // This version text is as long as the current one, 14 characters, so it replaces it
         // completely and the two zeros behind it stay.
         std::memcpy(f.data(), "Version 3.4003", 14);
         return f;
       }(), -20},
      {"a negative key length", Patched(empty, kKeyAt, -1), -4},
      {"a key beyond the file", Patched(empty, kKeyAt, 1 << 30), -4},
      {"a vendor text of length 0", Patched(empty, kVendorAt, 0), -4},
      {"a negative vendor text length", Patched(empty, kVendorAt, -7), -4},
      {"a vendor text beyond the file", Patched(empty, kVendorAt, 100000), -4},
      {"a vendor text beyond its field",
       documentWith([](CDllDesc& d) { d.vendor.texts[3] = std::string(1000, 's'); }), -4},
      {"a processor name beyond its field",
       documentWith([](CDllDesc& d) { d.processors.Add(std::string(100, 'p'), "k"); }), -4},
      {"a processor count beyond the file", [&] {
         Bytes f = empty;
         f[kProcessorsAt] = 0xff;
         return f;
       }(), -4},
      {"a negative type count", Patched(empty, kTypeCountAt, -1), -4},
      {"a type count beyond the file", Patched(empty, kTypeCountAt, 0x7fffffff), -4},
      {"a class count beyond the file", Patched(empty, kClassCountAt, 1000), -4},
      // The type record: id, name "T", empty comment, three flags words, then the member count.
      {"a member count beyond the file", Patched(oneType, typeAt + 4 + 6 + 5 + 12, 0x10000000), -4},
      {"a type name beyond the file", Patched(oneType, typeAt + 4, 0x7ffffff0), -4},
      {"a user type with a standard id", Patched(oneType, typeAt, 20), -4},
      {"a type id twice", documentWith([](CDllDesc& d) {
         d.NewType(300);
         d.NewType(300);
       }), -4},
      {"a class id twice", twoClasses(-2, -2, 1), -4},
      {"a class with a standard id",
       Patched(documentWith([](CDllDesc& d) { d.NewClass(d.FindClass(-2), 1); }), kClassCountAt + 4, -3), -4},
      {"types nested deeper than the pin formats may", documentWith([](CDllDesc& d) {
         // One type more than the limit; a chain of exactly kMaxTypeNesting is read successfully
         // in the test after this one.
         AddTypeChain(d, kMaxTypeNesting + 1);
       }), -54},
      {"a missing base", twoClasses(-2, 99, 2), -52},
      {"bases in a circle", twoClasses(2, 1, 2), -52},
      {"its own base", twoClasses(-2, 2, 2), -52},
      // The class record: count, ids and flags, four empty names, no info, no symbol, then the
      // function count.
      {"a function count beyond the file",
       Patched(documentWith([](CDllDesc& d) { d.NewClass(d.FindClass(-2), 1); }), kClassCountAt + 4 + 12 + 4 * 5 + 8,
               0x01000000),
       -4},
      {"an info block longer than its bytes", documentWith([](CDllDesc& d) {
         // Two letters, the length 3 as four bytes with the lowest first, then the three bytes
         // themselves. The patch below changes only that length.
         const std::uint8_t packed[] = {'P', 'K', 3, 0, 0, 0, 1, 2, 3};
         CElemDesc* cls = d.NewClass(d.FindClass(-2), 1);
         cls->SetInfoText(packed);
         cls->infoText[2] = 9;  // says 9 bytes, has 3
       }), -4},
      {"an info text without its zero", documentWith([](CDllDesc& d) {
         CElemDesc* cls = d.NewClass(d.FindClass(-2), 1);
         cls->SetInfoText("abc");
         cls->infoText.back() = 'd';
       }), -4},
      {"an ActiveX member count beyond the file", [&] {
         Bytes f = documentWith([](CDllDesc& d) {
           CElemDesc* cls = d.NewClass(d.FindClass(-5), 1);
           cls->ocxControl = std::make_unique<COcxTypeInfo>();
           cls->ocxControl->progId = "A.B";
           cls->ocxControl->name = "A";
           cls->ocxControl->chosenMethods.resize(3);
         });
         // From the end: raster, property and event counts, three methods, their count.
         const std::size_t countAt = f.size() - 2 - 2 - 2 - 3 * 12 - 2;
         // Both bytes of the count become 0xff, so it claims 65535 methods of 12 bytes each,
         // 786420 bytes where only a few dozen are left.
         f[countAt] = f[countAt + 1] = 0xff;
         return f;
       }(), -4},
      {"an ActiveX ProgID beyond its field", documentWith([](CDllDesc& d) {
         CElemDesc* cls = d.NewClass(d.FindClass(-5), 1);
         cls->ocxControl = std::make_unique<COcxTypeInfo>();
         cls->ocxControl->progId = std::string(256, 'x');
         cls->ocxControl->name = "A";
       }), -4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Plays the document already open in the editor. The reader gets its owning pointer and may
    // replace it only after the whole file has proved sound.
    auto open = std::make_unique<CDllDesc>(&settings);
    CDllDesc* before = open.get();
    EXPECT_EQ(Read(c.file, &settings, &open), c.code);
    EXPECT_EQ(open.get(), before) << "the open document stays";
  }
}

// Types nested as deep as the pin formats may are read; so is the same document imported.
TEST(DllDescFile, TypesNestedAsDeepAsThePinFormatsMayAreRead) {
  MemorySettings settings;
  auto doc = NewDocument(&settings);
  AddTypeChain(*doc, kMaxTypeNesting);
  const Bytes file = WriteDocumentImage(*doc);
  std::unique_ptr<CDllDesc> read;
  ASSERT_EQ(Read(file, &settings, &read), 0);
  EXPECT_NE(read->FindType(kFirstUserTypeId + kMaxTypeNesting - 1), nullptr);
  auto target = NewDocument(&settings);
  EXPECT_EQ(target->ImportTypes(file), 0);

  // A type among its own members (the editor allows it; it never becomes a pin format) adds
  // no depth below itself.
  auto circle = NewDocument(&settings);
  // The chain already uses the full depth, so if either circular member counted as another level,
  // the file would be refused with -54.
  AddTypeChain(*circle, kMaxTypeNesting);
  circle->FindType(kFirstUserTypeId)->members.Append(new CTypMemberDesc(1, kFirstUserTypeId, "m2", ""));
  circle->FindType(kFirstUserTypeId + 1)->members.Append(new CTypMemberDesc(1, kFirstUserTypeId, "m2", ""));
  ASSERT_EQ(Read(WriteDocumentImage(*circle), &settings, &read), 0);
}

// A document whose classes form one chain of bases reads in time linear in its classes: ten
// times the classes cost about ten times as much (a walk to the root for each class with a
// search of the class list at each step would make it a thousand times).
TEST(DllDescFile, AChainOfBaseClassesReadsInLinearTime) {
  MemorySettings settings;
  auto chainOf = [&](int classes) {
    auto doc = NewDocument(&settings);
    CElemDesc* base = doc->FindClass(kClassElemObject);
    // Each class derives from the one before, so the last of 2000 has 2000 steps to its root, the
    // worst case for checking bases.
    for (int i = 0; i < classes; ++i)
      base = doc->NewClass(base, kFirstUserClassId + i);
    return WriteDocumentImage(*doc);
  };
  const Bytes shortChain = chainOf(200);
  const Bytes longChain = chainOf(2000);
  auto read = [&](const Bytes& file) {
    std::unique_ptr<CDllDesc> doc;
    // Reads the plain bytes without the guarded copy used by Read, so copying does not enter the
    // measured cost.
    EXPECT_EQ(ReadDocumentImage(file, &settings, DocumentUse::kImport, &doc), 0);
  };
  // Lies between the roughly 10 expected of linear cost and the 100 of quadratic cost, which
  // leaves room for timing noise without letting a quadratic reader pass.
  constexpr double kMostRatio = 30.0;
  const double ratio = tolq::testing::CostRatio(kMostRatio, [&] { read(shortChain); }, [&] { read(longChain); });
  RecordProperty("cost_ratio", std::to_string(ratio));
  EXPECT_LT(ratio, kMostRatio);
}

TEST(DllDescFile, EveryCutOfAFileIsRefused) {
  MemorySettings settings;
  const Bytes file = WriteDocumentImage(*RichDocument(&settings));
  // Every cut ends inside a record or at its boundary: no prefix of a sound file is one. The
  // fixed fields of the head are cut around their boundaries, everything after them at every
  // byte. Each prefix is placed to end at the guard page of one buffer.
  std::vector<std::size_t> cuts = {0, 1, 15, 16, 17, 31, 32, 287, 288, 547, 548, kRegenAt - 1};
  // Stops one byte short of the full size, since the complete file is valid and is checked
  // separately at the end.
  for (std::size_t size = kRegenAt; size < file.size(); ++size)
    cuts.push_back(size);
  GuardedBuffer guarded(file);
  for (std::size_t size : cuts) {
    // Shifts the start so that start + size is the end of the buffer for each length. The prefix
    // moves with every cut and must be copied again each time.
    std::uint8_t* start = guarded.data() + file.size() - size;
    std::memcpy(start, file.data(), size);
    std::unique_ptr<CDllDesc> doc;
    const int rc = ReadDocumentImage({start, size}, &settings, DocumentUse::kOpen, &doc);
    // ASSERT stops at the first wrong cut; otherwise one mistake could report thousands of
    // lengths.
    ASSERT_EQ(rc, -4) << "cut at " << size << " of " << file.size();
  }
  std::unique_ptr<CDllDesc> doc;
  EXPECT_EQ(Read(file, &settings, &doc), 0) << "the whole file is sound";
}

TEST(DllDescFile, SavingReplacesTheFileOnlyWhenWhole) {
  TempFolder temp;
  MemorySettings settings;
  auto doc = RichDocument(&settings);
  // The space and the umlaut in the name check that the path reaches the file system unchanged on
  // both saving and reading.
  const std::string path = temp.Path("Lib Ä.mdd");
  ASSERT_EQ(WriteDocumentFile(*doc, path), 0);
  EXPECT_EQ(doc->state, 0u);
  EXPECT_EQ(GetDocumentFileVersion(), 15);
  std::unique_ptr<CDllDesc> read;
  ASSERT_EQ(ReadDocumentFile(path, &settings, DocumentUse::kOpen, &read), 0);
  EXPECT_EQ(read->FindClass(3)->codeFileName, "Zaehler3");

  EXPECT_EQ(ReadDocumentFile(temp.Path("fehlt.mdd"), &settings, DocumentUse::kOpen, &read), -2);
  // The read-only attribute makes replacing the existing file fail, which is one of the two ways
  // to get -3 here; the other is a folder that does not exist.
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
  // The successful save above has reset the state to 0, so it must be set again before a failed
  // save can show that it leaves the mark in place.
  doc->SetChanged();
  EXPECT_EQ(WriteDocumentFile(*doc, path), -3);
  EXPECT_EQ(doc->state, kDocChanged) << "a failed save leaves the document changed";
  // Restored so that the file can be deleted again together with the temporary folder.
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(WriteDocumentFile(*doc, temp.Path("kein Ordner\\x.mdd")), -3);
}

}  // namespace
