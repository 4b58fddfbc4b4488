/*
 * Mixes several sounds into one wave image in global memory and plays that in place of CSound's
 * single sound. The inputs and the property page only collect names, bytes and options; nothing is
 * mixed until Play, which calls MakeMix, locks the block it returns and starts it. CMultiSoundMix
 * brings its own MakeMix over a list and leaves the playing to CSoundMix. The block stays locked
 * while it may be heard, so sounds have to be stopped before ReleaseMix. In the saved state each
 * class puts its own records before those of its base class.
 */
#include "SoundMixers.h"

#include <mmsystem.h>

#include <cstring>

#include "MMRes.h"
#include "framework/Module.h"
#include "SoundDevice.h"

namespace tolq::mm {
namespace {

// The inline part of an array as it arrives.
struct WireArray {
  int32_t dimensions;
  const int32_t* sizes;
  const void* elements;
};
// A 4-byte count and two 4-byte pointers: this builds only for a 32-bit target.
static_assert(sizeof(WireArray) == 12);

// A list of more paths than this is taken for a damaged array and ignored.
constexpr int32_t kMaxListEntries = 1 << 20;

}  // namespace

// ---- CSoundMix -----------------------------------------------------------------------------
CSoundMix::CSoundMix() {
  static const OBJ_PROC inputs[] = {ToObjProc(&CSoundMix::In_SecondName), ToObjProc(&CSoundMix::In_Swap)};
  UESet(inputs, 2);
}

CSoundMix::~CSoundMix() {
  // An asynchronous play may still read the block that ReleaseMix frees.
  StopAllSounds();
  ReleaseMix();
}

void CSoundMix::In_SecondName(void* data) {
  std::string name;
  if (WireText(data, &name))
    SetSecondFileName(name);
}

void CSoundMix::In_Swap(void* data) {
  int32_t value = 0;
  if (WireInteger(data, &value))
    SetSwapChannels(value);
}

void CSoundMix::SetSecondFileName(const std::string& name) {
  mix_.name = name;
  mix_.hasName = true;
}

void CSoundMix::ReleaseMix() {
  // The lock is given up before the block is freed; with nothing held the whole call has no
  // effect.
  if (locked_)
    GlobalUnlock(mixed_.get());
  locked_ = nullptr;
  mixed_.reset();
}

UniqueGlobal CSoundMix::MakeMix() {
  const SoundSettings& first = Settings();
  const bool swap = mix_.swap != 0;
  // Either both sounds come from files or both from memory, as CSound's embedded setting says. An
  // empty result stands for a missing part, and Play turns it into the failure pulse.
  if (!first.embedded) {
    if (!first.hasName || !mix_.hasName)
      return {};
    const SoundSource a = SoundSource::File(first.name), b = SoundSource::File(mix_.name);
    // Swapping exchanges only the order of the two sounds; the mode stays.
    return swap ? MixTwoSounds(b, a, mix_.mode) : MixTwoSounds(a, b, mix_.mode);
  }
  if (first.bytes.empty() || mix_.bytes.empty())
    return {};
  const SoundSource a = SoundSource::Memory(first.bytes.data(), static_cast<uint32_t>(first.bytes.size()));
  const SoundSource b = SoundSource::Memory(mix_.bytes.data(), static_cast<uint32_t>(mix_.bytes.size()));
  return swap ? MixTwoSounds(b, a, mix_.mode) : MixTwoSounds(a, b, mix_.mode);
}

void CSoundMix::Play() {
  StopAllSounds();
  ReleaseMix();
  mixed_ = MakeMix();
  if (mixed_)
    locked_ = GlobalLock(mixed_.get());
  // Null after a failed mix as well as after a failed lock, since ReleaseMix cleared it.
  if (!locked_) {
    ReleaseMix();
    SendFailure();
    return;
  }
  // SND_NOSTOP makes the play fail rather than cut off a sound that is already running; this
  // element's former sound was stopped above. After a failure the block is kept until the next
  // play or the destructor.
  if (!PlayWithoutDefault(locked_, PlayFlags() | SND_NOSTOP | SND_MEMORY))
    SendFailure();
}

HRESULT CSoundMix::PackData() {
  const bool withBytes = Settings().embedded && !mix_.bytes.empty();
  SoundMixRecord record{};
  std::memcpy(record.version, kMMVersion, sizeof kMMVersion);
  record.bytesPresent = withBytes;
  record.byteCount = withBytes ? static_cast<int32_t>(mix_.bytes.size()) : 0;
  record.namePresent = mix_.hasName;
  record.mode = mix_.mode;
  record.swap = mix_.swap;
  WriteData(&record, sizeof record);
  if (withBytes)
    WriteData(mix_.bytes.data(), static_cast<int>(mix_.bytes.size()));
  if (mix_.hasName)
    WriteData(mix_.name.c_str(), static_cast<int>(mix_.name.size()) + 1);
  return CSound::PackData();
}

void CSoundMix::ReadMixRecords() {
  const StateRecord head = NextRecord(*this);
  // A record that is not accepted leaves mix_ as it is, and no bytes or name are looked for.
  if (!head.IsCurrent(sizeof(SoundMixRecord)))
    return;
  SoundMixRecord record;
  std::memcpy(&record, head.data, sizeof record);
  MixSettings read;
  read.mode = record.mode;
  read.swap = record.swap;
  // The embedded setting is in CSound's record, which comes later, so bytesPresent alone decides
  // here.
  if (record.bytesPresent) {
    const StateRecord bytes = NextRecord(*this);
    if (bytes.data && bytes.length > 0) {
      const auto* first = static_cast<const BYTE*>(bytes.data);
      read.bytes.assign(first, first + bytes.length);
    }
  }
  if (record.namePresent) {
    const StateRecord name = NextRecord(*this);
    if (name.data) {
      read.name = RecordText(name);
      read.hasName = true;
    }
  }
  mix_ = std::move(read);
}

HRESULT CSoundMix::UnpackData() {
  ReadMixRecords();
  return CSound::UnpackData();
}

void CSoundMix::CopyProperties() {
  backup_ = mix_;
  CSound::CopyProperties();
}

void CSoundMix::FreeCopiedProperties() {
  backup_ = MixSettings{};
  CSound::FreeCopiedProperties();
}

void CSoundMix::RestoreProperties() {
  std::swap(mix_, backup_);
  CSound::RestoreProperties();
}

void CSoundMix::InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) {
  AppendPage(sheets, cPages, IDD_MM_SOUNDMIX);
}

void CSoundMix::OnInitDialog(HWND page) {
  // The texts are added in mode order, so the list index is the mode, provided the box does not
  // sort. A page without this control skips the step.
  if (HWND modes = GetDlgItem(page, IDC_MM_MODE)) {
    for (int mode = 0; mode < kMixModeCount; ++mode)
      SendMessageA(modes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadText(IDS_MM_MODE_FIRST + mode).c_str()));
    SendMessageA(modes, CB_SETCURSEL, static_cast<WPARAM>(mix_.mode), 0);
  }
  if (mix_.hasName)
    ShowName(page, IDC_MM_NAME2, mix_.name, Settings().embedded);
  SetChecked(page, IDC_MM_SWAP, mix_.swap != 0);
  CSound::OnInitDialog(page);
}

int CSoundMix::ProcessWindowMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND) {
    if (LOWORD(wParam) == IDC_MM_REFERENCE && mix_.hasName) {
      ShowName(page, IDC_MM_NAME2, mix_.name, !IsChecked(page, IDC_MM_REFERENCE));
    } else if (LOWORD(wParam) == IDC_MM_CHOOSE2) {
      std::string path = mix_.name;
      if (ChooseSoundFile(&path)) {
        mix_.name = path;
        mix_.hasName = true;
        ShowName(page, IDC_MM_NAME2, path, Settings().embedded);
      }
    }
  }
  // CSound gets the message too, so the reference box redraws both names.
  return CSound::ProcessWindowMessage(page, msg, wParam, lParam);
}

int CSoundMix::OnApplyDialog(HWND page) {
  if (IsChecked(page, IDC_MM_REFERENCE)) {
    if (!mix_.bytes.empty()) {
      StopAllSounds();
      mix_.bytes.clear();
    }
  } else {
    std::vector<BYTE> bytes;
    if (ReadWholeFile(mix_.name, mix_.hasName, &bytes)) {
      StopAllSounds();
      mix_.bytes = std::move(bytes);
    }
  }
  const LRESULT mode = SendDlgItemMessageA(page, IDC_MM_MODE, CB_GETCURSEL, 0, 0);
  // No selection counts as mode 0.
  mix_.mode = mode == CB_ERR ? 0 : static_cast<int32_t>(mode);
  mix_.swap = IsChecked(page, IDC_MM_SWAP);
  CSound::OnApplyDialog(page);
  return 1;
}

// ---- CMultiSoundMix ------------------------------------------------------------------------
CMultiSoundMix::CMultiSoundMix() {
  static const OBJ_PROC inputs[] = {ToObjProc(&CMultiSoundMix::In_List), ToObjProc(&CMultiSoundMix::In_Pause)};
  UESet(inputs, 2);
}

// A single name becomes a list of one and replaces the former list; CSound's own name is not
// touched.
void CMultiSoundMix::SetFileName(const std::string& name) { list_.assign(1, name); }

void CMultiSoundMix::In_List(void* data) {
  if (!data)
    return;
  WireArray array{};
  std::memcpy(&array, data, sizeof array);
  SetFileList(array.dimensions, array.sizes, array.elements);
}

void CMultiSoundMix::In_Pause(void* data) {
  int32_t value = 0;
  if (WireInteger(data, &value))
    SetPause(value);
}

void CMultiSoundMix::SetFileList(int32_t dimensions, const int32_t* sizes, const void* elements) {
  // Only a one-dimensional array of 1 to 1048576 entries is taken; anything else keeps the former
  // list.
  if (dimensions != 1 || !sizes || !elements || sizes[0] <= 0 || sizes[0] > kMaxListEntries)
    return;
  std::vector<std::string> list;
  list.reserve(static_cast<size_t>(sizes[0]));
  const auto* entry = static_cast<const BYTE*>(elements);
  // Each entry is 8 bytes, so the third starts at offset 16. An entry whose text cannot be read
  // still takes a place in the list.
  for (int32_t i = 0; i < sizes[0]; ++i, entry += 8) {
    std::string text;
    WireText(entry, &text);
    list.push_back(std::move(text));
  }
  list_ = std::move(list);
}

// CSoundMix's swap setting counts here, its mode does not.
UniqueGlobal CMultiSoundMix::MakeMix() { return MixSoundList(list_, background_, Mix().swap != 0, pauseMs_); }

HRESULT CMultiSoundMix::PackData() {
  SoundListRecord record{};
  std::memcpy(record.version, kMMVersion, sizeof kMMVersion);
  // The pause is all this class adds to the state; list_ is not stored.
  record.pauseMs = pauseMs_;
  WriteData(&record, sizeof record);
  return CSoundMix::PackData();
}

HRESULT CMultiSoundMix::UnpackData() {
  // One record is consumed here in either case, so CSoundMix finds its own next.
  const StateRecord head = NextRecord(*this);
  if (head.IsCurrent(sizeof(SoundListRecord))) {
    SoundListRecord record;
    std::memcpy(&record, head.data, sizeof record);
    pauseMs_ = record.pauseMs;
  }
  return CSoundMix::UnpackData();
}

void CMultiSoundMix::InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) {
  AppendPage(sheets, cPages, IDD_MM_SOUNDLIST);
}

}  // namespace tolq::mm
