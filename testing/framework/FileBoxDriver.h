// Answers the file boxes of the common dialogs from a thread timer, for tests of the
// commands that ask for a file.
#pragma once
#include <windows.h>
#include <commdlg.h>
#include <dlgs.h>

#include <string>
#include <utility>
#include <vector>

#include "ModalTimer.h"
#include "ThreadWindows.h"

namespace tolq::testing {

// The name field of a common file box: a combo box in newer templates, an edit in older ones.
// Only the visible one takes the name: a template may keep the other one hidden.
inline HWND FileBoxNameField(HWND box) {
  for (int id : {cmb13, edt1})
    if (HWND field = GetDlgItem(box, id); field && IsWindowVisible(field))
      return field;
  return nullptr;
}

// Whether a box of the common dialogs is a file box (and not a question or message of it).
inline bool IsFileBox(HWND box) { return FileBoxNameField(box) && GetDlgItem(box, cmb1) && GetDlgItem(box, IDOK); }
inline bool IsOtherBox(HWND box) { return !IsFileBox(box); }

// Names the file in another program's open file box and chooses OK.
inline void ChooseFile(HWND box, const std::string& path) {
  SendMessageTimeoutA(FileBoxNameField(box), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()), SMTO_ABORTIFHUNG,
                      30000, nullptr);
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
}

// What a file box showed, read while it was open.
struct SeenFileBox {
  std::string title;
  std::vector<std::string> filters;
  std::string proposedName;
  std::string folder;  // the folder the box started in
};

// Answers the next file box of this thread from a timer (ModalTimer): types `name` and presses OK, or
// presses Cancel when `name` is null. With `folderFirst` the box is first taken into that
// folder, as a person goes to another folder (the folder typed and OK), and the name is typed
// there. Any further box (a question or complaint of the file box) is cancelled and counted,
// and then the file box is cancelled too; when no box appears in time, every visible window
// of the thread is closed, so that a box that cannot be driven fails the test instead of
// hanging it.
class FileBoxDriver {
 public:
  explicit FileBoxDriver(const char* name, std::string folderFirst = {})
      : name_(name), folder_(std::move(folderFirst)) {}
  FileBoxDriver(const FileBoxDriver&) = delete;
  FileBoxDriver& operator=(const FileBoxDriver&) = delete;

  const SeenFileBox& Seen() const { return seen_; }
  bool Answered() const { return fileBox_ != nullptr; }
  int OtherBoxes() const { return otherBoxes_; }

 private:
  static constexpr UINT kTickMs = 50;

  static std::string TextOf(HWND window) {
    char text[MAX_PATH] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
  }

  static void Press(HWND box, int button) {
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
  }

  // Every tick of the driver (it has no steps of its own: each tick looks for the boxes);
  // it waits until the file box has come.
  bool Tick() {
    const std::vector<HWND> boxes = VisibleThreadDialogs();
    if (otherBoxes_ && boxes.size() == 1 && boxes[0] == fileBox_) {
      Press(fileBox_, IDCANCEL);  // the file box refused the name: give up
      return false;
    }
    for (HWND box : boxes) {
      if (box == fileBox_) {
        if (goingToFolder_ && lstrcmpiA(FolderOf(box).c_str(), folder_.c_str()) == 0) {
          goingToFolder_ = false;
          Answer(box);
        }
        continue;
      }
      if (fileBox_) {
        ++otherBoxes_;
        Press(box, IDCANCEL);
        continue;
      }
      fileBox_ = box;
      Read(box);
      HWND name = FileBoxNameField(box);
      if (name_ && name && !folder_.empty()) {
        SetWindowTextA(name, folder_.c_str());
        Press(box, IDOK);
        goingToFolder_ = true;
      } else {
        Answer(box);
      }
    }
    return !fileBox_ || goingToFolder_;
  }

  // Types the name and presses OK, or presses Cancel without a name.
  void Answer(HWND box) {
    HWND name = FileBoxNameField(box);
    if (name_ && name) {
      SetWindowTextA(name, name_);
      Press(box, IDOK);
    } else {
      Press(box, IDCANCEL);
    }
  }

  static std::string FolderOf(HWND box) {
    char folder[MAX_PATH] = {};
    if (SendMessageA(box, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder)) > 0)
      return folder;
    return {};
  }

  void Read(HWND box) {
    seen_.title = TextOf(box);
    HWND types = GetDlgItem(box, cmb1);
    const int count = types ? static_cast<int>(SendMessageA(types, CB_GETCOUNT, 0, 0)) : 0;
    for (int i = 0; i < count; ++i) {
      char text[MAX_PATH] = {};
      if (SendMessageA(types, CB_GETLBTEXTLEN, i, 0) < MAX_PATH)
        SendMessageA(types, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      seen_.filters.push_back(text);
    }
    if (HWND name = FileBoxNameField(box))
      seen_.proposedName = TextOf(name);
    seen_.folder = FolderOf(box);
  }

  const char* name_;
  std::string folder_;
  bool goingToFolder_ = false;
  HWND fileBox_ = nullptr;
  int otherBoxes_ = 0;
  SeenFileBox seen_;
  ModalTimer timer_{[this] { return Tick(); }, kTickMs, ModalGroup::kSheetsAndFileBoxes};  // last: starts ticking
};

}  // namespace tolq::testing
