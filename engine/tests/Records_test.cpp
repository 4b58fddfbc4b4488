// What the static_asserts of TolqEngine.h cannot check: every CLSID and IID against the
// text of the engine contract, and the __uuidof bindings of the interfaces. (Record sizes
// and offsets are asserted in the header itself, in every translation unit.)
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TolqEngine.h"

namespace {

// StringFromGUID2 writes braces, upper-case digits and a terminator, 39 characters in all, so the
// buffer of 40 is enough. The result is plain ASCII, which makes the narrowing cast lossless.
// Expected texts must use the same braces and upper case, because they are compared as strings.
std::string GuidText(const GUID& guid) {
  wchar_t wide[40] = {};
  StringFromGUID2(guid, wide, 40);
  std::string text;
  for (const wchar_t* p = wide; *p; ++p)
    text += static_cast<char>(*p);
  return text;
}

// The guid is held by reference, so a case reads the very constant that the header declares and
// not a second copy of its value. The name serves only to identify the case in a failure message.
struct GuidCase {
  const char* name;
  const GUID& guid;
  const char* text;
};

// Comparing with literal text catches a mistyped digit that a comparison of two constants from the
// same header would miss. An id added to the engine is covered only once it has a row in this
// table.
TEST(EngineIds, EveryClsidAndIidMatchesTheContract) {
  const GuidCase cases[] = {
      {"CLSID_SystemService", CLSID_SystemService, "{9505EC3D-0FCA-4B92-8E31-AD2952317F62}"},
      {"IID_SystemService", IID_SystemService, "{CF74C19F-550D-4574-899F-DDB45B335D1F}"},
      {"CLSID_MessageEngine", CLSID_MessageEngine, "{13A481AF-A30F-4921-8834-880F699A27F3}"},
      {"IID_MessageEngine", IID_MessageEngine, "{3A8EEE08-093E-4CD7-8DBD-8369194E09BE}"},
      {"CLSID_WindowRegistry", CLSID_WindowRegistry, "{5589F87A-7811-4A7B-89C1-D9A012155AD3}"},
      {"IID_WindowRegistry", IID_WindowRegistry, "{21EA317E-0B19-4A1D-8F73-D39E7E20B615}"},
      {"CLSID_TypeLibraryMaker", CLSID_TypeLibraryMaker, "{C4CA4595-C441-44E8-8BAF-24AA56BCC0D6}"},
      {"IID_TypeLibraryMaker", IID_TypeLibraryMaker, "{0B625FB3-B322-4A10-B59C-E958020BA41E}"},
      {"CLSID_GenerationService", CLSID_GenerationService, "{D609BF2D-6B34-4D1D-96DD-4F5071C531A7}"},
      {"IID_GenerationService", IID_GenerationService, "{4ED08807-D431-4F7A-AB80-6849D575A547}"},
      {"CLSID_GenerationTransaction", CLSID_GenerationTransaction, "{4B90DA20-5749-4A7F-A554-17E4C3807D5E}"},
      {"IID_GenerationTransaction", IID_GenerationTransaction, "{55B6B2B3-D947-4A83-BA25-07AFD7666BEC}"},
      {"CLSID_GenerationCancel", CLSID_GenerationCancel, "{2EED511A-65C9-4A02-BD20-D4F744E31BBE}"},
      {"IID_GenerationCancel", IID_GenerationCancel, "{7BDDE828-D6F8-4121-B6AC-5339040A52BD}"},
      {"CLSID_PinPlacement", CLSID_PinPlacement, "{04BC2475-3FFE-4B79-86E0-6169373A48A2}"},
      {"IID_PinPlacement", IID_PinPlacement, "{CF3EE2ED-3C4D-47A5-82E3-173736E7FADD}"},
      {"CLSID_PinDefinition", CLSID_PinDefinition, "{2239374D-4AAF-4DDA-AB57-CCDD6792615F}"},
      {"IID_PinDefinition", IID_PinDefinition, "{5AC2C072-FAA9-417A-9E4D-4DCF87CB33B8}"},
      {"CLSID_FormatDescription", CLSID_FormatDescription, "{607E45AB-3B3C-433D-890C-93431F3314AE}"},
      {"IID_IFormatDescription", IID_IFormatDescription, "{337A14A4-CD80-4852-95B0-C883F78389A0}"},
      {"IID_IFormatList", IID_IFormatList, "{A865873F-7426-4047-A427-C98CE8C00424}"},
      {"CLSID_OcxTypeInfoService", CLSID_OcxTypeInfoService, "{596F49E1-2B87-11D1-9E16-0060977A5BED}"},
      {"IID_OcxTypeInfoService", IID_OcxTypeInfoService, "{596F49E0-2B87-11D1-9E16-0060977A5BED}"},
      {"CLSID_ComTypeInfoService", CLSID_ComTypeInfoService, "{596F49E3-2B87-11D1-9E16-0060977A5BED}"},
      {"IID_ComTypeInfoService", IID_ComTypeInfoService, "{596F49E2-2B87-11D1-9E16-0060977A5BED}"},
      {"IID_ITolqDll", IID_ITolqDll, "{3463C118-0DE3-4D98-984E-BF97FF5A12E8}"},
  };
  // EXPECT and not ASSERT, so that one run reports each wrong id by name instead of stopping at
  // the first.
  for (const GuidCase& c : cases)
    EXPECT_EQ(GuidText(c.guid), c.text) << c.name;
}

// __uuidof reads the id attached to the interface type, while the IID_ names are constants of
// their own. Callers may use either form, so a difference would make QueryInterface or
// CoCreateInstance ask for another interface depending on how the call was written.
TEST(EngineIds, UuidofNamesTheInterfaceIds) {
  EXPECT_TRUE(IsEqualIID(__uuidof(SystemService), IID_SystemService));
  EXPECT_TRUE(IsEqualIID(__uuidof(MessageEngine), IID_MessageEngine));
  EXPECT_TRUE(IsEqualIID(__uuidof(WindowRegistry), IID_WindowRegistry));
  EXPECT_TRUE(IsEqualIID(__uuidof(TypeLibraryMaker), IID_TypeLibraryMaker));
  EXPECT_TRUE(IsEqualIID(__uuidof(GenerationService), IID_GenerationService));
  EXPECT_TRUE(IsEqualIID(__uuidof(GenerationTransaction), IID_GenerationTransaction));
  EXPECT_TRUE(IsEqualIID(__uuidof(GenerationCancel), IID_GenerationCancel));
  EXPECT_TRUE(IsEqualIID(__uuidof(PinPlacement), IID_PinPlacement));
  EXPECT_TRUE(IsEqualIID(__uuidof(PinDefinition), IID_PinDefinition));
  EXPECT_TRUE(IsEqualIID(__uuidof(IFormatDescription), IID_IFormatDescription));
  EXPECT_TRUE(IsEqualIID(__uuidof(IFormatList), IID_IFormatList));
  EXPECT_TRUE(IsEqualIID(__uuidof(OcxTypeInfoService), IID_OcxTypeInfoService));
  EXPECT_TRUE(IsEqualIID(__uuidof(ComTypeInfoService), IID_ComTypeInfoService));
  EXPECT_TRUE(IsEqualIID(__uuidof(ITolqDll), IID_ITolqDll));
}

// Numbers that callers and stored files rely on.
static_assert(HM_DEFERREDOUTPUT == 1027 && HM_CHANGED == 1033 && HM_ENDINSTANCE == 1045 &&
              HM_ENGINETICK == 1047 && HM_GUIMESSAGE == WM_USER + 78 && HM_GUIFORWARD == 1524);
// These checks run at compile time, so a renumbered constant stops the build before a test can
// start. The watch messages run without a gap from 1067 to 1072; the stop mark is 1074, not the
// next number.
static_assert(HM_WATCHADD == 1067 && HM_WATCHVALUE == 1068 && HM_WATCHREMOVE == 1069 &&
              HM_WATCHSAVE == 1070 && HM_WATCHRESTORE == 1071 && HM_WATCHFREE == 1072 &&
              HM_WATCHSTOPMARK == 1074);
static_assert(GUIMSG_INIT == 21 && GUIMSG_MENUSELECT == 30 && GUIMSG_REPLACE == 41);
static_assert(STDMSG_DEFERREDOUTPUT == 9 && STDMSG_INSTANCEID == 11 && STDMSG_CLOSE == 15);
// FORMAT_GUIMESSAGE is negative and lies outside the range of 16 bits, so a format has to be kept
// in a wider signed type to survive unchanged.
static_assert(FORMAT_IMPULS == 5 && FORMAT_UINT32 == 20 && FORMAT_GUIMESSAGE == -65537);
// The second argument decides only the warning: ENGINE_W_REPLACED counts as success with true and
// as failure with false. ENGINE_OK passes even with false, and ENGINE_E_KEY fails even with true.
static_assert(EngineSucceeded(ENGINE_W_REPLACED, true) && !EngineSucceeded(ENGINE_W_REPLACED, false) &&
              EngineSucceeded(ENGINE_OK, false) && !EngineSucceeded(ENGINE_E_KEY, true));

// Checks two payloads by their bytes: the pulse is recognised from its data and size, with a null
// pointer rejected, and the transform's matrix must start right after the first 8 bytes.
TEST(EngineRecords, PulseAndViewTransformElements) {
  EXPECT_TRUE(IsImpuls(ImpulsData(), IMPULS_SIZE));
  EXPECT_FALSE(IsImpuls(nullptr, IMPULS_SIZE));
  ViewTransform t{};
  // All else in t is zero, so a matrix that had moved would give 0 at byte 32. 0.5 is exact in
  // binary, which allows EXPECT_EQ on doubles.
  t.m[0][3] = 0.5;  // m03: row 0, column 3 at byte 8 + 8 * 3
  double m03;
  std::memcpy(&m03, reinterpret_cast<const char*>(&t) + 8 + 8 * 3, sizeof m03);
  EXPECT_EQ(m03, 0.5);
}

}  // namespace
