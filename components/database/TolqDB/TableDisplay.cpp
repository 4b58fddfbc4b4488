/*
 * Runs a database table as a diagram element. Messages on the own inputs store path, user,
 * password and filter texts, or trigger opening, closing and output; opening sends the field
 * names, and each output request applies the filters, then sends count, empty flag and rows. The
 * table pointer is set by opening and dropped by closing, and output without an open table does
 * nothing. The settings are shared by the property sheet, the regeneration of the surrounding
 * component and the stored state.
 */
#include "TableDisplay.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "DBLibrary.h"
#include "framework/Module.h"
#include "TolqDBRes.h"
#include "engine/include/TolqMessages.h"

namespace tolq::db {

namespace {

// The position in this array is the own input number, starting at 1, so the order must stay that
// of OwnInput: the filters come fourth as kOwnFilters is 4. Regenerate wires by those numbers.
const OBJ_PROC kTableInputs[] = {
    ToObjProc(&CDBAnzeigeTabelle::InPath),       ToObjProc(&CDBAnzeigeTabelle::InOpen),
    ToObjProc(&CDBAnzeigeTabelle::InClose),      ToObjProc(&CDBAnzeigeTabelle::InFilters),
    ToObjProc(&CDBAnzeigeTabelle::InOutputData), ToObjProc(&CDBAnzeigeTabelle::InUser),
    ToObjProc(&CDBAnzeigeTabelle::InPassword),
};

}  // namespace

// Base classes are constructed before members, so settings_ and connection_ do not exist yet when
// the sheet receives them; its constructor must not use them.
CDBAnzeigeTabelle::CDBAnzeigeTabelle()
    : CDatabaseSheet(settings_, connection_, true), connection_(LibraryPool()) {
  UESet(kTableInputs, static_cast<int>(std::size(kTableInputs)));
  std::memcpy(header_.version, kDisplayVersion, sizeof kDisplayVersion);
  header_.pathInput = 1;
}

CDBAnzeigeTabelle::~CDBAnzeigeTabelle() = default;

// ---- inputs --------------------------------------------------------------------------------
void CDBAnzeigeTabelle::InPath(void* data) {
  const tolq::StringValue value = StringMessage(data);
  SetPathInput(value.length, value.text);
}
void CDBAnzeigeTabelle::InOpen(void*) { Open(); }
void CDBAnzeigeTabelle::InClose(void*) { Close(); }
void CDBAnzeigeTabelle::InFilters(void* data) {
  const tolq::ArrayValue value = ArrayMessage(data);
  SetFilterTexts(value.dimensionCount, value.sizes, static_cast<const tolq::StringValue*>(value.elements));
}
void CDBAnzeigeTabelle::InOutputData(void*) { OutputData(); }
void CDBAnzeigeTabelle::InUser(void* data) {
  const tolq::StringValue value = StringMessage(data);
  SetUserInput(value.length, value.text);
}
void CDBAnzeigeTabelle::InPassword(void* data) {
  const tolq::StringValue value = StringMessage(data);
  SetPasswordInput(value.length, value.text);
}

// Path, user name and password only change the runtime settings. They take effect when Open next
// hands the settings to OpenSettingsTable, not on a table already open.
void CDBAnzeigeTabelle::SetPathInput(int32_t length, const char* text) {
  SetRuntimeText(&CProperties::SetRuntimeDirectory, settings_, {length, const_cast<char*>(text)});
}
void CDBAnzeigeTabelle::SetUserInput(int32_t length, const char* text) {
  SetRuntimeText(&CProperties::SetRuntimeUserName, settings_, {length, const_cast<char*>(text)});
}
void CDBAnzeigeTabelle::SetPasswordInput(int32_t length, const char* text) {
  SetRuntimeText(&CProperties::SetRuntimePassword, settings_, {length, const_cast<char*>(text)});
}

// The texts are only kept here; FilterAndCount applies them at the next output request.
void CDBAnzeigeTabelle::SetFilterTexts(int32_t, const int32_t* sizes, const tolq::StringValue* elements) {
  filters_.Set(sizes, elements);
}

std::string CDBAnzeigeTabelle::GetDisplayName() { return DisplayName(IDS_TABLE_NAME, settings_); }

// ---- reading the table ---------------------------------------------------------------------
void CDBAnzeigeTabelle::Open() {
  ReportingFailures(*this, [this] { return GetDisplayName(); }, [this] {
    if (OpenSettingsTable(connection_, settings_, table_))
      SendFieldNames(*this, kOutputFieldNames, *table_);
  });
}

void CDBAnzeigeTabelle::Close() {
  ReportingFailures(*this, [this] { return GetDisplayName(); }, [this] { connection_.Disconnect(); });
  // Disconnect gives the connection back even when the table's last write fails, so the pointer is
  // dropped whatever the step above reported.
  table_ = nullptr;
}

void CDBAnzeigeTabelle::OutputData() {
  if (!table_)
    return;
  // Starts as false, so an IsOpen that fails counts as a closed table and nothing is sent.
  bool open = false;
  ReportingFailures(*this, [this] { return GetDisplayName(); }, [&] { open = table_->IsOpen(); });
  if (!open)
    return;
  // Filtering and sending are guarded separately, so each reports its own failure.
  ReportingFailures(*this, [this] { return GetDisplayName(); }, [this] { FilterAndCount(); });
  ReportingFailures(*this, [this] { return GetDisplayName(); }, [this] { SendRows(); });
}

void CDBAnzeigeTabelle::FilterAndCount() {
  // The filters go first, so that the count and the empty flag describe the filtered rows. A count
  // of 3 sends 3 and 0; a count of 0 sends 0 and 1, and a negative count is also reported as
  // empty.
  filters_.ApplyTo(*this, *table_, ShownFields(*table_), GetDisplayName());
  int32_t count = table_->GetRecordCount();
  MessageFromElObj(kOutputRowCount, &count, sizeof count);
  int32_t empty = count <= 0 ? 1 : 0;
  MessageFromElObj(kOutputEmpty, &empty, sizeof empty);
}

void CDBAnzeigeTabelle::SendRows() {
  const std::vector<int32_t> shown = ShownFields(*table_);
  const auto addRow = [&](TextArray& row) {
    for (int32_t field : shown) {
      char* text = nullptr;
      // A field whose text cannot be read still adds an element, a null one, so that later fields
      // keep their column.
      if (!table_->GetFieldText(field, &text))
        text = nullptr;
      row.Add(text);
    }
  };
  switch (settings_.OutputKind()) {
    case kOutputStream: {
      table_->MoveFirst();
      do {
        TextArray row;
        addRow(row);
        MessageFromElObj(kOutputRows, row.Value(), 4);
      } while (table_->MoveNext());
      break;
    }
    case kOutputField: {
      const int32_t rows = table_->GetRecordCount();
      if (rows <= 0)
        return;
      TextArray all;
      int32_t read = 0;
      table_->MoveFirst();
      do {
        // The rows are appended one after another into a flat list: 3 rows of 2 fields give 6
        // texts, sent below as an array of 3 by 2.
        addRow(all);
        ++read;
      } while (read < rows && table_->MoveNext());
      // The rows read: a table that shrank since it was counted sends no missing elements.
      MessageFromElObj(kOutputRows, all.Value(read, static_cast<int32_t>(shown.size())), 4);
      break;
    }
    default:
      break;
  }
}

// ---- messages and state --------------------------------------------------------------------
void CDBAnzeigeTabelle::OnStandardMessage(BSTMESSAGE* msg) {
  if (msg && msg->Message == STDMSG_ELEMENTDATA) {
    if (const std::optional<DisplayElementData> data = LiveElementData(msg->vpParam, sizeof(TableHeader))) {
      // Only the path flag is taken from the foreign header, reduced to 0 or 1; this element keeps
      // its own version text.
      header_.pathInput = static_cast<const TableHeader*>(data->header)->pathInput != 0 ? 1 : 0;
      settings_.CopyFrom(*data->settings);
    }
  }
  CElemObjectUI::OnStandardMessage(msg);
}

void CDBAnzeigeTabelle::OnGUIMessage(GUIMESSAGE* msg) {
  if (TakeDisplayGuiMessage(*this, msg, host_) == DisplayRequest::kShowProperties)
    ShowProperties(GetActiveWindow());
  CElemObjectUI::OnGUIMessage(msg);
}

void CDBAnzeigeTabelle::ShowProperties(HWND parent) {
  if (RunDisplaySheet(*this, parent, IDS_TABLE_SHEET_CAPTION, sheetApplied_))
    Regenerate();
}

int CDBAnzeigeTabelle::OnApplyDialog(HWND page) {
  // RunDisplaySheet is given this flag, which records that settings were applied, even if the
  // sheet is then cancelled.
  sheetApplied_ = true;
  return CDatabaseSheet::OnApplyDialog(page);
}

bool CDBAnzeigeTabelle::Regenerate() {
  // The generation step changes the path flag in header_, so the old header is kept to be put back
  // when the generation is not committed.
  const TableHeader before = header_;
  const bool done = tolq::db::Regenerate(*this, host_, {&header_, &settings_}, [this](Regeneration& generation) {
    generation.SetCaption(DisplayName(IDS_TABLE_CAPTION, settings_));
    generation.DeleteAllPins();
    const bool path = settings_.DatabaseType() == kAccessFile;
    header_.pathInput = path ? 1 : 0;

    // The index in this list plus 1 is the outer pin number. With a path, the user name is pin 2
    // and goes to own input 6; without one, it is pin 1 and still goes to own input 6.
    std::vector<std::pair<int, UINT>> inputs;  // {own input, name}
    generation.SetSideCount(kSideTop, path ? 4 : 3);
    if (path)
      inputs.push_back({kOwnPath, IDS_PIN_PATH});
    inputs.insert(inputs.end(), {{kOwnUser, IDS_PIN_USER}, {kOwnPassword, IDS_PIN_PASSWORD},
                                 {kOwnFilters, IDS_PIN_FILTER}});
    // Must run before the three trigger inputs are appended, as it adds a top pin for every entry
    // the list holds now.
    for (const auto& [own, name] : inputs)
      generation.AddInput(own == kOwnFilters ? FORMAT_STRING1 : FORMAT_STRING, kSideTop);
    generation.SetSideCount(kSideLeft, 3);
    inputs.insert(inputs.end(), {{kOwnOpen, IDS_PIN_OPEN}, {kOwnClose, IDS_PIN_CLOSE},
                                 {kOwnOutputData, IDS_PIN_OUTPUT_DATA}});
    for (int i = 0; i < 3; ++i)
      generation.AddInput(FORMAT_IMPULS, kSideLeft);

    generation.SetSideCount(kSideRight, 5);
    const int rowsFormat = settings_.OutputKind() == kOutputStream  ? FORMAT_STRING1
                           : settings_.OutputKind() == kOutputField ? FORMAT_STRING2
                                                                    : FORMAT_INTEGER;
    // In the order of own outputs 1 to 5, which are wired one to one below; outputNames must keep
    // the same order. The rows pin exists even for the output kind that sends no rows.
    const int outputs[] = {DefineErrorFormat(generation), FORMAT_STRING1, FORMAT_INTEGER, rowsFormat, FORMAT_BOOL};
    for (int format : outputs)
      generation.AddOutput(format, kSideRight);

    for (size_t k = 0; k < inputs.size(); ++k)
      generation.Connect(kBoundaryElementId, static_cast<int>(k) + 1, kDisplayElementId, inputs[k].first);
    for (int k = 1; k <= 5; ++k)
      generation.Connect(kDisplayElementId, k, kBoundaryElementId, k);

    for (size_t k = 0; k < inputs.size(); ++k)
      generation.NameInput(static_cast<int>(k) + 1, tolq::LoadText(inputs[k].second));
    const UINT outputNames[] = {IDS_PIN_ERROR, IDS_PIN_FIELD_NAMES, IDS_PIN_ROW_COUNT, IDS_PIN_DATA, IDS_PIN_EMPTY};
    for (int k = 1; k <= 5; ++k)
      generation.NameOutput(k, tolq::LoadText(outputNames[k - 1]));
  });
  if (!done)
    header_ = before;
  return done;
}

HRESULT CDBAnzeigeTabelle::PackData() {
  // The display state comes before the base class's data, and UnpackData must read in the same
  // order.
  if (const HRESULT written = WriteDisplayState(*this, &header_, sizeof header_, settings_); FAILED(written))
    return written;
  return CElemObjectUI::PackData();
}

HRESULT CDBAnzeigeTabelle::UnpackData() {
  const DisplayStateRecord record = ReadDisplayState(*this, sizeof header_, settings_);
  // The flag is the byte at offset 16, so a record needs at least 17 bytes to contain it; a
  // shorter one leaves the flag unchanged.
  if (record.length > static_cast<int>(offsetof(TableHeader, pathInput)))
    header_.pathInput = record.data[offsetof(TableHeader, pathInput)] != 0 ? 1 : 0;
  return CElemObjectUI::UnpackData();
}

}  // namespace tolq::db
