/*
 * Plays one wave sound, either from a named file or from a copy of its bytes held in memory, and
 * reports a failed play as a pulse. The input handlers unpack the wire value and call virtual
 * operations, which derived classes can replace. Play, the saved state and the property page all
 * work on the same settings. An asynchronous play goes on reading the bytes after Play has
 * returned, so the destructor, ReadSoundRecords and OnApplyDialog stop the sounds before they let
 * those bytes go.
 */
#include "Sound.h"

#include <mmsystem.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Handles.h"
#include "MMRes.h"
#include "base/MessageBox.h"
#include "framework/Module.h"
#include "SoundDevice.h"
#include "WaveImage.h"

namespace tolq::mm {

// ---- Construction --------------------------------------------------------------------------
CSound::CSound() {
  static const OBJ_PROC inputs[] = {ToObjProc(&CSound::In_FileName), ToObjProc(&CSound::In_Play),
                                    ToObjProc(&CSound::In_Stop)};
  UESet(inputs, 3);
}

CSound::~CSound() {
  // An asynchronous play may still read the bytes.
  if (!settings_.bytes.empty())
    StopAllSounds();
}

CSound2::CSound2() {
  static const OBJ_PROC inputs[] = {ToObjProc(&CSound2::In_Volume)};
  UESet(inputs, 1);
}

// ---- Inputs ------------------------------------------------------------------------------
void CSound::In_FileName(void* data) {
  std::string name;
  if (WireText(data, &name))
    SetFileName(name);
}

void CSound::In_Play(void*) { Play(); }

void CSound::In_Stop(void*) { Stop(); }

void CSound2::In_Volume(void* data) {
  int32_t value = 0;
  if (WireInteger(data, &value))
    SetVolume(value);
}

// Only remembers the name; the file is opened by Play or when the page is applied. With an
// embedded sound a new name does not change what is played.
void CSound::SetFileName(const std::string& name) {
  settings_.name = name;
  settings_.hasName = true;
}

DWORD CSound::PlayFlags() const {
  // SND_LOOP works only together with SND_ASYNC, so loop overrides the asynchronous setting. Flags
  // of 0 make Play wait until the sound has ended.
  if (settings_.loop)
    return SND_ASYNC | SND_LOOP;
  return settings_.async ? SND_ASYNC : 0;
}

// The pointer argument carries the number 1 itself, not an address.
void CSound::SendFailure() { MessageFromElObj(kOutputFailed, reinterpret_cast<void*>(1), 4); }

// A file is played only when it is a wave file by WalkWave, a block only when it is a wave
// image: PlaySound reports no failure for an asynchronous play, and reads past a block whose
// sizes claim more than it holds.
void CSound::Play() {
  const DWORD flags = PlayFlags();
  if (!settings_.embedded) {
    // Without a name the invalid value stands in, so one test covers both cases. A directory has
    // valid attributes and needs its own check.
    const DWORD attributes = settings_.hasName ? GetFileAttributesA(settings_.name.c_str()) : INVALID_FILE_ATTRIBUTES;
    const bool usable = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
                        IsWaveFile(settings_.name);
    if (!usable || !PlayWithoutDefault(settings_.name.c_str(), flags | SND_FILENAME))
      SendFailure();
    return;
  }
  const auto count = static_cast<uint32_t>(settings_.bytes.size());
  // The order matters: an empty block is turned away before its data is walked, and only a
  // well-formed one reaches PlaySound.
  if (count == 0 || WalkWave(MemorySource(settings_.bytes.data(), count), nullptr) != WaveCheck::kOk ||
      !PlayWithoutDefault(settings_.bytes.data(), flags | SND_MEMORY))
    SendFailure();
}

void CSound::Stop() { StopAllSounds(); }

void CSound2::SetVolume(int32_t value) { SetWaveVolume(value); }

// ---- State -------------------------------------------------------------------------------
HRESULT CSound::PackData() {
  // The present markers must agree with the records written below, because ReadSoundRecords
  // decides by them how many records to take.
  const bool withBytes = settings_.embedded && !settings_.bytes.empty();
  SoundRecord record{};
  std::memcpy(record.version, kMMVersion, sizeof kMMVersion);
  record.loop = settings_.loop;
  record.embedded = settings_.embedded;
  record.bytesPresent = withBytes;
  record.byteCount = withBytes ? static_cast<int32_t>(settings_.bytes.size()) : 0;
  record.namePresent = settings_.hasName;
  record.async = settings_.async;
  WriteData(&record, sizeof record);
  if (withBytes)
    WriteData(settings_.bytes.data(), static_cast<int>(settings_.bytes.size()));
  // The terminating zero is stored too: a.wav takes 6 bytes.
  if (settings_.hasName)
    WriteData(settings_.name.c_str(), static_cast<int>(settings_.name.size()) + 1);
  return CElemObjectUI::PackData();
}

void CSound::ReadSoundRecords() {
  const StateRecord head = NextRecord(*this);
  if (!head.IsCurrent(sizeof(SoundRecord)))
    return;
  SoundRecord record;
  std::memcpy(&record, head.data, sizeof record);
  // Everything is gathered in a fresh object and taken over at the end, so a missing name or
  // missing bytes end up empty instead of keeping old values.
  SoundSettings read;
  read.loop = record.loop != 0;
  read.embedded = record.embedded != 0;
  read.async = record.async != 0;
  if (read.embedded && record.bytesPresent) {
    // The record that holds the bytes says how many there are.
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
  // The move below drops bytes that a running sound may still read.
  if (!settings_.bytes.empty())
    StopAllSounds();
  settings_ = std::move(read);
}

HRESULT CSound::UnpackData() {
  ReadSoundRecords();
  return CElemObjectUI::UnpackData();
}

HRESULT CSound2::PackData() {
  // Written ahead of CSound's records, since UnpackData skips exactly one record before it hands
  // over.
  const ClassVersionRecord record = CurrentVersion();
  WriteData(&record, sizeof record);
  return CSound::PackData();
}

HRESULT CSound2::UnpackData() {
  NextRecord(*this);  // only the class's version
  return CSound::UnpackData();
}

// ---- Context menu and sheet ----------------------------------------------------------------
void CSound::OnGUIMessage(GUIMESSAGE* msg) {
  if (IsPropertiesCommand(*this, *msg))
    OpenProperties();
  CElemObjectUI::OnGUIMessage(msg);
}

void CSound::OpenProperties() { ShowPropertyPage(GetActiveWindow(), LoadText(IDS_MM_SHEET_SOUND).c_str()); }

void CSound::AppendPage(PROPSHEETPAGE** sheets, int* cPages, int dialog) {
  // The array must come from malloc or realloc. When it cannot grow, the sheet keeps its former
  // pages and count.
  auto* grown = static_cast<PROPSHEETPAGE*>(std::realloc(*sheets, sizeof(PROPSHEETPAGE) * (*cPages + 1)));
  if (!grown)
    return;
  *sheets = grown;
  PROPSHEETPAGE& page = grown[(*cPages)++];
  page = PROPSHEETPAGE{};
  page.hInstance = ModuleInstance();
  page.pszTemplate = MAKEINTRESOURCEA(dialog);
}

void CSound::ShowName(HWND page, int control, const std::string& name, bool embedded) {
  if (!embedded) {
    SetDlgItemTextA(page, control, name.c_str());
    return;
  }
  const std::string form = LoadText(IDS_MM_INTERNAL);
  // The resource text serves as the format, so it may hold at most one string placeholder. The
  // buffer has room for form, name and zero, and snprintf cuts whatever is longer.
  std::vector<char> text(form.size() + name.size() + 1);
  std::snprintf(text.data(), text.size(), form.c_str(), name.c_str());
  SetDlgItemTextA(page, control, text.data());
}

bool CSound::ReadWholeFile(const std::string& name, bool hasName, std::vector<BYTE>* bytes) {
  // Share mode 0 makes the open fail while another handle to the file is open. A missing name
  // takes the same failure path through the invalid handle.
  UniqueFile file(hasName ? CreateFileA(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr)
                          : INVALID_HANDLE_VALUE);
  LARGE_INTEGER size{};
  std::vector<BYTE> read;
  // The limit keeps the size within the signed 32-bit count that PackData stores.
  bool ok = file && GetFileSizeEx(file.get(), &size) && size.QuadPart < 0x7FFFFFFF;
  if (ok && !TryResize(&read, static_cast<size_t>(size.QuadPart)))
    ok = false;
  if (ok) {
    DWORD got = 0;
    // An empty file counts as read; Play later answers its empty block with a failure.
    ok = read.empty() || (ReadFile(file.get(), read.data(), static_cast<DWORD>(read.size()), &got, nullptr) &&
                          got == read.size());
  }
  if (!ok) {
    ShowMessageBox(GetActiveWindow(), LoadText(IDS_MM_MISSING_FILE).c_str(), LoadText(IDS_MM_WARNING).c_str(),
                   MB_ICONINFORMATION);
    return false;
  }
  *bytes = std::move(read);
  return true;
}

void CSound::CopyProperties() { backup_ = settings_; }

void CSound::FreeCopiedProperties() { backup_ = SoundSettings{}; }

void CSound::InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) { AppendPage(sheets, cPages, IDD_MM_SOUND); }

void CSound::OnInitDialog(HWND page) {
  if (settings_.hasName)
    ShowName(page, IDC_MM_NAME, settings_.name, settings_.embedded);
  SetChecked(page, IDC_MM_ASYNC, settings_.async);
  SetChecked(page, IDC_MM_LOOP, settings_.loop);
  SetChecked(page, IDC_MM_REFERENCE, !settings_.embedded);
}

int CSound::ProcessWindowMessage(HWND page, UINT msg, WPARAM wParam, LPARAM) {
  if (msg != WM_COMMAND)
    return 0;
  switch (LOWORD(wParam)) {
    case IDC_MM_REFERENCE:
      if (settings_.hasName)
        ShowName(page, IDC_MM_NAME, settings_.name, !IsChecked(page, IDC_MM_REFERENCE));
      break;
    case IDC_MM_CHOOSE: {
      std::string path = settings_.name;
      if (ChooseSoundFile(&path)) {
        // The chosen name enters the settings at once, not on apply, so undoing it is left to
        // RestoreProperties.
        settings_.name = path;
        settings_.hasName = true;
        ShowName(page, IDC_MM_NAME, path, settings_.embedded);
      }
      break;
    }
    default:
      break;
  }
  return 0;
}

int CSound::OnApplyDialog(HWND page) {
  settings_.async = IsChecked(page, IDC_MM_ASYNC);
  settings_.loop = IsChecked(page, IDC_MM_LOOP);
  if (IsChecked(page, IDC_MM_REFERENCE)) {
    settings_.embedded = false;
    if (!settings_.bytes.empty()) {
      StopAllSounds();
      settings_.bytes.clear();
    }
  } else {
    settings_.embedded = true;
    std::vector<BYTE> bytes;
    // The file is read again at every apply. When that fails, the former bytes and a running sound
    // are left alone, though embedded is already set.
    if (ReadWholeFile(settings_.name, settings_.hasName, &bytes)) {
      StopAllSounds();
      settings_.bytes = std::move(bytes);
    }
  }
  SetChanged();
  return 1;
}

void CSound::RestoreProperties() {
  if (settings_.bytes != backup_.bytes)
    StopAllSounds();
  std::swap(settings_, backup_);
}

bool ChooseSoundFile(std::string* path) { return ChooseOpenFile(IDS_MM_CHOOSE_SOUND, IDS_MM_SOUND_FILTER, "wav", path); }

}  // namespace tolq::mm
