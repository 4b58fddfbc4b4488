// The components' saved states: save, load and save again give the same bytes for every
// type with settings other than the defaults; damaged records, each loaded from a guarded
// buffer into a real element, are refused or cut to what they hold.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "testing/framework/GuardedBuffer.h"
#include "framework/LibraryServer.h"
#include "MMFixture.h"
#include "Movie.h"
#include "testing/framework/SavedState.h"
#include "Sound.h"
#include "SoundMixers.h"
#include "TolqMM.h"

namespace tolq::mm {
namespace {

using tolq::testing::SavedState;
using tolq::testing::StateImage;

std::unique_ptr<CElemObjectBase> New(int type) {
  CElemObjectUnknown* element = nullptr;
  EXPECT_EQ(CreateTolqObject(type, &element), S_OK);
  return std::unique_ptr<CElemObjectBase>(static_cast<CElemObjectBase*>(element));
}

// Loads `bytes` from a guarded buffer; LoadState's result (0: the framework's sections found).
int Load(CElemObjectBase& element, const std::vector<BYTE>& bytes) {
  GuardedBuffer guarded(bytes);
  return element.LoadState(guarded.data(), static_cast<int>(bytes.size()));
}

std::vector<BYTE> Bytes(const void* data, size_t size) {
  return std::vector<BYTE>(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size);
}

void SetSound(CSound& sound, const std::vector<BYTE>& bytes) {
  SoundSettings& s = sound.MutableSettings();
  s.loop = true;
  s.async = false;
  s.embedded = true;
  s.bytes = bytes;
  sound.SetFileName("C:\\Sounds\\klang.wav");
}

TEST(MMState, EveryTypeSavesLoadsAndSavesTheSameBytes) {
  const std::vector<BYTE> wave = testing::Wave8(1000);
  ASSERT_EQ(wave.size(), 1044u);
  std::vector<std::unique_ptr<CElemObjectBase>> written;
  auto sound = std::make_unique<CSound>();
  SetSound(*sound, wave);
  written.push_back(std::move(sound));
  auto sound2 = std::make_unique<CSound2>();
  SetSound(*sound2, wave);
  written.push_back(std::move(sound2));
  auto mix = std::make_unique<CSoundMix>();
  SetSound(*mix, wave);
  mix->MutableMix() = MixSettings{testing::Wave8(77), true, "C:\\Sounds\\rechts.wav", kMixCentred, 1};
  written.push_back(std::move(mix));
  auto list = std::make_unique<CMultiSoundMix>();
  list->SetPause(250);
  list->SetSwapChannels(1);
  written.push_back(std::move(list));
  auto movie = std::make_unique<CMovie>();
  std::strcpy(movie->MutableRecord().name, "C:\\Filme\\clip.avi");
  movie->MutableRecord().playAtOnce = 1;
  movie->MutableRecord().playBar = 1;
  written.push_back(std::move(movie));
  const int types[] = {kTypeSound, kTypeSound2, kTypeSoundMix, kTypeMultiSoundMix, kTypeMovie};

  for (size_t i = 0; i < written.size(); ++i) {
    SCOPED_TRACE(types[i]);
    const std::vector<BYTE> state = SavedState(*written[i]);
    auto read = New(types[i]);
    ASSERT_EQ(Load(*read, state), 0);
    EXPECT_EQ(SavedState(*read), state);
    EXPECT_NE(SavedState(*New(types[i])), state) << "the settings were the defaults";
  }

  // The sound's own records: the 40-byte record, the bytes, the name with its zero.
  const StateImage image = StateImage::Of(SavedState(*written[0]), 3);
  ASSERT_EQ(image.own.size(), 3u);
  ASSERT_EQ(image.own[0].size(), sizeof(SoundRecord));
  SoundRecord record;
  std::memcpy(&record, image.own[0].data(), sizeof record);
  EXPECT_STREQ(record.version, kMMVersion);
  EXPECT_EQ(record.loop, 1);
  EXPECT_EQ(record.embedded, 1);
  EXPECT_NE(record.bytesPresent, 0u);
  EXPECT_EQ(record.byteCount, 1044);
  EXPECT_NE(record.namePresent, 0u);
  EXPECT_EQ(record.async, 0);
  EXPECT_EQ(image.own[1], wave);
  EXPECT_EQ(image.own[2], Bytes("C:\\Sounds\\klang.wav", 20));
}

// A state {head, own records..., the sections of a default element of `type`}.
std::vector<BYTE> StateWith(int type, const std::vector<std::vector<BYTE>>& own) {
  StateImage image = StateImage::Of(SavedState(*New(type)));
  image.own = own;
  return image.Bytes();
}

SoundRecord GoodSoundRecord() {
  SoundRecord r{};
  std::memcpy(r.version, kMMVersion, sizeof kMMVersion);
  r.loop = 1;
  r.embedded = 1;
  r.bytesPresent = 1;
  r.byteCount = 1044;
  r.namePresent = 1;
  r.async = 0;
  return r;
}

TEST(MMState, DamagedSoundRecordsAreRefusedOrCut) {
  const SoundRecord good = GoodSoundRecord();
  const std::vector<BYTE> record = Bytes(&good, sizeof good);
  const std::vector<BYTE> wave = testing::Wave8(1000);
  const std::vector<BYTE> name = Bytes("a.wav", 6);
  SoundRecord otherVersion = good;
  otherVersion.version[9] = '2';
  SoundRecord countTooLarge = good;
  countTooLarge.byteCount = 0x7FFFFFFF;

  struct Case {
    const char* name;
    std::vector<std::vector<BYTE>> own;
    bool defaults;         // the settings stay the defaults
    size_t bytes;          // else: the sound bytes taken
    std::string fileName;  // and the name
  } cases[] = {
      {"well formed", {record, wave, name}, false, 1044, "a.wav"},
      {"another version", {Bytes(&otherVersion, sizeof otherVersion), wave, name}, true, 0, ""},
      {"a record of 39 bytes", {std::vector<BYTE>(record.begin(), record.end() - 1), wave, name}, true, 0, ""},
      {"a version text alone", {std::vector<BYTE>(record.begin(), record.begin() + 16)}, true, 0, ""},
      {"markers without records", {record}, false, 0, ""},
      {"a count the bytes' record does not hold", {Bytes(&countTooLarge, sizeof countTooLarge), wave, name}, false, 1044,
       "a.wav"},
      {"a name without terminator", {record, wave, Bytes("abc", 3)}, false, 1044, "abc"},
      {"bytes that are no wave image", {record, std::vector<BYTE>(10, 'x'), name}, false, 10, "a.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSound sound;
    ASSERT_EQ(Load(sound, StateWith(kTypeSound, c.own)), 0) << "the framework's sections were not found";
    const SoundSettings& s = sound.Settings();
    if (c.defaults) {
      EXPECT_EQ(SavedState(sound), SavedState(*New(kTypeSound)));
      continue;
    }
    EXPECT_TRUE(s.loop && s.embedded && !s.async);
    EXPECT_EQ(s.bytes.size(), c.bytes);
    EXPECT_EQ(s.name, c.fileName);
    EXPECT_EQ(s.hasName, !c.fileName.empty());
  }
  // Every cut of a saved state loads without reading past it.
  CSound full;
  SetSound(full, wave);
  const std::vector<BYTE> state = SavedState(full);
  for (size_t size = 0; size < state.size(); size += 7) {
    CSound cut;
    Load(cut, std::vector<BYTE>(state.begin(), state.begin() + static_cast<std::ptrdiff_t>(size)));
  }
}

TEST(MMState, DamagedMixerAndMovieRecords) {
  // A mixer record of 35 bytes keeps the mix settings; a mode outside 0-3 is kept as it is.
  SoundMixRecord mix{};
  std::memcpy(mix.version, kMMVersion, sizeof kMMVersion);
  mix.mode = 7;
  mix.swap = 1;
  const SoundRecord sound = GoodSoundRecord();
  SoundRecord plain = sound;
  plain.bytesPresent = plain.namePresent = 0;
  CSoundMix outside;
  ASSERT_EQ(Load(outside, StateWith(kTypeSoundMix, {Bytes(&mix, sizeof mix), Bytes(&plain, sizeof plain)})), 0);
  EXPECT_EQ(outside.Mix().mode, 7);
  EXPECT_TRUE(outside.Settings().loop);
  CSoundMix shortMix;
  ASSERT_EQ(Load(shortMix, StateWith(kTypeSoundMix, {Bytes(&mix, sizeof mix - 1), Bytes(&plain, sizeof plain)})), 0);
  EXPECT_EQ(shortMix.Mix().mode, kMixCut);

  // The list's record: 19 bytes are refused; a negative pause is kept (its play fails).
  SoundListRecord list{};
  std::memcpy(list.version, kMMVersion, sizeof kMMVersion);
  list.pauseMs = -1;
  SoundMixRecord plainMix{};
  std::memcpy(plainMix.version, kMMVersion, sizeof kMMVersion);
  for (size_t size : {sizeof list, sizeof list - 1}) {
    CMultiSoundMix multi;
    ASSERT_EQ(Load(multi, StateWith(kTypeMultiSoundMix, {Bytes(&list, size), Bytes(&plainMix, sizeof plainMix),
                                                         Bytes(&plain, sizeof plain)})),
              0);
    EXPECT_EQ(multi.Pause(), size == sizeof list ? -1 : 0);
  }

  // A movie record whose name fills all 260 bytes is cut to 259; 283 bytes are refused.
  MovieRecord movie{};
  std::memcpy(movie.version, kMMVersion, sizeof kMMVersion);
  std::memset(movie.name, 'n', sizeof movie.name);
  movie.playAtOnce = 1;
  CMovie full;
  ASSERT_EQ(Load(full, StateWith(kTypeMovie, {Bytes(&movie, sizeof movie)})), 0);
  EXPECT_EQ(std::strlen(full.Record().name), 259u);
  EXPECT_EQ(full.Record().playAtOnce, 1);
  CMovie cut;
  ASSERT_EQ(Load(cut, StateWith(kTypeMovie, {Bytes(&movie, sizeof movie - 1)})), 0);
  EXPECT_EQ(cut.Record().playAtOnce, 0);
  EXPECT_EQ(cut.Record().name[0], '\0');
}

}  // namespace
}  // namespace tolq::mm
