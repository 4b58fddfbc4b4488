/*
 * Hosts components in a test window and writes down what they send. SetUp creates a window that
 * carries the fixture pointer, and Attach hands that window to a component. Outputs reach Record
 * by two routes: the message engine's callback for direct ones, HostProc for deferred ones. Record
 * decodes the raw data by the Kind set for that output number and appends to sent_, so one list
 * keeps the order across both routes. A Kind must therefore be set before its output fires.
 */
#include "SysFixture.h"

#include "framework/EngineServices.h"

namespace tolq::sys::testing {

namespace {
constexpr char kHostClass[] = "TolqSysTestHost";

// Record copies the raw bytes of an array output over this struct, so the order and types of its
// members must match what the components send.
struct Array {
  int32_t dimensions;
  const int32_t* count;
  const WireString* elements;
};
// A null count reads as an empty array. A null text becomes "<null>" to tell it from an empty
// string, and its length still lands at the same index.
void ReadArray(const Array& array, std::vector<std::string>* texts, std::vector<int32_t>* lengths) {
  for (int32_t i = 0; array.count && i < *array.count; ++i) {
    texts->push_back(array.elements[i].text ? array.elements[i].text : "<null>");
    lengths->push_back(array.elements[i].length);
  }
}
}  // namespace


void WriteFileText(const std::string& path, const std::string& content) {
  tolq::UniqueFile file(
      CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  // ASSERT_TRUE leaves only this function, so the calling test goes on after a failed open.
  ASSERT_TRUE(file) << path;
  DWORD written = 0;
  WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
}

std::string ReadFileText(const std::string& path) {
  tolq::UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file)
    return "<missing>";
  std::string content(65536, '\0');
  DWORD read = 0;
  ReadFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &read, nullptr);
  content.resize(read);
  return content;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void SysFixture::SetUp() {
  // The static runs the registration once per process; registering the same class name again for
  // the next test would fail.
  static const ATOM atom = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &SysFixture::HostProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kHostClass;
    return RegisterClassA(&wc);
  }();
  (void)atom;
  engine_.OnRouteOutput([this](SCPU*, int, int output, void* data, int) { Record(output, data, false); });
  // The last argument reaches HostProc in WM_NCCREATE, which is how the static procedure finds its
  // fixture.
  host_.reset(CreateWindowExA(0, kHostClass, "Ansicht", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                              GetModuleHandleA(nullptr), this));
}

// Components go first, while the window they were given still exists, and the message engine is
// released last.
void SysFixture::TearDown() {
  components_.clear();
  host_.reset();
  tolq::ReleaseMessageEngine();
}

void SysFixture::Attach(CElemObject* component) {
  HWND window = host_.get();
  if (dynamic_cast<CElemObjectUI*>(component)) {
    Gui(component, GUIMSG_HOSTWINDOW, 0, &window);
    Gui(component, GUIMSG_HOSTWINDOW, SHELL_VIEW, &window);
  }
  BSTMESSAGE level{STDMSG_LEVELUP, nullptr, 0, nullptr};
  component->MessageToElObj(context_, kElementId, kInputStandard, &level);
  BSTMESSAGE display{STDMSG_DISPLAYMODE, nullptr, 2, window};
  component->MessageToElObj(context_, kElementId, kInputStandard, &display);
  // Drops whatever the component sent while being set up, so a test sees just the outputs it
  // causes itself.
  sent_.clear();
}

void SysFixture::Input(CElemObjectBase* component, int input, void* data) {
  component->MessageToElObj(context_, kElementId, input, data);
}

void SysFixture::Gui(CElemObjectBase* component, int message, int view, void* vpParam) {
  GUIMESSAGE msg{message, nullptr, view, vpParam};
  component->MessageToElObj(context_, kElementId, kInputGui, &msg);
}

std::vector<std::pair<int, int32_t>> SysFixture::Numbers(const std::vector<Sent>& sent) {
  std::vector<std::pair<int, int32_t>> numbers;
  for (const Sent& s : sent)
    numbers.emplace_back(s.output, s.number);
  return numbers;
}

bool SysFixture::PumpUntil(const std::function<bool()>& done, DWORD ms) {
  const DWORD start = GetTickCount();
  while (!done()) {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives
    // 32 ms.
    if (GetTickCount() - start > ms)
      return false;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(20);
  }
  return true;
}

void SysFixture::Record(int output, void* data, bool deferred) {
  Sent s;
  s.output = output;
  s.deferred = deferred;
  const auto found = kinds_.find(output);
  const Kind kind = found == kinds_.end() ? Kind::kNumber : found->second;
  switch (kind) {
    case Kind::kImpuls:
      // The pointer itself is the value here and is not dereferenced; anything but 1 is recorded
      // as -1.
      s.number = data == reinterpret_cast<void*>(1) ? 1 : -1;
      break;
    case Kind::kNumber:
      if (data)
        std::memcpy(&s.number, data, sizeof s.number);
      break;
    case Kind::kText: {
      WireString value{};
      if (data)
        std::memcpy(&value, data, sizeof value);
      s.length = value.length;
      s.hasText = value.text != nullptr;
      if (value.text)
        s.text = value.text;
      // text stops at the zero, bytes follows the length member: "abc" sent with length 2 gives
      // "abc" and "ab".
      if (value.text && value.length > 0)
        s.bytes.assign(value.text, static_cast<std::size_t>(value.length));
      break;
    }
    case Kind::kTexts: {
      Array array{};
      if (data)
        std::memcpy(&array, data, sizeof array);
      s.number = array.dimensions;
      ReadArray(array, &s.texts, &s.lengths);
      break;
    }
    case Kind::kTwoLists: {
      Array arrays[2] = {};
      if (data)
        std::memcpy(arrays, data, sizeof arrays);
      ReadArray(arrays[0], &s.texts, &s.lengths);
      ReadArray(arrays[1], &s.texts2, &s.lengths2);
      break;
    }
    case Kind::kPairs: {
      Array array{};
      if (data)
        std::memcpy(&array, data, sizeof array);
      for (int32_t i = 0; array.count && i < *array.count; ++i) {
        // The count is in pairs, not strings: for i = 1 the pair is elements 2 and 3.
        const WireString* pair = array.elements + 2 * i;
        s.texts.push_back(pair[0].text ? pair[0].text : "<null>");
        s.lengths.push_back(pair[0].length);
        s.texts2.push_back(pair[1].text ? pair[1].text : "<null>");
        s.lengths2.push_back(pair[1].length);
        s.bytes2.push_back(pair[1].text && pair[1].length > 0
                               ? std::string(pair[1].text, static_cast<std::size_t>(pair[1].length))
                               : std::string());
      }
      break;
    }
  }
  sent_.push_back(std::move(s));
}

LRESULT CALLBACK SysFixture::HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE)
    SetWindowLongPtrA(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
  // Still null for messages that arrive before WM_NCCREATE; those fall through to DefWindowProcA.
  auto* self = reinterpret_cast<SysFixture*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self && message == HM_CHANGED) {
    ++self->changedReports_;
    return 0;
  }
  if (self && message == HM_DEFERREDOUTPUT && wParam) {
    // Record copies everything before this returns, so the sender's data has to live only as long
    // as the message call.
    const auto* standard = reinterpret_cast<const BSTMESSAGE*>(wParam);
    if (const auto* deferred = static_cast<const DeferredOutput*>(standard->vpParam))
      self->Record(deferred->output, deferred->data, true);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace tolq::sys::testing
