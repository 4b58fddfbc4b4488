/*
 * Enters a watched pin in the debug window, passes its values on, and keeps its settings and the
 * window's tree block in the diagram's state. Standard messages set the configured and running
 * flags, and Show does its work once both are set, in whichever order they came. From then on
 * index_ and shownIn_ are set and cleared together, and the reports depend on them. Since the
 * debug window belongs to another part of the program and may vanish, IsWindow is asked before
 * sending to the remembered handle. PackData and UnpackData must handle the same records in the
 * same order.
 */
#include "WatchPoint.h"

#include <algorithm>
#include <cstring>

#include "framework/Module.h"
#include "framework/StateBuffer.h"
#include "TolqWatch.h"
#include "WatchRes.h"

namespace {

constexpr char kWatchVersion[] = "Watch 01.0001";
constexpr int kConfigured = 0x01;
constexpr int kBreakpoint = 0x02;
// A tree block larger than this is not kept (the debug window's blocks are small).
constexpr int kMaxTreeBlock = 1 << 24;

// The watch point's first state record.
struct WatchStateRecord {
  char version[tolq::kVersionTextSize];
  int format;
  int flags;  // kConfigured, kBreakpoint
};
// The record is written to the state as raw bytes, so its size is part of the file format: 16
// bytes of version text and two ints of 4.
static_assert(sizeof(WatchStateRecord) == 24);

// Counts the HM_WATCHVALUE sends under way for as long as one runs.
class Reporting {
 public:
  explicit Reporting(int& count) : count_(count) { ++count_; }
  ~Reporting() { --count_; }
  Reporting(const Reporting&) = delete;
  Reporting& operator=(const Reporting&) = delete;

 private:
  int& count_;
};

}  // namespace

const OBJ_PROC CWatchPoint::kInputs[1] = {ToObjProc(&CWatchPoint::IN_Value)};

// Its one own input comes after reset, standard and GUI: TOLQWATCH_VALUE_INPUT.
CWatchPoint::CWatchPoint() { UESet(kInputs, 1); }

// Does nothing if a close message has already taken the watch point out.
CWatchPoint::~CWatchPoint() { Remove(); }

HWND CWatchPoint::DebugWindow() const {
  HWND view0 = GetDisplayHostWindow();
  HWND frame = view0 ? GetAncestor(view0, GA_ROOT) : nullptr;
  if (!frame)
    return nullptr;
  const std::string title = tolq::LoadText(IDS_WATCH_DEBUGWINDOW_TITLE);
  // Looks at direct children of the frame and needs the exact title, so the text resource has to
  // match the window's caption.
  return FindWindowExA(frame, nullptr, "#32770", title.c_str());
}

void CWatchPoint::Show() {
  if (Shown())
    return;
  HWND debug = DebugWindow();
  if (!debug)
    return;
  WatchAddRecord add{instanceId_, GetContainerId(), static_cast<BYTE>(breakpoint_), name_.c_str(), -1};
  SendMessageA(debug, HM_WATCHADD, static_cast<WPARAM>(format_), reinterpret_cast<LPARAM>(&add));
  // The index was sent as -1, so it stays negative if the window does not answer. The window may
  // also have been destroyed while it handled the message.
  if (add.index < 0 || !IsWindow(debug))
    return;
  index_ = add.index;
  shownIn_ = debug;
  if (!tree_.empty()) {
    WatchBlock block{static_cast<int>(tree_.size()), tree_.data()};
    WatchBlockRequest restore{index_, &block};
    SendMessageA(debug, HM_WATCHRESTORE, static_cast<WPARAM>(instanceId_), reinterpret_cast<LPARAM>(&restore));
  }
}

void CWatchPoint::Remove() {
  if (!Shown())
    return;
  HWND debug = shownIn_;
  const int index = index_;
  // Cleared before the send, so that a call arriving while the message is handled finds nothing
  // shown and does not remove the entry a second time.
  index_ = -1;
  shownIn_ = nullptr;
  if (IsWindow(debug))
    SendMessageA(debug, HM_WATCHREMOVE, static_cast<WPARAM>(index), static_cast<LPARAM>(instanceId_));
}

void CWatchPoint::SendStopMark() {
  if (!Shown() || !IsWindow(shownIn_))
    return;
  WatchStopMark mark{index_, static_cast<BYTE>(breakpoint_)};
  SendMessageA(shownIn_, HM_WATCHSTOPMARK, static_cast<WPARAM>(instanceId_), reinterpret_cast<LPARAM>(&mark));
}

void CWatchPoint::OnStandardMessage(BSTMESSAGE* msg) {
  switch (msg->Message) {
    case STDMSG_INSTANCEID:
      if (msg->vpParam)
        instanceId_ = *static_cast<const int*>(msg->vpParam);
      break;
    case STDMSG_WATCHCONFIG:
      format_ = msg->intParam;
      name_ = msg->vpParam ? static_cast<const char*>(msg->vpParam) : "";
      configured_ = true;
      if (running_)
        Show();
      break;
    case STDMSG_START:
      running_ = true;
      if (configured_)
        Show();
      break;
    case STDMSG_STOP:
      // The entry stays in the debug window after a stop. The next start finds it shown and adds
      // no second one.
      running_ = false;
      break;
    case STDMSG_WATCHACTIVE:
      // The low byte alone decides: 0x100 counts as off, 0x101 as on.
      breakpoint_ = (msg->intParam & 0xFF) != 0;
      SendStopMark();
      break;
    case STDMSG_CLOSE:
      Remove();
      break;
    default:
      break;
  }
}

void CWatchPoint::OnGUIMessage(GUIMESSAGE* msg) {
  if (msg->Message != GUIMSG_BREAKFLAG)
    return;
  GUIMESSAGE answer{GUIMSG_BREAKFLAG, nullptr, breakpoint_ ? 1 : 0, nullptr};
  SendGUIMessage(&answer);
}

void CWatchPoint::IN_Value(void* data) {
  if (!Shown() || !IsWindow(shownIn_))
    return;
  // A halt inside a halt would stack one nested loop on the other: only the outermost
  // report asks for it.
  WatchValueRecord value{index_, data, format_, nullptr, static_cast<BYTE>(breakpoint_ && reporting_ == 0)};
  // Must come after the record above, which reads the count. The outermost value sees 0 and may
  // ask for a halt; one arriving during that halt sees 1 and may not. Counting first would
  // suppress the halt altogether.
  Reporting reporting(reporting_);
  SendMessageA(shownIn_, HM_WATCHVALUE, reinterpret_cast<WPARAM>(&value), static_cast<LPARAM>(instanceId_));
}

HRESULT CWatchPoint::PackData() {
  if (Shown() && IsWindow(shownIn_)) {
    // Starts empty, so that a window which does not answer leaves the tree kept earlier in place.
    WatchBlock block{0, nullptr};
    WatchBlockRequest save{index_, &block};
    SendMessageA(shownIn_, HM_WATCHSAVE, static_cast<WPARAM>(instanceId_), reinterpret_cast<LPARAM>(&save));
    if (block.block && block.size > 0 && block.size <= kMaxTreeBlock) {
      const BYTE* bytes = static_cast<const BYTE*>(block.block);
      tree_.assign(bytes, bytes + block.size);
    }
    // The block is the debug window's, so it is handed back even if its size kept it from being
    // copied.
    if (block.block) {
      WatchBlockRequest release{0, &block};
      SendMessageA(shownIn_, HM_WATCHFREE, static_cast<WPARAM>(instanceId_), reinterpret_cast<LPARAM>(&release));
    }
  }
  WatchStateRecord record{};
  std::memcpy(record.version, tolq::VersionText(kWatchVersion).text, sizeof record.version);
  record.format = format_;
  record.flags = (configured_ ? kConfigured : 0) | (breakpoint_ ? kBreakpoint : 0);
  WriteData(&record, sizeof record);
  // The terminator is written too, so an empty name still makes a record of one byte.
  WriteData(name_.c_str(), static_cast<int>(name_.size()) + 1);
  WriteData(tree_.data(), static_cast<int>(tree_.size()));
  return CElemObjectUI::PackData();
}

HRESULT CWatchPoint::UnpackData() {
  const void* data = nullptr;
  int length = 0;
  GetDataPtr(&data, &length);
  tolq::RecordReader record(data, length);
  int flags = 0;
  // The reads run from left to right and stop at the first failure, so the flags and the records
  // after them are used just when the version fits and the first record is long enough.
  if (data && record.HasVersion(kWatchVersion) && record.Skip(tolq::kVersionTextSize) && record.Read(&format_) &&
      record.Read(&flags)) {
    configured_ = (flags & kConfigured) != 0;
    breakpoint_ = (flags & kBreakpoint) != 0;
    GetDataPtr(&data, &length);
    // The name ends at the first zero byte or, if there is none, at the end of the record, so
    // nothing beyond it is read.
    if (data && length > 0)
      name_.assign(static_cast<const char*>(data),
                   std::find(static_cast<const char*>(data), static_cast<const char*>(data) + length, '\0'));
    GetDataPtr(&data, &length);
    if (data && length > 0 && length <= kMaxTreeBlock)
      tree_.assign(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + length);
  }
  return CElemObjectUI::UnpackData();
}
