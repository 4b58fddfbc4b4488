// What the report components store: saved, read and saved again byte for byte with settings
// that are not the defaults, drawing the same afterwards; and damaged states read without
// reading past them, keeping the defaults where a record is not whole.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Frame.h"
#include "testing/framework/GuardedBuffer.h"
#include "LabelField.h"
#include "PrintPage.h"
#include "ReportFixture.h"
#include "testing/framework/SavedState.h"

namespace {

using namespace tolq::rept;
using namespace tolq::rept::testing;
using tolq::testing::SavedState;
using tolq::testing::StateImage;

// Builds saved states from a newly constructed component, overwrites single records in them and
// checks what a component loaded from the result holds. DefaultImage supplies the valid starting
// image and Loaded reads bytes into a new component; ExpectRoundTrip and RunDamages use Loaded for
// intact and for spoilt states. The spoilt records are the component's own, while the level is
// kept in the framework's sections, so finding kSavedLevel after a load shows that reading got
// past the damage to those sections.
constexpr short kSavedLevel = 2;

template <class T>
std::vector<BYTE> BytesOf(const T& value) {
  // The object's memory is copied as it lies, padding included, so T has to be a plain number or
  // struct. std::int32_t{6} becomes the four bytes 06 00 00 00.
  const auto* p = reinterpret_cast<const BYTE*>(&value);
  return std::vector<BYTE>(p, p + sizeof value);
}
// The size is the caller's and decides whether the terminator is part of the record: "Version
// 09.0000" has 15 characters, so 16 includes it, while "xyz" with 3 leaves it out. It must not
// exceed the literal with its terminator.
std::vector<BYTE> TextBytes(const char* text, std::size_t size) {
  return std::vector<BYTE>(reinterpret_cast<const BYTE*>(text), reinterpret_cast<const BYTE*>(text) + size);
}

class ReportState : public ReportFixture {
 public:
  // The state of a new component of class C at level 2, taken apart.
  template <class C>
  StateImage DefaultImage() {
    C component;
    // The level is raised step by step, one message per level, before saving; the tests look for
    // this level again after loading.
    for (short i = 0; i < kSavedLevel; ++i)
      Standard(&component, STDMSG_LEVELUP);
    return StateImage::Of(SavedState(component));
  }
  // A new component of class C that read `bytes` from a buffer ending before a no-access page.
  template <class C>
  std::unique_ptr<C> Loaded(const std::vector<BYTE>& bytes) {
    auto component = std::make_unique<C>();
    // The buffer goes out of scope on return while the component lives on, so the component must
    // hold its own copies of whatever it needs from the bytes.
    GuardedBuffer guarded(bytes);
    // Damaged states have to load with result 0 as well. This is an EXPECT because gtest's ASSERT
    // macros cannot be used in a function that returns a value.
    EXPECT_EQ(component->LoadState(guarded.data(), static_cast<int>(bytes.size())), 0);
    return component;
  }
  template <class C>
  std::vector<BYTE> Drawn(C& component, int width, int height) {
    // Each call paints into a bitmap of its own, so comparing two results compares the whole
    // pictures, byte for byte.
    Dib dib(width, height);
    DrawInto(&component, dib);
    return dib.Bytes();
  }
  // Saved, read into a new one and saved again: both the same as `bytes`, drawing the same.
  template <class C>
  void ExpectRoundTrip(const std::vector<BYTE>& bytes, int width, int height) {
    auto first = Loaded<C>(bytes);
    const std::vector<BYTE> saved = SavedState(*first);
    // This comparison with the input is the one that notices a setting lost in the first load.
    // Comparing only the two later saves would pass if both had fallen back to the same defaults.
    EXPECT_EQ(saved, bytes);
    auto second = Loaded<C>(saved);
    EXPECT_EQ(SavedState(*second), saved);
    EXPECT_EQ(Drawn(*second, width, height), Drawn(*first, width, height));
    EXPECT_EQ(second->GetLevel(), kSavedLevel);
  }
};

// Label records: version, LOGFONT, alignment, length, text.
enum LabelRecord { kLabelVersion, kLabelFont, kLabelAlignment, kLabelLength, kLabelText };

LOGFONTA CourierBold() {
  // Face and weight are set apart from the default font, whose face name is "Arial", so that a
  // lost font record shows.
  LOGFONTA font = DefaultReportFont(-16);
  font.lfWeight = FW_BOLD;
  std::strcpy(font.lfFaceName, "Courier New");
  return font;
}

// Writes the four records after the version, which stays as the component saved it. `first` is the
// index of the label's version record: 0 for a label, 1 for a text field, which puts its own
// version in front. The image must already hold the records up to first + kLabelText.
void SetLabelRecords(StateImage* image, std::size_t first, const LOGFONTA& font, std::int32_t alignment,
                     const char* text) {
  image->own[first + kLabelFont] = BytesOf(font);
  image->own[first + kLabelAlignment] = BytesOf(alignment);
  // The stored length counts the terminator: "Seite [PAGE]" has 12 characters and is stored as 13.
  image->own[first + kLabelLength] = BytesOf(static_cast<std::int32_t>(std::strlen(text) + 1));
  image->own[first + kLabelText] = TextBytes(text, std::strlen(text) + 1);
}

TEST_F(ReportState, NonDefaultSettingsSurviveSaveAndLoad) {
  {
    SCOPED_TRACE("label");
    StateImage image = DefaultImage<CBezeichnungsfeld>();
    // Checked with ASSERT, because SetLabelRecords indexes the records and must not run on an
    // image with fewer of them.
    ASSERT_EQ(image.own.size(), 5u);
    SetLabelRecords(&image, 0, CourierBold(), kAlignCentre, "Seite [PAGE]");
    ExpectRoundTrip<CBezeichnungsfeld>(image.Bytes(), 120, 30);
    EXPECT_EQ(Loaded<CBezeichnungsfeld>(image.Bytes())->Text(), "Seite [PAGE]");
  }
  {
    SCOPED_TRACE("text field");
    StateImage image = DefaultImage<CTextfeld>();
    // One version record of the text field plus the label's five.
    ASSERT_EQ(image.own.size(), 6u);
    SetLabelRecords(&image, 1, CourierBold(), kAlignRight, "Summe\t[PAGE] von [PAGES]");
    ExpectRoundTrip<CTextfeld>(image.Bytes(), 120, 30);
    auto field = Loaded<CTextfeld>(image.Bytes());
    EXPECT_EQ(field->Alignment(), kAlignRight);
    EXPECT_STREQ(field->Font().lfFaceName, "Courier New");
  }
  {
    SCOPED_TRACE("print page");
    StateImage image = DefaultImage<CDruckseite>();
    PrintSettings settings = DefaultPrintSettings();
    settings.paper = 8;
    settings.orientation = kLandscape;
    settings.marginLeft = settings.marginTop = settings.marginRight = settings.marginBottom = 80;
    settings.printAfterChoice = 0;
    // The page keeps all its settings in a single record, so changing one means replacing the
    // whole block.
    image.own[0] = BytesOf(settings);
    ExpectRoundTrip<CDruckseite>(image.Bytes(), 1700, 1200);
    auto page = Loaded<CDruckseite>(image.Bytes());
    // Both settings are needed for this size: the default page is 840 by 1188, and paper 8 in
    // portrait would have the two sides exchanged.
    EXPECT_EQ(page->LogicalRect().right, 1680);
    EXPECT_EQ(page->LogicalRect().bottom, 1188);
  }
  {
    SCOPED_TRACE("frame");
    StateImage image = DefaultImage<CRahmen>();
    // 6 is accepted and must survive, whereas the damaged states below show that 7 already falls
    // back to the default.
    image.own[1] = BytesOf(std::int32_t{6});
    image.own[2] = BytesOf(RGB(0, 0, 255));
    ExpectRoundTrip<CRahmen>(image.Bytes(), 200, 200);
    auto frame = Loaded<CRahmen>(image.Bytes());
    EXPECT_EQ(frame->Width(), 6);
    EXPECT_EQ(frame->Color(), RGB(0, 0, 255));
  }
}

// One damaged state: how the records are spoilt and what the component then holds.
template <class C>
struct Damage {
  // Shown by SCOPED_TRACE, so that a failure names the damage it belongs to.
  const char* what;
  // Receives a private copy of the good image and may change or shorten its records.
  std::function<void(StateImage&)> spoil;
  // Sees the component after loading and states which values were kept and which were still read.
  std::function<void(const C&)> check;
};

template <class C>
void RunDamages(ReportState& test, const StateImage& good, const std::vector<Damage<C>>& damages,
                std::unique_ptr<C> (ReportState::*load)(const std::vector<BYTE>&)) {
  for (const Damage<C>& damage : damages) {
    SCOPED_TRACE(damage.what);
    // A new copy for each case keeps the damages from adding up.
    StateImage image = good;
    damage.spoil(image);
    // `load` points to the fixture's Loaded for this class, so a read beyond the end of the spoilt
    // bytes runs into the no-access page.
    std::unique_ptr<C> component = (test.*load)(image.Bytes());
    damage.check(*component);
    EXPECT_EQ(component->GetLevel(), kSavedLevel) << "the framework's sections are still found";
  }
}

TEST_F(ReportState, DamagedLabelStatesKeepTheDefaults) {
  StateImage good = DefaultImage<CTextfeld>();
  // Font, alignment and text all differ from the defaults "Arial", left and "Tolq", so each check
  // can tell a value that was read from one that was kept.
  SetLabelRecords(&good, 1, CourierBold(), kAlignCentre, "abcdef");
  const std::size_t o = 1;  // the text field's own version comes first
  // The text obeys both its length record and the bytes present: a length of 1000 still gives
  // "abcdef", 3 cuts it to "abc", and a negative or incomplete length leaves "Tolq". In the font,
  // the face name starts at byte 28 and takes 32 bytes; filled with W throughout, it must come out
  // as 31 characters and a terminator.
  const std::vector<Damage<CTextfeld>> damages = {
      {"the text field's version differs: read anyway",
       [](StateImage& i) { i.own[0] = TextBytes("Version 09.0000", 16); },
       [](const CTextfeld& f) { EXPECT_EQ(f.Text(), "abcdef"); }},
      {"the label's version differs",
       [&](StateImage& i) { i.own[o + kLabelVersion] = TextBytes("Version 01.0001", 16); },
       [](const CTextfeld& f) {
         // A foreign label version rejects font, alignment and text together, unlike a foreign
         // text field version, which is passed over.
         EXPECT_EQ(f.Text(), "Tolq");
         EXPECT_EQ(f.Alignment(), kAlignLeft);
         EXPECT_STREQ(f.Font().lfFaceName, "Arial");
       }},
      {"a version record of 3 bytes",
       [&](StateImage& i) { i.own[o + kLabelVersion] = TextBytes("Ver", 3); },
       [](const CTextfeld& f) { EXPECT_EQ(f.Text(), "Tolq"); }},
      {"a LOGFONT of 59 bytes",
       [&](StateImage& i) { i.own[o + kLabelFont].resize(59); },
       [](const CTextfeld& f) {
         // LOGFONTA takes 60 bytes, so one is missing. The font falls back as a whole, although
         // the face name "Courier New" would still be complete in the remaining bytes.
         EXPECT_STREQ(f.Font().lfFaceName, "Arial");
         EXPECT_EQ(f.Text(), "abcdef") << "the records after it are read";
       }},
      {"a face name without terminator",
       [&](StateImage& i) { std::memset(&i.own[o + kLabelFont][28], 'W', LF_FACESIZE); },
       [](const CTextfeld& f) { EXPECT_EQ(std::strlen(f.Font().lfFaceName), LF_FACESIZE - 1u); }},
      {"an alignment of 3 bytes",
       [&](StateImage& i) { i.own[o + kLabelAlignment].resize(3); },
       [](const CTextfeld& f) { EXPECT_EQ(f.Alignment(), kAlignLeft); }},
      {"a length of 2 bytes",
       [&](StateImage& i) { i.own[o + kLabelLength].resize(2); },
       [](const CTextfeld& f) { EXPECT_EQ(f.Text(), "Tolq"); }},
      {"a length beyond the text",
       [&](StateImage& i) { i.own[o + kLabelLength] = BytesOf(std::int32_t{1000}); },
       [](const CTextfeld& f) { EXPECT_EQ(f.Text(), "abcdef"); }},
      {"a length short of the text",
       [&](StateImage& i) { i.own[o + kLabelLength] = BytesOf(std::int32_t{3}); },
       [](const CTextfeld& f) { EXPECT_EQ(f.Text(), "abc"); }},
      {"a negative length",
       [&](StateImage& i) { i.own[o + kLabelLength] = BytesOf(std::int32_t{-4}); },
       [](const CTextfeld& f) { EXPECT_EQ(f.Text(), "Tolq"); }},
      {"a text without terminator",
       [&](StateImage& i) { i.own[o + kLabelText] = TextBytes("xyz", 3); },
       [](const CTextfeld& f) { EXPECT_EQ(f.Text(), "xyz"); }},
  };
  RunDamages<CTextfeld>(*this, good, damages, &ReportState::Loaded<CTextfeld>);
}

TEST_F(ReportState, DamagedFrameStatesKeepTheDefaults) {
  const StateImage good = DefaultImage<CRahmen>();
  ASSERT_EQ(good.own.size(), 3u);
  const std::vector<Damage<CRahmen>> damages = {
      {"another version",
       [](StateImage& i) {
         // The width is changed along with the version: the default image already holds the
         // default width, so the version alone would prove nothing.
         i.own[0] = TextBytes("Version 02.0000", 16);
         i.own[1] = BytesOf(std::int32_t{5});
       },
       [](const CRahmen& f) { EXPECT_EQ(f.Width(), kDefaultFrameWidth); }},
      {"a width of 2 bytes", [](StateImage& i) { i.own[1].resize(2); },
       [](const CRahmen& f) { EXPECT_EQ(f.Width(), kDefaultFrameWidth); }},
      {"a width of 0", [](StateImage& i) { i.own[1] = BytesOf(std::int32_t{0}); },
       [](const CRahmen& f) { EXPECT_EQ(f.Width(), kDefaultFrameWidth); }},
      {"a width of 7", [](StateImage& i) { i.own[1] = BytesOf(std::int32_t{7}); },
       [](const CRahmen& f) { EXPECT_EQ(f.Width(), kDefaultFrameWidth); }},
      {"a colour of 3 bytes", [](StateImage& i) { i.own[2].resize(3); },
       [](const CRahmen& f) { EXPECT_EQ(f.Color(), RGB(0, 0, 0)); }},
  };
  RunDamages<CRahmen>(*this, good, damages, &ReportState::Loaded<CRahmen>);
}

TEST_F(ReportState, DamagedPageStatesKeepTheDefaults) {
  const StateImage good = DefaultImage<CDruckseite>();
  ASSERT_EQ(good.own.size(), 1u);
  // Makes a spoiler that replaces the settings record with the defaults after `change` has altered
  // them, so a case differs from the defaults just in what it names.
  auto withSettings = [](std::function<void(PrintSettings&)> change) {
    // `change` is captured by copy because the returned function outlives this call.
    return [change](StateImage& i) {
      PrintSettings s = DefaultPrintSettings();
      change(s);
      i.own[0] = BytesOf(s);
    };
  };
  // Paper 9 in portrait. A landscape setting that was wrongly accepted would give 1188 by 840.
  auto isDefaultA4 = [](const CDruckseite& p) {
    EXPECT_EQ(p.LogicalRect().right, 840);
    EXPECT_EQ(p.LogicalRect().bottom, 1188);
  };
  const std::vector<Damage<CDruckseite>> damages = {
      {"another version",
       withSettings([](PrintSettings& s) {
         // Landscape is set as well, so that a block accepted despite its version would show in
         // the page size.
         std::strcpy(s.version, "Version 01.0000");
         s.orientation = kLandscape;
       }),
       isDefaultA4},
      {"a block of 43 bytes",
       [&](StateImage& i) {
         // The record is filled first and cut afterwards, since withSettings replaces it whole and
         // would undo the cut.
         withSettings([](PrintSettings& s) { s.orientation = kLandscape; })(i);
         i.own[0].resize(43);
       },
       isDefaultA4},
      {"an orientation of 5", withSettings([](PrintSettings& s) { s.orientation = 5; }),
       [&](const CDruckseite& p) {
         // An invalid orientation must neither alter the size nor remain in the settings.
         isDefaultA4(p);
         EXPECT_EQ(p.Settings().orientation, kPortrait);
       }},
      {"a paper number of 42", withSettings([](PrintSettings& s) { s.paper = 42; }), isDefaultA4},
      {"margins that leave nothing",
       withSettings([](PrintSettings& s) { s.marginLeft = s.marginRight = s.marginTop = s.marginBottom = 0x7FFFFFFF; }),
       [](const CDruckseite& p) {
         // Larger than the page of 840 by 1188, so the page's edges lie inside the bitmap.
         Dib dib(900, 1250);
         DrawRecord record{dib.Whole(), dib.dc()};
         // The check gets a const reference but OnDraw is not const. The cast is allowed because
         // Loaded created the object as non-const.
         const_cast<CDruckseite&>(p).OnDraw(SHELL_VIEW, dib.dc(), &record.rect);
         // At half height the page's own left edge is black at x = 0, and the pixel beside it has
         // to stay white.
         EXPECT_EQ(dib.Pixel(0, 600), kBlack);
         EXPECT_EQ(dib.Pixel(1, 600), kWhite) << "no margin frame";
       }},
  };
  RunDamages<CDruckseite>(*this, good, damages, &ReportState::Loaded<CDruckseite>);
}

}  // namespace
