/*
 * Reads a database table record by record and sends position and field values to the outputs of a
 * diagram, and builds the diagram around itself to suit the table's fields. Open connects, applies
 * the filters and sends names and counts; RecordCommand and Search then move the current record
 * and send it through ShowPosition and ShowValues. All of them work on table_, which is null while
 * nothing is open and may become null during any send, because a message can lead back to Close.
 * Regenerate rebuilds pins, wires and field-value elements after the property sheet, and the
 * header notes which optional pins exist so that SearchFormat can work out the search pin.
 */
#include "RecordDisplay.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "DBLibrary.h"
#include "DBPages.h"
#include "framework/EngineServices.h"
#include "values/GenInt.h"
#include "framework/Module.h"
#include "PageBoundary.h"
#include "RecordFace.h"
#include "RecordSearch.h"
#include "TolqDBRes.h"
#include "engine/include/TolqMessages.h"

namespace tolq::db {

namespace {

// The position in the table ties a handler to its input, so the order has to match the kOwn
// numbers that BuildInside connects.
const OBJ_PROC kRecordInputs[] = {
    ToObjProc(&CDBAnzeigeDatensatz::InPath),    ToObjProc(&CDBAnzeigeDatensatz::InOpen),
    ToObjProc(&CDBAnzeigeDatensatz::InClose),   ToObjProc(&CDBAnzeigeDatensatz::InCommand),
    ToObjProc(&CDBAnzeigeDatensatz::InSearch),  ToObjProc(&CDBAnzeigeDatensatz::InFilters),
    ToObjProc(&CDBAnzeigeDatensatz::InUser),    ToObjProc(&CDBAnzeigeDatensatz::InPassword),
};

constexpr char kFieldValueFile[] = "gen\\FieldValueInternal.gec";
// The field-value element's own input of the field records.
constexpr int kFieldValueInput = 1;

const RecordKind kRecordDisplayKind{IDS_RECORD_NAME, IDS_RECORD_SHEET_CAPTION, IDS_RECORD_FACE, 10, false};

// The text of a field record sent, freed once it was sent.
struct SentRecord {
  FieldValueRecord record{-1, FORMAT_NONE, {}};
  // Only a string record owns memory, which is released with free. ShowValues sets the format to
  // FORMAT_NONE after a failed read so that nothing is released here.
  ~SentRecord() {
    if (record.format == FORMAT_STRING)
      std::free(record.value.text.text);
  }
};

// "Format zum Suchen (colour, …)" for the member formats.
std::string SearchFormatName(const std::vector<int>& members) {
  std::string base = tolq::LoadText(IDS_SEARCH_FORMAT);
  SAFEARRAY* formats = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(members.size()));
  if (!formats)
    throw std::bad_alloc();
  for (LONG i = 0; i < static_cast<LONG>(members.size()); ++i) {
    int32_t format = members[static_cast<size_t>(i)];
    SafeArrayPutElement(formats, &i, &format);
  }
  char* name = BuildFormatName(base.data(), formats);
  SafeArrayDestroy(formats);
  // Getting the base text's own pointer back means that no new name was made. Otherwise the result
  // is a separate array that is deleted below.
  if (name == base.data())
    throw std::bad_alloc();
  std::string result(name);
  delete[] name;
  return result;
}

// The program directory's element file of the field-value element; empty when the
// directory is not known.
std::string FieldValueFilePath() {
  SystemService* system = GetSystemService();
  char directory[MAX_PATH] = {};
  if (!system || !system->GetProgramDirectory(directory, MAX_PATH))
    return {};
  // The file name is appended without a separator, so the directory has to end with one. strnlen
  // keeps the read inside the buffer even if no zero byte was written.
  return std::string(directory, strnlen(directory, MAX_PATH)) + kFieldValueFile;
}

}  // namespace

// A new component starts with the path input, the search input and one field output, until
// Regenerate or a stored state says otherwise.
RecordHeader NewRecordHeader() {
  RecordHeader header{};
  std::memcpy(header.version, kDisplayVersion, sizeof kDisplayVersion);
  header.pathInput = 1;
  header.searchInput = 1;
  header.fieldOutputs = 1;
  return header;
}

CDBAnzeigeDatensatz::CDBAnzeigeDatensatz() : CDBAnzeigeDatensatz(kRecordDisplayKind, header_) {}

// Only the address of the header is kept, as the other constructor passes header_ before it is
// constructed. PackData and UnpackData below store header_, so a class that passes another header
// has to store that one itself.
CDBAnzeigeDatensatz::CDBAnzeigeDatensatz(const RecordKind& kind, RecordHeader& stateHeader)
    : CDatabaseSheet(settings_, connection_, false),
      kind_(kind),
      connection_(LibraryPool()),
      stateHeader_(&stateHeader) {
  UESet(kRecordInputs, static_cast<int>(std::size(kRecordInputs)));
}

CDBAnzeigeDatensatz::~CDBAnzeigeDatensatz() = default;

// ---- inputs --------------------------------------------------------------------------------
void CDBAnzeigeDatensatz::InPath(void* data) {
  const tolq::StringValue value = StringMessage(data);
  SetPathInput(value.length, value.text);
}
void CDBAnzeigeDatensatz::InOpen(void*) { Open(); }
void CDBAnzeigeDatensatz::InClose(void*) { Close(); }
void CDBAnzeigeDatensatz::InCommand(void* data) {
  if (!data)
    return;
  int32_t command = 0;
  std::memcpy(&command, data, sizeof command);
  RecordCommand(command);
}
void CDBAnzeigeDatensatz::InSearch(void* data) { Search(data); }
void CDBAnzeigeDatensatz::InFilters(void* data) {
  const tolq::ArrayValue value = ArrayMessage(data);
  SetFilterTexts(value.dimensionCount, value.sizes, static_cast<const tolq::StringValue*>(value.elements));
}
void CDBAnzeigeDatensatz::InUser(void* data) {
  const tolq::StringValue value = StringMessage(data);
  SetUserInput(value.length, value.text);
}
void CDBAnzeigeDatensatz::InPassword(void* data) {
  const tolq::StringValue value = StringMessage(data);
  SetPasswordInput(value.length, value.text);
}

// This and the next two methods only change the run-time texts in the settings; a connection that
// is already open is not touched.
void CDBAnzeigeDatensatz::SetPathInput(int32_t length, const char* text) {
  SetRuntimeText(&CProperties::SetRuntimeDirectory, settings_, {length, const_cast<char*>(text)});
}
void CDBAnzeigeDatensatz::SetUserInput(int32_t length, const char* text) {
  SetRuntimeText(&CProperties::SetRuntimeUserName, settings_, {length, const_cast<char*>(text)});
}
void CDBAnzeigeDatensatz::SetPasswordInput(int32_t length, const char* text) {
  SetRuntimeText(&CProperties::SetRuntimePassword, settings_, {length, const_cast<char*>(text)});
}

// The filters are only noted here. The pending mark makes the next Open drop an existing
// connection and connect again with them.
void CDBAnzeigeDatensatz::SetFilterTexts(int32_t, const int32_t* sizes, const tolq::StringValue* elements) {
  filters_.Set(sizes, elements);
  filterPending_ = true;
}

std::string CDBAnzeigeDatensatz::GetDisplayName() { return DisplayName(kind_.name, settings_); }

void CDBAnzeigeDatensatz::SendNumber(int output, int32_t value) { MessageFromElObj(output, &value, sizeof value); }

// ---- reading the table ---------------------------------------------------------------------
void CDBAnzeigeDatensatz::Open() {
  ReportingFailures(*this, [this] { return GetDisplayName(); }, [this] { OpenAndSend(); });
}

void CDBAnzeigeDatensatz::OpenAndSend() {
  if (connection_.IsConnected() && filterPending_) {
    // Filters that came while open take effect now: the same connection again.
    table_ = nullptr;
    connection_.Disconnect();
  }
  if (!OpenSettingsTable(connection_, settings_, table_))
    return;
  const std::vector<int32_t> shown = ShownFields(*table_);
  filters_.ApplyTo(*this, *table_, shown, GetDisplayName());
  // Cleared only after the filters were applied: if that throws, they stay pending and the next
  // Open starts over.
  filterPending_ = false;
  OnOpened();
  OnEditBufferSize(static_cast<int32_t>(shown.size()));
  SendFieldNames(*this, kOutputFieldNames, *table_);
  int32_t count = table_->GetRecordCount();
  MessageFromElObj(kOutputRowCount, &count, sizeof count);
  // 1 when there is no record; a negative count is treated the same way.
  int32_t empty = count < 1 ? 1 : 0;
  MessageFromElObj(kOutputEmpty, &empty, sizeof empty);
}

void CDBAnzeigeDatensatz::Close() {
  table_ = nullptr;
  ReportingFailures(*this, [this] { return GetDisplayName(); }, [this] { connection_.Disconnect(); });
  OnClosed();
}

void CDBAnzeigeDatensatz::RecordCommand(int32_t command) { MoveAndShow(command); }

void CDBAnzeigeDatensatz::MoveAndShow(int32_t command) {
  if (!table_)
    return;
  ReportingFailures(*this, [this] { return GetDisplayName(); }, [this, command] {
    // The move may have let the diagram close the table (an output wired back).
    if (!Move(command) || !table_)
      return;
    ShowPosition();
    ShowValues();
  });
}

// Tells whether the command is known, not whether the record moved: a step past the end still
// returns true, so position and values are sent again. kRecordShow sends the current record
// without moving.
bool CDBAnzeigeDatensatz::Move(int32_t command) {
  switch (command) {
    case kRecordFirst: table_->MoveFirst(); return true;
    case kRecordPrevious: table_->MovePrevious(); return true;
    case kRecordNext: table_->MoveNext(); return true;
    case kRecordLast: table_->MoveLast(); return true;
    case kRecordShow: return true;
    default: return false;
  }
}

void CDBAnzeigeDatensatz::ShowPosition() {
  int32_t first = table_ && table_->IsFirst() ? 1 : 0;
  MessageFromElObj(kOutputIsFirst, &first, sizeof first);
  // The table is tested again because sending the first flag may have closed it; the second flag
  // then goes out as 0.
  int32_t last = table_ && table_->IsLast() ? 1 : 0;
  MessageFromElObj(kOutputIsLast, &last, sizeof last);
}

void CDBAnzeigeDatensatz::ShowValues() {
  if (!table_ || !connection_.IsConnected() || !table_->IsOpen())
    return;
  // The values leave one after another through a single output, which BuildInside wires to the
  // show element of each field.
  for (int32_t field : ShownFields(*table_)) {
    SentRecord sent;
    if (!table_->GetFieldRecord(field, &sent.record)) {
      sent.record.format = FORMAT_NONE;
      continue;
    }
    // In flight while it is sent: the only kind of record a field-value element reads.
    const RecordInFlight sending(&sent.record, sent.record.format);
    if (sending.Entered())
      MessageFromElObj(kOutputFieldRecord, &sent.record, sizeof(void*));
    // The diagram may have closed the table while the value went out.
    if (!table_)
      return;
  }
}

// Asks the engine which format is connected at the search input; 0 means that there is no such
// input or the format is not known, and Search then does nothing.
int CDBAnzeigeDatensatz::SearchFormat() {
  if (!host_.containerRecord || !stateHeader_->searchInput)
    return 0;
  // The search input follows the path input (when present) and the six other inputs.
  constexpr int kSearchWithoutPath = 7;
  // BuildInside numbers the inputs path, user, password, filter, open, close, command, search.
  // That makes the search input 8 with a path and 7 without.
  const int pin = stateHeader_->pathInput ? kSearchWithoutPath + 1 : kSearchWithoutPath;
  const int context = valueFormatDiagram_ ? valueFormatDiagram_ : host_.diagramId;
  CGenInt engine;
  int format = 0;
  if (!engine.GetInputPinFormat(context, host_.containerRecord[1], pin, &format))
    return 0;
  return format;
}

// The value starts with a row number, followed by one value for each field. A positive row number
// decides alone; otherwise the field values are compared.
void CDBAnzeigeDatensatz::Search(void* value) {
  if (!table_ || !host_.containerRecord)
    return;
  ReportingFailures(*this, [this] { return GetDisplayName(); }, [this, value] {
    if (!table_->IsOpen())
      return;
    const std::vector<ValueField> fields = ValueFields(*table_);
    const int format = SearchFormat();
    const int context = valueFormatDiagram_ ? valueFormatDiagram_ : host_.diagramId;
    SearchValue search;
    if (!format || !ReadSearchValue(value, context, format, fields, search))
      return;
    if (search.row > 0) {
      // By its row number; beyond the last row, the last.
      try {
        // Rows count from 1 and Move is relative: row 5 goes to the first record and then 4
        // further.
        if (search.row > table_->GetRecordCount() || !table_->MoveFirst() || !table_->Move(search.row - 1))
          table_->MoveLast();
      } catch (const DataError&) {
        // A failed move ends the search without sending position or values.
        return;
      }
    } else {
      // From the current record on, the first that holds the values; else the last.
      while (!RecordMatches(*table_, fields, search.values) && table_->MoveNext()) {
      }
    }
    ShowPosition();
    ShowValues();
  });
}

// ---- messages and state --------------------------------------------------------------------
void CDBAnzeigeDatensatz::OnStandardMessage(BSTMESSAGE* msg) {
  if (msg && msg->Message == STDMSG_INSTANCEID && msg->vpParam) {
    std::memcpy(&valueFormatDiagram_, msg->vpParam, sizeof valueFormatDiagram_);
  } else if (msg && msg->Message == STDMSG_ELEMENTDATA) {
    if (const std::optional<DisplayElementData> data = LiveElementData(msg->vpParam, sizeof(RecordHeader))) {
      const auto* header = static_cast<const RecordHeader*>(data->header);
      stateHeader_->pathInput = header->pathInput != 0 ? 1 : 0;
      stateHeader_->searchInput = header->searchInput != 0 ? 1 : 0;
      stateHeader_->fieldOutputs = header->fieldOutputs;
      // Leaves the run-time user and password given through the inputs in place.
      settings_.CopyFrom(*data->settings);
    }
  }
  CElemObjectUI::OnStandardMessage(msg);
}

void CDBAnzeigeDatensatz::OnGUIMessage(GUIMESSAGE* msg) {
  if (TakeDisplayGuiMessage(*this, msg, host_) == DisplayRequest::kShowProperties)
    ShowProperties(GetActiveWindow());
  CElemObjectUI::OnGUIMessage(msg);
}

void CDBAnzeigeDatensatz::ShowProperties(HWND parent) {
  if (RunDisplaySheet(*this, parent, kind_.sheetCaption, sheetApplied_))
    Regenerate();
}

// The connection is closed before the base class applies the page, so the next Open connects with
// the new settings. A failure to disconnect is shown and does not stop the apply.
int CDBAnzeigeDatensatz::OnApplyDialog(HWND page) {
  sheetApplied_ = true;
  table_ = nullptr;
  ShowingDatabaseErrors([this] { connection_.Disconnect(); });
  return CDatabaseSheet::OnApplyDialog(page);
}

void CDBAnzeigeDatensatz::RestoreProperties() {
  table_ = nullptr;
  ShowingDatabaseErrors([this] { connection_.Disconnect(); });
  CDatabaseSheet::RestoreProperties();
}

bool CDBAnzeigeDatensatz::Regenerate() {
  // BuildInside writes the new pin layout into the header while it works. If the rebuild fails,
  // the copy restores the layout that still matches the existing pins.
  const RecordHeader before = *stateHeader_;
  // The element data of the field-value elements, read by the engine during the commit.
  std::vector<FieldValueData> elementData;
  const bool done = tolq::db::Regenerate(*this, host_, {stateHeader_, &settings_}, [&](Regeneration& generation) {
    BuildInside(generation, elementData);
  });
  if (!done)
    *stateHeader_ = before;
  return done;
}

// Describes the new inside of the component to `generation`. Pins are numbered in the order they
// are added, so the fixed pins come first and the field pins after them; the wiring and naming
// further down depend on that.
void CDBAnzeigeDatensatz::BuildInside(Regeneration& generation, std::vector<FieldValueData>& elementData) {
  // The error format first: the diagram's first structure format, the error-info input's.
  const int errorFormat = DefineErrorFormat(generation);
  if (const char* source = settings_.DataSource(); source && *source)
    generation.SetCaption(source);

  // The fields come from the table: opened for the while when it is not held.
  struct OpenedHere {
    CDBAnzeigeDatensatz& self;
    bool opened = false;
    ~OpenedHere() {
      if (!opened)
        return;
      self.table_ = nullptr;
      ShowingDatabaseErrors([this] { self.connection_.Disconnect(); });
    }
  } openedHere{*this};
  if (!table_ && connection_.ReturnsRecords()) {
    ShowingDatabaseErrors([this, &openedHere] {
      if (!connection_.IsConnected()) {
        GiveSource(settings_, connection_);
        connection_.SetCursorKind(kCursorDynamic);
        if (!connection_.Connect())
          return;
        openedHere.opened = true;
      }
      table_ = connection_.OpenTable();
    });
  }
  // Stays empty if the table could not be opened. The component is then built without the search
  // input and without field pins.
  std::vector<ValueField> fields;
  if (table_) {
    // Has to come before ValueFields, so that the list follows the selection stored in the
    // settings.
    SelectSettingsFields(*table_, settings_);
    fields = ValueFields(*table_);
  }

  generation.DeleteAllPins();
  RecordHeader& header = *stateHeader_;
  const bool path = settings_.DatabaseType() == kAccessFile;
  const bool search = !fields.empty();
  const bool editable = kind_.editable;
  header.pathInput = path ? 1 : 0;
  header.searchInput = search ? 1 : 0;
  header.fieldOutputs = static_cast<int32_t>(fields.size());
  int searchFormat = 0;
  if (search) {
    // The row number comes first, then the fields in their order: a text and an integer field give
    // integer, string, integer.
    std::vector<int> members{FORMAT_INTEGER};
    for (const ValueField& field : fields)
      members.push_back(field.format);
    searchFormat = generation.DefineStructFormat(SearchFormatName(members), members);
  }

  // Links a pin of the component itself (`own`) with its format and the text resource of its name.
  // Its number on the boundary is not stored; it is its place in the list plus 1.
  struct BoundaryPin {
    int own;
    int format;
    UINT name;
  };
  std::vector<BoundaryPin> top, left;
  if (path)
    top.push_back({kOwnPath, FORMAT_STRING, IDS_PIN_PATH});
  top.insert(top.end(), {{kOwnUser, FORMAT_STRING, IDS_PIN_USER},
                         {kOwnPassword, FORMAT_STRING, IDS_PIN_PASSWORD},
                         {kOwnFilters, FORMAT_STRING1, IDS_PIN_FILTER}});
  left = {{kOwnOpen, FORMAT_IMPULS, IDS_PIN_OPEN},
          {kOwnClose, FORMAT_IMPULS, IDS_PIN_CLOSE},
          {kOwnCommand, FORMAT_INTEGER, IDS_PIN_RECORD_COMMAND}};
  if (search)
    left.push_back({kOwnSearch, searchFormat, IDS_PIN_SEARCH});
  generation.SetSideCount(kSideTop, static_cast<int>(top.size()));
  for (const BoundaryPin& input : top)
    generation.AddInput(input.format, kSideTop);
  const int fieldCount = static_cast<int>(fields.size());
  // An editable component keeps the search input's place and four more empty before the
  // field inputs.
  constexpr int kFixedLeft = 3;
  // For an editable component the count includes the places left empty below: the three fixed
  // inputs, one for the search, kEmptyEditPlaces and one for each field.
  generation.SetSideCount(kSideLeft, editable ? fieldCount + kFixedLeft + 1 + kEmptyEditPlaces
                                              : static_cast<int>(left.size()));
  for (const BoundaryPin& input : left)
    generation.AddInput(input.format, kSideLeft);
  if (editable) {
    // Without a search input its place is skipped, so what follows sits at the same height in both
    // cases.
    if (!search)
      generation.SkipPlace(kSideLeft);
    for (int k = 0; k < kEmptyEditPlaces; ++k)
      generation.SkipPlace(kSideLeft);
  }

  std::vector<BoundaryPin> outputs = {
      {1, errorFormat, IDS_PIN_ERROR},          {2, FORMAT_STRING1, IDS_PIN_FIELD_NAMES},
      {3, FORMAT_INTEGER, IDS_PIN_ROW_COUNT},   {4, FORMAT_BOOL, IDS_PIN_AT_FIRST},
      {5, FORMAT_BOOL, IDS_PIN_AT_LAST},        {6, FORMAT_BOOL, IDS_PIN_EMPTY}};
  if (editable)
    outputs.insert(outputs.end(), {{kOwnReadOnly, FORMAT_BOOL, IDS_PIN_READ_ONLY}, {kOwnQuery, FORMAT_IMPULS, IDS_PIN_QUERY}});
  // The fixed outputs take pins 1 to 6, or 1 to 8 when editable, so the first field output is pin
  // 7 or 9.
  generation.SetSideCount(kSideRight, fieldCount + static_cast<int>(outputs.size()));
  for (const BoundaryPin& output : outputs)
    generation.AddOutput(output.format, kSideRight);

  const std::string elementFile = fields.empty() ? std::string() : FieldValueFilePath();
  // Both element data records of a field stay where they are until the commit.
  elementData.reserve(fields.size() * (editable ? 2 : 1));
  const auto loadElement = [&](FieldValueMode mode, const ValueField& field) {
    const int element = elementFile.empty() ? 0 : generation.LoadElement(elementFile);
    // The field's pins remain even when its element cannot be loaded; they are just not wired.
    if (element <= kBoundaryElementId)
      return 0;  // not loaded: no wires, no element data
    elementData.push_back({mode, field.field, field.format});
    generation.SetElementData(element, &elementData.back());
    return element;
  };
  for (const ValueField& field : fields) {
    const int pin = generation.AddOutput(field.format, kSideRight);
    generation.NameOutput(pin, field.name);
    if (editable) {
      const int input = generation.AddInput(field.format, kSideLeft);
      generation.NameInput(input, field.name);
      // The edit element carries a value inwards, from the field's input on the boundary to the
      // component's edit input.
      if (const int edit = loadElement(kFieldValueEdit, field)) {
        generation.Connect(kBoundaryElementId, input, edit, kFieldValueInput);
        generation.Connect(edit, CFieldValueInternal::kOutputValue, kDisplayElementId, kOwnEditValue);
      }
    }
    // The show element carries a value outwards: it takes the field records from the component and
    // sends its value to the field's output pin.
    if (const int show = loadElement(kFieldValueShow, field)) {
      generation.Connect(kDisplayElementId, kOwnFieldRecord, show, kFieldValueInput);
      generation.Connect(show, CFieldValueInternal::kOutputValue, kBoundaryElementId, pin);
    }
  }

  // Repeats the order in which the inputs were added, top side before left side, so index plus 1
  // is the boundary pin. With a path the open input is entry 4 and therefore pin 5. The field
  // inputs were added later and do not shift these numbers.
  std::vector<BoundaryPin> inputs = top;
  inputs.insert(inputs.end(), left.begin(), left.end());
  for (size_t k = 0; k < inputs.size(); ++k)
    generation.Connect(kBoundaryElementId, static_cast<int>(k) + 1, kDisplayElementId, inputs[k].own);
  for (size_t k = 0; k < outputs.size(); ++k)
    generation.Connect(kDisplayElementId, outputs[k].own, kBoundaryElementId, static_cast<int>(k) + 1);

  for (size_t k = 0; k < inputs.size(); ++k)
    generation.NameInput(static_cast<int>(k) + 1, tolq::LoadText(inputs[k].name));
  for (size_t k = 0; k < outputs.size(); ++k)
    generation.NameOutput(static_cast<int>(k) + 1, tolq::LoadText(outputs[k].name));

  const std::string faceText = tolq::LoadText(kind_.faceText);
  HDC view = GetViewDC(0);  // null without a view: a face for the screen
  // The height follows the right side, one row for each output: three fields and the six fixed
  // outputs give nine rows.
  tolq::UniqueBitmap face =
      DrawRecordFace(view, (fieldCount + static_cast<int>(outputs.size())) * kind_.faceRowHeight, faceText.c_str());
  ReleaseViewDC(0);
  if (face)
    generation.SetFace(face.get());
}

HRESULT CDBAnzeigeDatensatz::PackData() {
  // If the state cannot be written, the error is returned and the base class is not asked to write
  // its part.
  if (const HRESULT written = WriteDisplayState(*this, &header_, sizeof header_, settings_); FAILED(written))
    return written;
  return CElemObjectUI::PackData();
}

HRESULT CDBAnzeigeDatensatz::UnpackData() {
  // Fills the settings and returns the raw record, from which the header is then read separately.
  const DisplayStateRecord record = ReadDisplayState(*this, sizeof header_, settings_);
  ReadRecordHeader(record.data, record.length, header_);
  return CElemObjectUI::UnpackData();
}

// Takes each field only if the record is long enough to hold it, so a short record leaves the
// remaining fields of the header as they were. The two flags are brought to 0 or 1 whatever byte
// was stored.
void ReadRecordHeader(const BYTE* data, int length, RecordHeader& header) {
  if (!data)
    return;
  if (length > static_cast<int>(offsetof(RecordHeader, pathInput)))
    header.pathInput = data[offsetof(RecordHeader, pathInput)] != 0 ? 1 : 0;
  if (length > static_cast<int>(offsetof(RecordHeader, searchInput)))
    header.searchInput = data[offsetof(RecordHeader, searchInput)] != 0 ? 1 : 0;
  // This number spans several bytes, so the whole header must be present; it is copied because its
  // place in the record need not be aligned.
  if (length >= static_cast<int>(sizeof header))
    std::memcpy(&header.fieldOutputs, data + offsetof(RecordHeader, fieldOutputs), sizeof header.fieldOutputs);
}

}  // namespace tolq::db
