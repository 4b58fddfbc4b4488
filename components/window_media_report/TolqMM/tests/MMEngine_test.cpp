// TolqMM in a real engine: every component placed from its element file, fed by recorders
// and watched on its failure output, playing through Wine's wave-out device into the capture
// files of the test sound device (tests/asoundrc); the library's entry points; the volume
// on the device seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "testing/framework/GuardedBuffer.h"
#include "engine/src/Instance.h"
#include "framework/LibraryServer.h"
#include "MMFixture.h"
#include "testing/framework/recording/LibraryInEngine.h"
#include "testing/framework/recording/RecorderWiring.h"
#include "testing/framework/recording/RecordingLibrary.h"
#include "Sound.h"
#include "SoundDevice.h"
#include "SoundMixers.h"
#include "TolqMM.h"
#include "WaveMix.h"

namespace tolq::mm {
namespace {

using tolq::engine::Instance;
using tolq::testlib::RecordingElement;
using testing::CaptureSeries;
using testing::DataOf;
using testing::TempFolder;
using testing::Wave8;
using testing::WaveBytes;

// A String and an array as they travel on a wire.
struct StringValue {
  int32_t length;
  char* text;
};
struct ArrayValue {
  int32_t dimensionCount;
  int32_t* sizes;
  void* elements;
};

struct TypeFile {
  int type;
  const char* file;
  int inputs, outputs;
};
const TypeFile kTypes[] = {{kTypeSound, "TolqMM_Sound.gec", 3, 1},
                           {kTypeMovie, "TolqMM_Movie.gec", 6, 0},
                           {kTypeSoundMix, "TolqMM_SoundMix.gec", 5, 1},
                           {kTypeMultiSoundMix, "TolqMM_MultiSoundMix.gec", 7, 1},
                           {kTypeSound2, "TolqMM_Sound2.gec", 4, 1}};

// Own inputs of the sound components.
enum Input : int { kName = 1, kPlay = 2, kStop = 3, kVolumeOrSecond = 4, kSwap = 5, kList = 6, kPause = 7 };

class MMEngine : public tolq::testlib::LibraryInEngine {
 protected:
  // The own output on which a sound component pulses when it cannot play.
  static constexpr int kFailureOutput = 1;

  MMEngine() : LibraryInEngine(CLSID_TolqMM, "multimedia.wvr") {}
  static void SetUpTestSuite() { CaptureSeries().Clear(); }
  // The test sound device before the engine: without it no capture could be heard.
  void SetUp() override {
    ASSERT_TRUE(captures.Present()) << "TOLQ_SOUND_CAPTURE is not set: the test sound device is missing";
    LibraryInEngine::SetUp();
  }
  void TearDown() override {
    StopAllSounds();
    LibraryInEngine::TearDown();
  }

  // A placed component with a source on each of its `inputs` own inputs and its failure
  // pulses counted.
  struct Placed {
    int component = 0;
    std::vector<int> sources;
    std::shared_ptr<int> failures = std::make_shared<int>(0);
  };
  Placed Place(const char* file, int inputs, bool withFailure = true) {
    Placed placed;
    const auto countFailure = [count = placed.failures](int, const void* data, int size) {
      if (data == reinterpret_cast<void*>(1) && size == 4)
        ++*count;
    };
    const auto wired = Wire(PlaceFile(file), inputs, withFailure ? kFailureOutput : 0, countFailure);
    placed.component = wired.component;
    placed.sources = wired.sources;
    return placed;
  }
  Placed PlaceSound2() { return Place("TolqMM_Sound2.gec", 4); }
  template <class C>
  C* Object(const Placed& placed) {
    return LibraryInEngine::Object<C>(placed.component);
  }
  void Pulse(const Placed& placed, int input) { Put(placed.sources.at(input - 1), reinterpret_cast<void*>(1), 4); }
  void Text(const Placed& placed, int input, const std::string& text) {
    std::string copy = text;
    StringValue value{static_cast<int32_t>(copy.size()), copy.data()};
    Put(placed.sources.at(input - 1), &value, sizeof value);
  }
  void Integer(const Placed& placed, int input, int32_t value) {
    Put(placed.sources.at(input - 1), &value, sizeof value);
  }
  // Plays and expects the capture `expected` and no pulse. An asynchronous play may leave
  // some silence after the samples (the device runs on until the player closes it).
  void ExpectCapture(const Placed& placed, const std::vector<BYTE>& expected, BYTE silence = 0x80) {
    const int before = captures.Count();
    Pulse(placed, kPlay);
    EXPECT_EQ(*placed.failures, 0);
    ExpectSamples(captures.WaitFor(before, expected.size()), expected, silence);
  }
  static void ExpectSamples(const std::vector<BYTE>& captured, const std::vector<BYTE>& expected, BYTE silence) {
    EXPECT_TRUE(testing::HoldsPlayedSamples(captured, expected, silence));
  }
  // Plays and expects one pulse and no capture.
  void ExpectFailure(const Placed& placed) {
    const int before = captures.Count();
    Pulse(placed, kPlay);
    EXPECT_EQ(*placed.failures, 1);
    EXPECT_EQ(captures.Count(), before) << "a capture appeared";
  }

  CaptureSeries captures;
  TempFolder folder;
};

TEST_F(MMEngine, LibraryCreatesItsFiveTypesAndPlacesTheirElementFiles) {
  EXPECT_EQ(GetTolqObjectCount(), 5);
  for (int type : {0, 5, 7}) {
    CElemObjectUnknown* element = nullptr;
    EXPECT_EQ(CreateTolqObject(type, &element), E_FAIL) << type;
  }
  EXPECT_TRUE(LibraryDllMain(nullptr, DLL_PROCESS_ATTACH, nullptr));
  GUID clsid{};
  EXPECT_EQ(DllGetInfo(&clsid), 5);
  EXPECT_TRUE(IsEqualGUID(clsid, CLSID_TolqMM));
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{532ED491-2E21-4E5A-A442-2BDFC070AB9C}\\InprocServer32", 0,
                          KEY_READ, &key),
            ERROR_SUCCESS)
      << "the library is not registered";
  if (key)
    RegCloseKey(key);
  for (const TypeFile& t : kTypes) {
    SCOPED_TRACE(t.file);
    CElemObjectUnknown* element = nullptr;
    ASSERT_EQ(CreateTolqObject(t.type, &element), S_OK);
    delete element;
    const int component = tolq::testlib::PlaceElementFile(*instance, t.file);
    ASSERT_NE(tolq::testlib::LibraryElement(*instance, component, CLSID_TolqMM), nullptr);
    const auto* descriptor = instance->top().Find(component)->inner->boundaryRecords.descriptor();
    EXPECT_EQ(tolq::engine::OwnPinCount(descriptor->tableB), t.inputs);
    EXPECT_EQ(tolq::engine::OwnPinCount(descriptor->tableA), t.outputs);
  }
}

// Each case ends in a capture of the sound's samples and no pulse, or in one pulse and no
// capture; the process survives them all.
TEST_F(MMEngine, SoundPlaysItsFileOrItsCopyOrSendsOnePulse) {
  const std::vector<BYTE> eight = Wave8(4000, 8000);
  const std::vector<BYTE> stereo16 = WaveBytes(16, 2, 22050, testing::Ramp16(3000));
  std::vector<BYTE> dataTooLarge = Wave8(600, 8000);
  testing::PutWord(&dataTooLarge, 40, 60000);
  const std::string eightPath = folder.Write("acht.wav", eight);
  const std::string stereoPath = folder.Write("stereo.wav", stereo16);
  const std::string textPath = folder.Write("text.wav", std::vector<BYTE>(500, 'a'));
  const std::string deletedPath = folder.Write("weg.wav", eight);

  struct Case {
    const char* name;
    const std::string* file;  // sent to input 3; null: none
    bool async;
    const std::vector<BYTE>* embedded;  // null: played from the file
    const std::vector<BYTE>* expected;  // null: one pulse
  };
  const std::string missing = folder.Path() + "\\fehlt.wav";
  const std::string directory = folder.Path();
  const std::vector<BYTE> none;
  const Case cases[] = {
      {"default settings, an 8-bit file", &eightPath, true, nullptr, &eight},
      {"synchronous", &eightPath, false, nullptr, &eight},
      {"embedded copy of a deleted file", &deletedPath, true, &eight, &eight},
      {"a 16-bit stereo file", &stereoPath, false, nullptr, &stereo16},
      {"no file name", nullptr, true, nullptr, nullptr},
      {"a missing file", &missing, true, nullptr, nullptr},
      {"a folder", &directory, true, nullptr, nullptr},
      {"a file that is not a wave file", &textPath, true, nullptr, nullptr},
      {"embedded without bytes", &eightPath, true, &none, nullptr},
      {"embedded image whose data size is larger than its bytes", &eightPath, false, &dataTooLarge, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Placed sound = PlaceSound2();
    if (c.file)
      Text(sound, kName, *c.file);
    SoundSettings& settings = Object<CSound2>(sound)->MutableSettings();
    settings.async = c.async;
    if (c.embedded) {
      settings.embedded = true;
      settings.bytes = *c.embedded;
      DeleteFileA(deletedPath.c_str());
    }
    if (c.expected)
      ExpectCapture(sound, DataOf(*c.expected), c.expected == &stereo16 ? 0 : 0x80);
    else
      ExpectFailure(sound);
    StopAllSounds();
  }
}

TEST_F(MMEngine, SynchronousPlayIsCompleteWhenTheInputReturns) {
  const std::vector<BYTE> wave = Wave8(8000, 8000);
  const Placed sound = PlaceSound2();
  Text(sound, kName, folder.Write("sync.wav", wave));
  Object<CSound2>(sound)->MutableSettings().async = false;
  const int before = captures.Count();
  Pulse(sound, kPlay);
  ExpectSamples(testing::ReadFileBytes(captures.FileName(before)), DataOf(wave), 0x80);
}

// A looping sound keeps writing until a stop on another element; once a later synchronous
// play has returned complete, the loop's capture has not grown since the stop returned.
TEST_F(MMEngine, StopOnAnotherElementEndsALoop) {
  const std::vector<BYTE> loopWave = Wave8(2000, 8000), secondWave = Wave8(500, 8000, 7);
  const Placed loop = PlaceSound2(), other = PlaceSound2(), second = PlaceSound2();
  Text(loop, kName, folder.Write("loop.wav", loopWave));
  Text(second, kName, folder.Write("second.wav", secondWave));
  Object<CSound2>(loop)->MutableSettings().loop = true;
  Object<CSound2>(second)->MutableSettings().async = false;

  const int loopIndex = captures.Count();
  Pulse(loop, kPlay);
  const std::vector<BYTE> samples = DataOf(loopWave);
  const std::vector<BYTE> twice = captures.WaitFor(loopIndex, 2 * samples.size());
  ASSERT_GE(twice.size(), 2 * samples.size()) << "the loop did not repeat";
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), twice.begin()));
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), twice.begin() + static_cast<std::ptrdiff_t>(samples.size())));

  Pulse(other, kStop);
  const size_t atStop = testing::ReadFileBytes(captures.FileName(loopIndex)).size();
  const int secondIndex = captures.Count();
  Pulse(second, kPlay);
  const std::vector<BYTE> secondCapture = captures.WaitFor(secondIndex, DataOf(secondWave).size());
  ExpectSamples(secondCapture, DataOf(secondWave), 0x80);
  EXPECT_EQ(testing::ReadFileBytes(captures.FileName(loopIndex)).size(), atStop) << "the loop went on after the stop";
  EXPECT_EQ(*loop.failures + *other.failures + *second.failures, 0);
}

// A String whose length member claims more than its text holds gives the text up to its
// zero (read from a guarded buffer); a null text or a negative length changes nothing.
TEST_F(MMEngine, FileNameTakesTheTextUpToItsZero) {
  const Placed sound = PlaceSound2();
  const std::vector<BYTE> text = {'a', '.', 'w', 'a', 'v', 0};
  GuardedBuffer guarded(text);
  StringValue longer{100, reinterpret_cast<char*>(guarded.data())};
  tolq::testlib::Feed(*instance, sound.sources.at(kName - 1), &longer, sizeof longer);
  EXPECT_EQ(Object<CSound2>(sound)->Settings().name, "a.wav");
  StringValue nullText{5, nullptr};
  tolq::testlib::Feed(*instance, sound.sources.at(kName - 1), &nullText, sizeof nullText);
  StringValue negative{-1, reinterpret_cast<char*>(guarded.data())};
  tolq::testlib::Feed(*instance, sound.sources.at(kName - 1), &negative, sizeof negative);
  EXPECT_EQ(Object<CSound2>(sound)->Settings().name, "a.wav");
}

// Counts what reaches the device; plays nothing.
class CountingDevice final : public SoundDevice {
 public:
  BOOL PlaySound(const void* sound, DWORD) override {
    plays += sound != nullptr;
    return TRUE;
  }
  UINT NumDevices() override { return devices; }
  MMRESULT SetVolume(DWORD volume) override {
    volumes.push_back(volume);
    return MMSYSERR_NOERROR;
  }
  UINT devices = 1;
  int plays = 0;
  std::vector<DWORD> volumes;
};

TEST_F(MMEngine, VolumeReachesTheDeviceOnlyInRangeAndWithADevice) {
  CountingDevice device;
  ReplaceDevice(&device);
  const Placed sound = PlaceSound2();
  for (int32_t value : {70000, -1, 65536, 32768, 0, 65535})
    Integer(sound, kVolumeOrSecond, value);
  device.devices = 0;
  Integer(sound, kVolumeOrSecond, 100);
  ReplaceDevice(nullptr);
  EXPECT_EQ(device.volumes, (std::vector<DWORD>{32768, 0, 65535}));
}

// An embedded sound saved in a diagram and opened again plays the same capture; a copy
// that is no wave image is kept, but never reaches the device.
TEST_F(MMEngine, ReopenedDiagramPlaysItsEmbeddedCopy) {
  const std::vector<BYTE> wave = Wave8(1000, 8000, 3);
  const Placed sound = PlaceSound2();
  SoundSettings& settings = Object<CSound2>(sound)->MutableSettings();
  settings.embedded = true;
  settings.async = false;
  settings.bytes = wave;
  const Placed broken = PlaceSound2();
  Object<CSound2>(broken)->MutableSettings().embedded = true;
  Object<CSound2>(broken)->MutableSettings().bytes.assign(600, 'x');

  tolq::testlib::SaveAndReopen(&instance, "tolqmm_zustand.wvr");
  Placed reopened{sound.component, {tolq::testlib::Source(*instance, sound.component, kPlay)}};
  ASSERT_EQ(Object<CSound2>(reopened)->Settings().bytes, wave);
  reopened.sources.insert(reopened.sources.begin(), 0);  // only input 2 (play) is fed
  const int before = captures.Count();
  Pulse(reopened, kPlay);
  ExpectSamples(captures.WaitFor(before, DataOf(wave).size()), DataOf(wave), 0x80);

  Placed reopenedBroken{broken.component, {0, tolq::testlib::Source(*instance, broken.component, kPlay)}};
  const int recorder = tolq::testlib::AddRecorder(
      *instance, [count = reopenedBroken.failures](RecordingElement&, SCPU*, int input, void* data, int size) {
        if (input == tolq::testlib::kValueInput && data == reinterpret_cast<void*>(1) && size == 4)
          ++*count;
      });
  tolq::testlib::WireToRecorder(*instance, broken.component, 1, recorder);
  ASSERT_EQ(Object<CSound2>(reopenedBroken)->Settings().bytes.size(), 600u);
  CountingDevice device;
  ReplaceDevice(&device);
  Pulse(reopenedBroken, kPlay);
  ReplaceDevice(nullptr);
  EXPECT_EQ(device.plays, 0);
  EXPECT_EQ(*reopenedBroken.failures, 1);
}

// A file of `size` bytes that takes no room on the disk (only its length is set): a sound
// this process cannot hold.
std::string HugeFile(const TempFolder& folder, const std::string& name, LONGLONG size) {
  const std::string path = folder / name;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  LARGE_INTEGER end{};
  end.QuadPart = size;
  EXPECT_TRUE(file != INVALID_HANDLE_VALUE && SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file))
      << path;
  CloseHandle(file);
  return path;
}

// Sizes beyond what a 32-bit process can hold, below the 4 GB a wave file may have.
constexpr LONGLONG kHugeSizes[] = {0x80000000LL, 0xFFFFFFF0LL};

TEST_F(MMEngine, MixerPlaysTheMixOfItsTwoSoundsInEveryMode) {
  const std::vector<BYTE> first = Wave8(1000, 8000, 0), second = Wave8(600, 8000, 100);
  const std::string firstPath = folder.Write("links.wav", first), secondPath = folder.Write("rechts.wav", second);
  const Placed mixer = Place("TolqMM_SoundMix.gec", 5);
  Text(mixer, kName, firstPath);
  Text(mixer, kVolumeOrSecond, secondPath);
  Object<CSoundMix>(mixer)->MutableSettings().async = false;
  auto expectedMix = [&](const std::string& a, const std::string& b, int mode) {
    UniqueGlobal block = MixTwoSounds(SoundSource::File(a), SoundSource::File(b), mode);
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(block.get()));
    std::vector<BYTE> data(bytes + 44, bytes + GlobalSize(block.get()));
    GlobalUnlock(block.get());
    return data;
  };
  for (int mode = 0; mode < kMixModeCount; ++mode) {
    SCOPED_TRACE(mode);
    Object<CSoundMix>(mixer)->MutableMix().mode = mode;
    const std::vector<BYTE> expected = expectedMix(firstPath, secondPath, mode);
    ASSERT_EQ(expected.size(), (mode == kMixCut ? 600u : 1000u) * 2);
    ExpectCapture(mixer, expected);
  }
  Integer(mixer, kSwap, 1);
  ExpectCapture(mixer, expectedMix(secondPath, firstPath, kMixCentred));

  // Two 16-bit sounds of 10000 samples: 40000 bytes, the last frame intact.
  const Placed wide = Place("TolqMM_SoundMix.gec", 5);
  Text(wide, kName, folder.Write("a16.wav", WaveBytes(16, 1, 22050, testing::Ramp16(10000, 3))));
  Text(wide, kVolumeOrSecond, folder.Write("b16.wav", WaveBytes(16, 1, 22050, testing::Ramp16(10000, -5))));
  Object<CSoundMix>(wide)->MutableSettings().async = false;
  const int before = captures.Count();
  Pulse(wide, kPlay);
  const std::vector<BYTE> captured = captures.WaitFor(before, 40000);
  ASSERT_GE(captured.size(), 40000u);
  int16_t last[2];
  std::memcpy(last, &captured[9999 * 4], sizeof last);
  EXPECT_EQ(last[0], static_cast<int16_t>(9999 * 7 + 3));
  EXPECT_EQ(last[1], static_cast<int16_t>(9999 * 7 - 5));

  // Different rates fail with one pulse and no block.
  const Placed failing = Place("TolqMM_SoundMix.gec", 5);
  Text(failing, kName, firstPath);
  Text(failing, kVolumeOrSecond, folder.Write("rate.wav", Wave8(600, 11025)));
  ExpectFailure(failing);
  EXPECT_EQ(Object<CSoundMix>(failing)->MixedBlock(), nullptr);

  // A sound too large to hold fails the same way, as first or as second sound.
  for (const LONGLONG size : kHugeSizes) {
    SCOPED_TRACE(size);
    const std::string huge = HugeFile(folder, "gross.wav", size);
    for (const bool hugeFirst : {true, false}) {
      const Placed tooLarge = Place("TolqMM_SoundMix.gec", 5);
      Text(tooLarge, kName, hugeFirst ? huge : firstPath);
      Text(tooLarge, kVolumeOrSecond, hugeFirst ? secondPath : huge);
      ExpectFailure(tooLarge);
      EXPECT_EQ(Object<CSoundMix>(tooLarge)->MixedBlock(), nullptr);
    }
  }
}

// A String array {1, &count, texts} for input 8.
struct TextArray {
  std::vector<std::string> texts;
  std::vector<StringValue> values;
  int32_t count = 0;
  ArrayValue array{};
  explicit TextArray(std::vector<std::string> list, int32_t dimensions = 1) : texts(std::move(list)) {
    for (std::string& t : texts)
      values.push_back(StringValue{static_cast<int32_t>(t.size()), t.data()});
    count = static_cast<int32_t>(values.size());
    array = ArrayValue{dimensions, &count, values.data()};
  }
};

TEST_F(MMEngine, SoundListPlaysItsListWithPausesOrSendsOnePulse) {
  const std::vector<BYTE> one = Wave8(300, 22050, 0), two = Wave8(200, 22050, 9);
  const std::string onePath = folder.Write("eins.wav", one), twoPath = folder.Write("zwei.wav", two);
  const Placed list = Place("TolqMM_MultiSoundMix.gec", 7);
  Object<CMultiSoundMix>(list)->MutableSettings().async = false;
  TextArray files({onePath, twoPath});
  tolq::testlib::Feed(*instance, list.sources.at(kList - 1), &files.array, sizeof files.array);
  Integer(list, kPause, 1000);
  const int before = captures.Count();
  Pulse(list, kPlay);
  const std::vector<BYTE> captured = captures.WaitFor(before, (11025u + 300 + 22050 + 200 + 11025) * 2);
  ASSERT_GE(captured.size(), (11025u + 300 + 22050 + 200 + 11025) * 2);
  for (size_t i = 0; i < 300; ++i) {
    ASSERT_EQ(captured[2 * (11025 + i)], one[44 + i]) << i;
    ASSERT_EQ(captured[2 * (11025 + i) + 1], one[44 + i]) << i;
  }
  EXPECT_EQ(*list.failures, 0);

  // A two-dimensional or empty array leaves the list; then the failures.
  TextArray flat({}), square({onePath}, 2);
  tolq::testlib::Feed(*instance, list.sources.at(kList - 1), &flat.array, sizeof flat.array);
  tolq::testlib::Feed(*instance, list.sources.at(kList - 1), &square.array, sizeof square.array);
  EXPECT_EQ(Object<CMultiSoundMix>(list)->List(), (std::vector<std::string>{onePath, twoPath}));

  struct Failure {
    const char* name;
    std::vector<std::string> list;
    std::string background;
  } failures[] = {
      {"a missing list file", {onePath, folder.Path() + "\\fehlt.wav"}, ""},
      {"a rate other than the background's", {onePath}, folder.Write("bg.wav", Wave8(50, 8000))},
      {"a stereo source", {folder.Write("st.wav", WaveBytes(8, 2, 22050, testing::Ramp8(100)))}, ""},
      {"a list file too large to hold", {onePath, HugeFile(folder, "gross1.wav", kHugeSizes[0])}, ""},
      {"a list file of almost 4 GB", {HugeFile(folder, "gross2.wav", kHugeSizes[1])}, ""},
      {"a background too large to hold", {onePath}, HugeFile(folder, "gross3.wav", kHugeSizes[0])},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.name);
    const Placed failing = Place("TolqMM_MultiSoundMix.gec", 7);
    TextArray paths(f.list);
    tolq::testlib::Feed(*instance, failing.sources.at(kList - 1), &paths.array, sizeof paths.array);
    if (!f.background.empty())
      Text(failing, kVolumeOrSecond, f.background);
    ExpectFailure(failing);
  }
  SCOPED_TRACE("an empty list: the one empty path it starts with");
  ExpectFailure(Place("TolqMM_MultiSoundMix.gec", 7));
}

}  // namespace
}  // namespace tolq::mm
