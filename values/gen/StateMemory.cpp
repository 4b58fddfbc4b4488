/*
 * Builds a component that remembers a list of typed values and sends them together, framed by a
 * start and an end pulse. Each state gets a memory, an if/else and a pulse element; arrays_ holds
 * their ids and the formats in parallel, with index k for the same state throughout. Generate
 * loads the elements, makes the pins, wires them and presets the mode, in that order. record_
 * points into arrays_, so FillDataRecord has to run again after an array has been reassigned.
 */
#include "StateMemory.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <commctrl.h>
#include <prsht.h>

#include "framework/Module.h"
#include "engine/include/TolqMessages.h"

namespace tolq::gen {

namespace {

using tolq::LoadText;

const OBJ_PROC kStateMemInputs[] = {ToObjProc(&CGeneratorStateMem::Ignore)};

// The typed generic elements of a state by its format (bool, Float, Integer, String).
struct StateElements {
  const char* ifElse;
  const char* pulse;
  const char* memory;
};
// The row is format - FORMAT_BOOL, so the rows must keep the order of the format ids, and
// IsStateFormat has to be asked before indexing.
constexpr StateElements kElementFiles[] = {
    {"bool_ifelse.gec", "BoolToImpuls.gec", "MemoryBool.gec"},
    {"float_ifelse.gec", "floatToImpuls.gec", "MemoryFloat.gec"},
    {"int_ifelse.gec", "intToImpuls.gec", "MemoryInt.gec"},
    {"string_ifelse.gec", "StringToImpuls.gec", "MemoryString.gec"},
};
bool IsStateFormat(int32_t format) { return format >= FORMAT_BOOL && format <= FORMAT_STRING; }

// Own pins of the generic elements.
enum : int { kIfElseValueIn = 1, kIfElseConditionIn = 2, kIfElseTrueOut = 1 };
enum : int { kPulseValueIn = 1, kPulseOut = 1 };
enum : int { kMemoryReadIn = 1, kMemoryStoreIn = 2, kMemoryOut = 1 };
// Boundary pins of the container.
constexpr int kOutputRequest = 1;
constexpr int kStartOutput = 1;
constexpr int kContainingElement = 1;
constexpr int kFaceRowHeight = 9, kFaceExtraHeight = 18;

// The resource text serves as the format string and must hold one integer conversion; the result
// is cut at 95 characters.
std::string Numbered(UINT pattern, int number) {
  char text[96] = {};
  std::snprintf(text, sizeof text, LoadText(pattern).c_str(), number);
  return text;
}

}  // namespace

CGeneratorStateMem::CGeneratorStateMem() {
  UESet(kStateMemInputs, 1);
  InitVersion(version_, kGenVersion);
}

// The element's own registered input does nothing; at run time the loaded elements and their wires
// do the work.
void CGeneratorStateMem::Ignore(void*) {}

// Ids loaded for the former formats no longer fit, so they are reset to 0 at the new length. This
// keeps the arrays equally long, which indexing by state relies on.
void CGeneratorStateMem::SetStates(const std::vector<int32_t>& formats) {
  arrays_[kFormats] = formats;
  ResizeIds(formats.size());
}

void CGeneratorStateMem::ResizeIds(std::size_t count) {
  // Covers the six id arrays and relies on kFormats being the last index.
  for (int a = kIfElse; a < kFormats; ++a)
    arrays_[a].assign(count, 0);
}

// A state counts only with its three elements together, since Wire links them to one another. k
// must be below StateCount().
bool CGeneratorStateMem::HasElements(std::size_t k) const {
  return IsLoaded(arrays_[kIfElse][k]) && IsLoaded(arrays_[kPulse][k]) && IsLoaded(arrays_[kMemory][k]);
}

void CGeneratorStateMem::FillDataRecord() {
  record_ = {static_cast<int32_t>(StateCount()), arrays_[kIfElse].data(),       arrays_[kPulse].data(),
             arrays_[kMemory].data(),            arrays_[kIfElseSecond].data(), arrays_[kPulseSecond].data(),
             arrays_[kMemorySecond].data(),      arrays_[kFormats].data()};
}

// ---- State ---------------------------------------------------------------------------------
// Version, mode, N; then N groups of the seven arrays (N words each), or one empty record.
HRESULT CGeneratorStateMem::PackData() {
  WriteData(version_, sizeof version_);
  const int32_t mode = static_cast<int32_t>(mode_);
  const int32_t n = static_cast<int32_t>(StateCount());
  WriteData(&mode, sizeof mode);
  WriteData(&n, sizeof n);
  if (n > 0) {
    // The same arrays are written n times over: two states give 14 records of 8 bytes. UnpackData
    // expects this repetition.
    for (int32_t group = 0; group < n; ++group)
      for (const auto& array : arrays_)
        WriteData(array.data(), n * 4);
  } else {
    WriteData(nullptr, 0);
  }
  return CGenerator::PackData();
}

// The arrays are taken only when all N groups are there, every record exactly N words long;
// they are sized only then, so a stored N asks for no more memory than its records hold.
HRESULT CGeneratorStateMem::UnpackData() {
  ReadVersionRecord(*this, kGenVersion, version_);
  const Record mode = NextRecord(*this);
  // A stored mode other than kOnRequest becomes kImmediate; a missing word leaves the mode as it
  // is.
  if (mode.HasWord())
    mode_ = mode.Word() == static_cast<int32_t>(Mode::kOnRequest) ? Mode::kOnRequest : Mode::kImmediate;
  const Record count = NextRecord(*this);
  const int32_t n = count.HasWord() ? count.Word() : 0;
  if (n <= 0) {
    NextRecord(*this);  // the empty record
  } else {
    // Both products are formed in 64 bits, because a large stored n times 7 or 4 would overflow 32
    // bits.
    const int64_t wanted = static_cast<int64_t>(n) * kArrays;
    const int64_t recordLength = static_cast<int64_t>(n) * 4;
    std::vector<Record> records;
    while (static_cast<int64_t>(records.size()) < wanted) {
      const Record r = NextRecord(*this);
      // One missing or wrongly sized record ends the search, and the arrays then keep their former
      // content.
      if (!r.data || r.length != recordLength)
        break;
      records.push_back(r);
    }
    if (static_cast<int64_t>(records.size()) == wanted) {
      for (auto& array : arrays_)
        array.assign(static_cast<std::size_t>(n), 0);
      // The remainder picks the array: with two states, record 9 goes to array 2. Later groups
      // overwrite earlier ones, so the last group is what stays.
      for (std::size_t i = 0; i < records.size(); ++i)
        std::memcpy(arrays_[i % kArrays].data(), records[i].data, static_cast<std::size_t>(recordLength));
    }
  }
  FillDataRecord();
  return CGenerator::UnpackData();
}

void CGeneratorStateMem::OnStandardMessage(BSTMESSAGE* msg) {
  if (msg && msg->Message == STDMSG_ELEMENTDATA && msg->vpParam) {
    const auto* data = static_cast<const StateMemDataRecord*>(msg->vpParam);
    const std::size_t n = static_cast<std::size_t>(StateCount());
    // The pointers are tested before the copy below, as is the count, which keeps the id arrays as
    // long as the format array.
    const bool whole = data->ifElse && data->pulse && data->memory && data->ifElseSecond && data->pulseSecond &&
                       data->memorySecond;
    // Only the arrays of the states it knows: the record names its ids, not its formats.
    if (data != &record_ && data->count == static_cast<int32_t>(n) && whole) {
      const int32_t* sources[] = {data->ifElse,       data->pulse,       data->memory,
                                  data->ifElseSecond, data->pulseSecond, data->memorySecond};
      for (int a = kIfElse; a < kFormats; ++a)
        arrays_[a].assign(sources[a], sources[a] + n);
      // The assignments may have moved the arrays, so the pointers in record_ are taken afresh.
      FillDataRecord();
    }
  }
  CGenerator::OnStandardMessage(msg);
}

// ---- Sheet ---------------------------------------------------------------------------------
void CGeneratorStateMem::OnGUIMessage(GUIMESSAGE* msg) {
  CGenerator::OnGUIMessage(msg);
  OfferMenu(msg, kMenu, 1);
  if (IsCommand(msg, ID_GEN_PROPERTIES))
    ShowProperties();
}

void CGeneratorStateMem::ShowProperties() {
  static const SheetPage kPages[] = {{IDD_GEN_STATE_MEM, nullptr}};
  // An empty list is confirmed by OnPageApply as well, so the state count is tested here before
  // anything is generated.
  if (ShowSheet(LoadText(IDS_GEN_STATE_CAPTION).c_str(), kPages, 1) && Confirmed() && StateCount() > 0) {
    UpdateHostWindow();
    Generate();
  }
}

void CGeneratorStateMem::OnPageInit(HWND page, int) {
  CheckRadioButton(page, IDC_GEN_STATE_IMMEDIATE, IDC_GEN_STATE_ON_REQUEST,
                   mode_ == Mode::kImmediate ? IDC_GEN_STATE_IMMEDIATE : IDC_GEN_STATE_ON_REQUEST);
  HWND combo = GetDlgItem(page, IDC_GEN_STATE_FORMAT);
  FillFormats(combo, -1, true, [](int format) { return IsStateFormat(format); });
  HWND list = GetDlgItem(page, IDC_GEN_STATE_LIST);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  const LRESULT entries = SendMessageA(combo, CB_GETCOUNT, 0, 0);
  // Each state's line is found by comparing its format with the item data of the combo. A format
  // the combo does not offer gets no line.
  for (const int32_t format : arrays_[kFormats]) {
    for (LRESULT i = 0; i < entries; ++i) {
      if (SendMessageA(combo, CB_GETITEMDATA, i, 0) != format)
        continue;
      char name[96] = {};
      // A name that does not fit the buffer leaves the line's text empty, but the line still
      // carries its format.
      if (SendMessageA(combo, CB_GETLBTEXTLEN, i, 0) < static_cast<LRESULT>(sizeof name))
        SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(name));
      const LRESULT line = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
      SendMessageA(list, LB_SETITEMDATA, line, format);
      break;
    }
  }
  // No line is selected yet; a selection in the list enables the button.
  EnableWindow(GetDlgItem(page, IDC_GEN_STATE_DELETE), FALSE);
}

void CGeneratorStateMem::OnPageCommand(HWND page, int, int control, int code) {
  HWND list = GetDlgItem(page, IDC_GEN_STATE_LIST);
  HWND combo = GetDlgItem(page, IDC_GEN_STATE_FORMAT);
  HWND remove = GetDlgItem(page, IDC_GEN_STATE_DELETE);
  switch (control) {
    case IDC_GEN_STATE_IMMEDIATE:
    case IDC_GEN_STATE_ON_REQUEST:
      // The mode is taken at the click, before the page is applied, unlike the formats, which
      // OnPageApply collects from the list.
      if (code == BN_CLICKED)
        mode_ = control == IDC_GEN_STATE_IMMEDIATE ? Mode::kImmediate : Mode::kOnRequest;
      break;
    case IDC_GEN_STATE_ADD: {
      if (code != BN_CLICKED)
        break;
      const LRESULT item = SendMessageA(combo, CB_GETCURSEL, 0, 0);
      char name[96] = {};
      // Here an entry whose name does not fit the buffer is not added. CB_ERR means nothing is
      // selected.
      if (item != CB_ERR && SendMessageA(combo, CB_GETLBTEXTLEN, item, 0) < static_cast<LRESULT>(sizeof name)) {
        SendMessageA(combo, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(name));
        const LRESULT line = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        // OnPageApply reads the format back from this item data, not from the text.
        SendMessageA(list, LB_SETITEMDATA, line, SendMessageA(combo, CB_GETITEMDATA, item, 0));
      }
      SetFocus(combo);
      break;
    }
    case IDC_GEN_STATE_DELETE: {
      if (code != BN_CLICKED)
        break;
      const LRESULT line = SendMessageA(list, LB_GETCURSEL, 0, 0);
      if (line != LB_ERR)
        SendMessageA(list, LB_DELETESTRING, line, 0);
      // Selecting by LB_SETCURSEL sends no LBN_SELCHANGE, so the button's state has to be settled
      // here: it stays enabled while a line remains and is disabled with the last one.
      if (SendMessageA(list, LB_GETCOUNT, 0, 0) > 0)
        SendMessageA(list, LB_SETCURSEL, 0, 0);
      else
        EnableWindow(remove, FALSE);
      SetFocus(combo);
      break;
    }
    case IDC_GEN_STATE_LIST:
      if (code == LBN_SELCHANGE)
        EnableWindow(remove, TRUE);
      break;
    default: break;
  }
}

void CGeneratorStateMem::OnPageApply(HWND page, int) {
  HWND list = GetDlgItem(page, IDC_GEN_STATE_LIST);
  const LRESULT lines = SendMessageA(list, LB_GETCOUNT, 0, 0);
  std::vector<int32_t> formats;
  // The order of the lines becomes the order of the states and so of their pins.
  for (LRESULT i = 0; i < lines; ++i)
    formats.push_back(static_cast<int32_t>(SendMessageA(list, LB_GETITEMDATA, i, 0)));
  // This also resets the element ids to 0, so the record has to be filled again; Generate loads
  // the new elements.
  SetStates(formats);
  FillDataRecord();
  SetConfirmed(true);
}

LRESULT CGeneratorStateMem::OnPageNotify(HWND, int, NMHDR* notice, bool*) {
  // A cancelled sheet withdraws an earlier confirmation, so ShowProperties does not generate.
  if (notice && notice->code == static_cast<UINT>(PSN_RESET))
    SetConfirmed(false);
  return 0;
}

// ---- Generation ----------------------------------------------------------------------------
int CGeneratorStateMem::Generate() {
  if (!BeginOnContainer())
    return 0;
  LoadElements();
  BuildPins();
  Wire();
  // One value serves the if/else elements of all states: 1 lets a new value through to its pulse
  // element, which sets off the burst; 0 leaves the value stored until a request arrives.
  conditionPreset_ = mode_ == Mode::kImmediate ? 1 : 0;
  const int handle = GetGenerationHandle();
  for (std::size_t k = 0; k < static_cast<std::size_t>(StateCount()); ++k)
    if (HasElements(k))
      PresetElementInput(handle, kContainingElement, arrays_[kIfElse][k], kIfElseConditionIn, &conditionPreset_);
  // Needs the pins in place, since the rows of the face are taken from the input positions.
  DrawFace();
  // LoadElements has reassigned the id arrays, so the pointers must be renewed before the record
  // is handed over.
  FillDataRecord();
  SetElementData(handle, GetElementId(), &record_);
  Commit();
  return 1;
}

void CGeneratorStateMem::LoadElements() {
  const std::size_t n = static_cast<std::size_t>(StateCount());
  ResizeIds(n);
  for (std::size_t k = 0; k < n; ++k) {
    const int32_t format = arrays_[kFormats][k];
    // Such a state keeps ids of 0 but still gets its pins, so the pin numbers of the other states
    // do not shift.
    if (!IsStateFormat(format))
      continue;
    const StateElements& files = kElementFiles[format - FORMAT_BOOL];
    LoadElement(files.ifElse, &arrays_[kIfElse][k], &arrays_[kIfElseSecond][k]);
    LoadElement(files.pulse, &arrays_[kPulse][k], &arrays_[kPulseSecond][k]);
    LoadElement(files.memory, &arrays_[kMemory][k], &arrays_[kMemorySecond][k]);
  }
}

void CGeneratorStateMem::BuildPins() {
  const int n = StateCount();
  DeleteInputsAbove(0);
  DeleteOutputsAbove(0);
  SetPinLayout(n + 2, 0, n + 2, 0);
  int pin = 0;
  // The request takes input 1 and the start pulse output 1, so state k (from 0) sits on pin k + 2
  // on both sides. Wire and DrawFace count on this. With three states these are pins 2 to 4, and
  // the end pulse is output 5.
  AddInputPin(FORMAT_IMPULS, PINSIDE_LEFT, &pin, LoadText(IDS_GEN_STATE_REQUEST).c_str());
  for (int k = 0; k < n; ++k)
    AddInputPin(arrays_[kFormats][k], PINSIDE_LEFT, &pin, Numbered(IDS_GEN_STATE_NEW, k + 1).c_str());
  AddOutputPin(FORMAT_IMPULS, PINSIDE_RIGHT, &pin, LoadText(IDS_GEN_STATE_START).c_str());
  for (int k = 0; k < n; ++k) {
    arrays_[kFormats][k] = Import(arrays_[kFormats][k]);
    AddOutputPin(arrays_[kFormats][k], PINSIDE_RIGHT, &pin, Numbered(IDS_GEN_STATE_CURRENT, k + 1).c_str());
  }
  AddOutputPin(FORMAT_IMPULS, PINSIDE_RIGHT, &pin, LoadText(IDS_GEN_STATE_END).c_str());
}

// The burst: the request and every pulse element start the output and read every memory in
// order, then end it. A state without its elements (a format outside 1..4) is not wired.
void CGeneratorStateMem::Wire() {
  const std::size_t n = static_cast<std::size_t>(StateCount());
  const int endOutput = static_cast<int>(n) + 2;
  const auto& ifElse = arrays_[kIfElse];
  const auto& pulse = arrays_[kPulse];
  const auto& memory = arrays_[kMemory];
  // Calls body for the states that have their elements, passing the index and the boundary pin k +
  // 2.
  const auto each = [&](auto body) {
    for (std::size_t k = 0; k < n; ++k)
      if (HasElements(k))
        body(k, static_cast<int>(k) + 2);
  };
  // The start wire of each pulse element is made before its read wires, so the start pulse goes
  // out ahead of the values.
  each([&](std::size_t k, int) { Connect(pulse[k], kPulseOut, 0, kStartOutput); });
  // The request follows the same sequence: start output, the memories in order, end output.
  Connect(0, kOutputRequest, 0, kStartOutput);
  each([&](std::size_t k, int) { Connect(0, kOutputRequest, memory[k], kMemoryReadIn); });
  Connect(0, kOutputRequest, 0, endOutput);
  // Storing is wired before the if/else. The other way round, the burst set off by a new value
  // would read the memory before that value had arrived.
  each([&](std::size_t k, int pin) { Connect(0, pin, memory[k], kMemoryStoreIn); });
  each([&](std::size_t k, int pin) { Connect(0, pin, ifElse[k], kIfElseValueIn); });
  each([&](std::size_t k, int) { Connect(ifElse[k], kIfElseTrueOut, pulse[k], kPulseValueIn); });
  // Each pulse element reads the memories of all wired states, not just its own, so one new value
  // sends the whole set. Three states make nine wires here.
  each([&](std::size_t j, int) { each([&](std::size_t k, int) { Connect(pulse[j], kPulseOut, memory[k], kMemoryReadIn); }); });
  each([&](std::size_t k, int pin) { Connect(memory[k], kMemoryOut, 0, pin); });
  // Made after the read wires, so the end pulse follows the last value.
  each([&](std::size_t k, int) { Connect(pulse[k], kPulseOut, 0, endOutput); });
}

void CGeneratorStateMem::DrawFace() {
  const int n = StateCount();
  const int height = n * kFaceRowHeight + kFaceExtraHeight;
  const auto rowOf = [&](int input) {
    PinPosition position{0, 0};
    GetInputPinPosition(input, &position);
    // The position is a fraction of the face height: three states give 3 * 9 + 18 = 45 rows, and a
    // pin at 0.5 lands on row 22.
    return static_cast<int>(position.y * height);
  };
  std::vector<int> rows;
  std::vector<COLORREF> colours;
  for (int k = 0; k < n; ++k) {
    rows.push_back(rowOf(k + 2));
    colours.push_back(WireColour(arrays_[kFormats][k]));
  }
  const int requestRow = rowOf(1);
  const bool immediate = mode_ == Mode::kImmediate;
  HandOverFace(kFaceWidth, height, [&](FaceCanvas& face) {
    face.Bevel();
    face.Plus(21, 3, 20, 23);
    face.Line(kFaceInk, {{2, requestRow}, {24, requestRow}});
    for (int k = 0; k < n; ++k) {
      const int y = rows[k];
      face.Fill({8, y - 2, 18, y + 3}, colours[k]);
      face.Line(colours[k], {{2, y}, {11, y}});
      // In immediate mode the wire is drawn on from the block to the request's end column; on
      // request it stops at the block.
      if (immediate)
        face.Line(colours[k], {{15, y}, {24, y}});
    }
  });
}

}  // namespace tolq::gen
