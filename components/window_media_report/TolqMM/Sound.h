// The plain sound components: CSound (type 1) plays one wave file, from disk or from a copy
// of the file kept inside the element; CSound2 (type 6) adds a volume input. The mixers
// (SoundMixers.h) derive from CSound and replace its inputs by overriding the virtual
// operations the input handlers call.
//
// Pins beyond the framework's:
//   input 3  String  the file name              input 4  pulse  play
//   input 5  pulse   stop every sound of the process
//   input 6  Integer the volume (CSound2: 0-65535, the left channel; the right gets 0)
//   output 2 pulse   the sound did not play
//
// State: CSound2 first writes a 16-byte version record; then CSound's 40-byte settings
// record (SoundRecord), the sound bytes when embedded, the file name with its zero when
// one is set; then the framework's sections. The two heap fields of the record are stored
// as "present" markers only: the records that follow hold the bytes and the name.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ElemObjectUI.h"
#include "MMCommon.h"
#include "framework/PropertySheet.h"
#include "framework/StateBuffer.h"

namespace tolq::mm {

inline constexpr int kOutputFailed = 2;

struct SoundRecord {
  char version[kVersionTextSize];
  int32_t loop;
  int32_t embedded;
  uint32_t bytesPresent;  // non-zero: a record with the sound bytes follows (when embedded)
  int32_t byteCount;
  uint32_t namePresent;   // non-zero: a record with the file name follows
  int32_t async;
};
static_assert(sizeof(SoundRecord) == 40);
static_assert(offsetof(SoundRecord, loop) == 16 && offsetof(SoundRecord, bytesPresent) == 24 &&
              offsetof(SoundRecord, namePresent) == 32 && offsetof(SoundRecord, async) == 36);

// The settings of a sound: what the record describes, with the bytes and the name.
struct SoundSettings {
  bool loop = false;
  bool embedded = false;
  bool async = true;
  std::vector<BYTE> bytes;  // the whole wave file, when embedded
  bool hasName = false;
  std::string name;
};

class CSound : public CElemObjectUI, public tolq::CPropertySheets {
 public:
  CSound();
  ~CSound() override;

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;

  virtual void SetFileName(const std::string& name);
  virtual void Play();
  virtual void Stop();

  const SoundSettings& Settings() const { return settings_; }
  SoundSettings& MutableSettings() { return settings_; }

  // The property sheet (caption "Sound") over the active window.
  void OpenProperties();

  // Property-sheet slots.
  void CopyProperties() override;
  void FreeCopiedProperties() override;
  void InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) override;
  void OnInitDialog(HWND page) override;
  int ProcessWindowMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override;
  int OnApplyDialog(HWND page) override;
  void RestoreProperties() override;

 protected:
  void SendFailure();
  // SND_ASYNC | SND_LOOP with loop, else SND_ASYNC when asynchronous, else none.
  DWORD PlayFlags() const;
  // Appends one page of the library's dialog `dialog` to the sheet.
  static void AppendPage(PROPSHEETPAGE** sheets, int* cPages, int dialog);
  // Shows `name` in `control`, as "intern (name)" when `embedded`.
  static void ShowName(HWND page, int control, const std::string& name, bool embedded);
  // Reads the file whole into *bytes; on failure the warning box, *bytes unchanged.
  static bool ReadWholeFile(const std::string& name, bool hasName, std::vector<BYTE>* bytes);

 private:
  void In_FileName(void* data);
  void In_Play(void* data);
  void In_Stop(void* data);
  void ReadSoundRecords();

  SoundSettings settings_;
  SoundSettings backup_;
};

class CSound2 : public CSound {
 public:
  CSound2();
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  virtual void SetVolume(int32_t value);

 private:
  void In_Volume(void* data);
};

// The open-file dialog of the sound components ("Sound wählen", *.wav).
bool ChooseSoundFile(std::string* path);

}  // namespace tolq::mm
