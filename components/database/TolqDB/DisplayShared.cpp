/*
 * Serves the database display components with what they share: a list of the live displays,
 * opening and filtering the table, saved state, error records and the rebuilding of a component's
 * pins. Incoming messages are raw records that are copied, and for filters also tested for
 * readable memory, before their contents are used; results leave through CElemObject as arrays or
 * error records. A rebuild runs in Regenerate, which carries out the caller's steps on a
 * Regeneration and commits it. Failures in between travel as exceptions, cancel the transaction
 * through the destructor and end as an error box.
 */
#include "DisplayShared.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "DBLibrary.h"
#include "DBPages.h"
#include "FieldValue.h"
#include "framework/StateBuffer.h"
#include "framework/Module.h"
#include "base/ReadableMemory.h"
#include "TolqDBRes.h"
#include "engine/include/TolqMessages.h"

namespace tolq::db {

namespace {

// The live display components, by their header and settings.
struct LiveDisplay {
  DisplayElementData data;
  int headerSize;
};
// The list is built on first use, so it exists for the first registration whatever the order of
// static initialisation.
std::vector<LiveDisplay>& LiveDisplays() {
  static std::vector<LiveDisplay> displays;
  return displays;
}

constexpr DWORD kServerContexts = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;

// Callers may use the result without a null test: a failed creation and a success that delivers no
// object both throw.
template <class T>
tolq::ComPtr<T> CreateEngineObject(REFCLSID clsid) {
  tolq::ComPtr<T> object;
  const HRESULT created = CoCreateInstance(clsid, nullptr, kServerContexts, __uuidof(T), object.put_void());
  if (FAILED(created))
    throw GenerationFailure{created};
  if (!object)
    throw GenerationFailure{E_NOINTERFACE};
  return object;
}

}  // namespace

// ---- live components ---------------------------------------------------------------------
DisplayRegistration::DisplayRegistration(const void* header, int headerSize, const CProperties* settings)
    : self_{header, settings} {
  // Counted before the list entry is tried. The destructor always takes the count back, also when
  // the entry could not be stored.
  AddDisplayComponent();
  try {
    LiveDisplays().push_back({self_, headerSize});
  } catch (const std::bad_alloc&) {
    // Not known as live: its element data is then refused, nothing else.
  }
}

DisplayRegistration::~DisplayRegistration() {
  auto& displays = LiveDisplays();
  // The settings pointer alone identifies the entry, so every component must register a settings
  // object of its own; two that shared one would vanish from the list together.
  displays.erase(std::remove_if(displays.begin(), displays.end(),
                                [this](const LiveDisplay& d) { return d.data.settings == self_.settings; }),
                 displays.end());
  RemoveDisplayComponent();
}

// The record's pointers are compared with the live list and not followed, so a record of a
// component that is gone yields nothing. The header size must match too, which keeps a component
// from taking the data of one with a header of another size.
std::optional<DisplayElementData> LiveElementData(const void* record, int headerSize) {
  if (!record || InFlightFormat(record) != kElementDataInFlight)
    return std::nullopt;
  DisplayElementData data{};
  std::memcpy(&data, record, sizeof data);
  for (const LiveDisplay& live : LiveDisplays())
    if (live.data.header == data.header && live.data.settings == data.settings && live.headerSize == headerSize)
      return data;
  return std::nullopt;
}

// ---- inputs and settings -------------------------------------------------------------------
std::string DisplayName(UINT nameId, const CProperties& settings) {
  std::string name = tolq::LoadText(nameId);
  const char* source = settings.DataSource();
  // With the source "Kunden" the result is the loaded name followed by " (Kunden)"; a null or
  // empty source adds nothing, not even the brackets.
  if (source && *source)
    name += std::string(" (") + source + ")";
  return name;
}

// Only the length and the pointer are copied. The text still belongs to the sender and must be
// used or copied before its memory goes away.
tolq::StringValue StringMessage(const void* data) {
  tolq::StringValue value{0, nullptr};
  if (data)
    std::memcpy(&value, data, sizeof value);
  return value;
}

// As with StringMessage, the sizes and elements stay in the sender's memory; missing data gives an
// array of dimension 0.
tolq::ArrayValue ArrayMessage(const void* data) {
  tolq::ArrayValue value{0, nullptr, nullptr};
  if (data)
    std::memcpy(&value, data, sizeof value);
  return value;
}

void SetRuntimeText(bool (CProperties::*set)(const char*), CProperties& settings, const tolq::StringValue& value) {
  try {
    // The copy gives the setter a zero-terminated text, which the message itself need not be. An
    // empty text is passed on as null.
    const std::string text(RecordText(value));
    (settings.*set)(text.empty() ? nullptr : text.c_str());
  } catch (const std::bad_alloc&) {
    // The old value stays.
  }
}

// The old texts go first, so every early return leaves no filter at all instead of a stale one. An
// element without text is kept as nullopt and keeps its position, distinct from an empty text.
void FilterTexts::Set(const int32_t* sizes, const tolq::StringValue* elements) {
  texts_.clear();
  int32_t size = 0;
  if (!elements || !tolq::IsReadableRange(sizes, sizeof size))
    return;
  std::memcpy(&size, sizes, sizeof size);
  if (size <= 0)
    return;
  // The sender's memory must hold every element the size claims: a size beyond it (a value
  // made by hand, not by the engine) takes nothing rather than what lies behind the elements.
  const uint64_t bytes = uint64_t(size) * sizeof *elements;
  // The product is formed in 64 bits because it can exceed a 32-bit size_t: 1,000,000,000 elements
  // of 8 bytes make 8,000,000,000. The whole claimed range is tested, although at most kMaxFields
  // elements are used.
  if (bytes > SIZE_MAX || !tolq::IsReadableRange(elements, static_cast<size_t>(bytes)))
    return;
  const int32_t count = std::min(size, CProperties::kMaxFields);
  try {
    for (int32_t i = 0; i < count; ++i) {
      const tolq::StringValue& element = elements[i];
      if (!element.text) {
        texts_.emplace_back(std::nullopt);
        continue;
      }
      // One unreadable text drops the whole set, so that no partly taken set is applied.
      if (element.length > 0 && !tolq::IsReadableRange(element.text, static_cast<size_t>(element.length))) {
        texts_.clear();
        return;
      }
      texts_.emplace_back(std::string(RecordText(element)));
    }
  } catch (const std::bad_alloc&) {
    texts_.clear();
  }
}

// Filtering is switched off and the old filters are cleared before anything else, so no texts, or
// too few, leave the table unfiltered. Texts belong to the shown fields by position: with shown
// fields 1 and 4, texts_[0] filters field 1 and texts_[1] field 4. Surplus texts are ignored.
void FilterTexts::ApplyTo(CElemObject& self, DBTableInterface& table, const std::vector<int32_t>& shown,
                          const std::string& source) const {
  table.ApplyFilter(false);
  table.ClearFilters();
  if (texts_.empty())
    return;
  if (texts_.size() < shown.size()) {
    SendErrorRecord(self, DBE_TOO_FEW_FILTERS, source, "");
    return;
  }
  for (size_t k = 0; k < shown.size(); ++k)
    table.SetFieldFilter(shown[k], texts_[k] ? texts_[k]->c_str() : nullptr);
  table.ApplyFilter(true);
}

// ---- the table -----------------------------------------------------------------------------
std::vector<int32_t> ShownFields(DBTableInterface& table) {
  std::vector<int32_t> shown;
  const int32_t count = table.GetFieldCount();
  for (int32_t field = 0; field < count; ++field)
    if (table.IsFieldSelected(field))
      shown.push_back(field);
  return shown;
}

bool OpenSettingsTable(DBConnection& connection, const CProperties& settings, DBTableInterface*& table) {
  if (!connection.IsConnected()) {
    // This uses the run-time directory, user and password where they are set, unlike the settings
    // pages. Type, source and cursor kind must be in place before Connect.
    GiveSettings(settings, connection);
    connection.SetCursorKind(kCursorDynamic);
  }
  if (connection.IsConnected() || !connection.Connect())
    return false;
  // The reference is the caller's own variable: the old table is closed and then replaced, and
  // after a failed OpenTable the caller holds null and not the closed table.
  if (table)
    table->Close();
  table = connection.OpenTable();
  if (!table)
    return false;
  SelectSettingsFields(*table, settings);
  return true;
}

// The array value points to locals and is good only during the call. Fields 0 and 2 go over as one
// dimension of size 2 with the elements 0 and 2; an empty selection goes over as null, not as an
// array of size 0.
void SelectSettingsFields(DBTableInterface& table, const CProperties& settings) {
  std::vector<int32_t> selection = settings.FieldSelection();
  int32_t selected = static_cast<int32_t>(selection.size());
  const tolq::ArrayValue value{1, &selected, selection.data()};
  table.SetFieldSelection(selection.empty() ? nullptr : &value);
}

// Without descriptors nothing is sent. A shown field that has no descriptor is left out, so the
// array can be shorter than the list of shown fields.
void SendFieldNames(CElemObject& self, int output, DBTableInterface& table) {
  FieldDescriptorList descriptors;
  if (!table.GetFieldDescriptors(&descriptors))
    return;
  TextArray names;
  for (int32_t field : ShownFields(table))
    if (const FieldDescriptor* descriptor = descriptors.GetItem(field))
      names.AddCopy(descriptor->name);
  self.MessageFromElObj(output, names.Value(), sizeof(tolq::ArrayValue));
}

// ---- state ---------------------------------------------------------------------------------
HRESULT WriteDisplayState(CElemObject& self, const void* header, int headerSize, const CProperties& settings) {
  // Header and settings go into one block, the settings starting at headerSize: a header of 16
  // bytes and settings of 100 make 116. ReadDisplayState must be given the same headerSize to find
  // them again.
  std::vector<BYTE> record;
  try {
    record.resize(static_cast<size_t>(headerSize) + static_cast<size_t>(settings.GetRecordSize()));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  std::memcpy(record.data(), header, static_cast<size_t>(headerSize));
  settings.Write(record.data() + headerSize);
  self.WriteData(record.data(), static_cast<int>(record.size()));
  return S_OK;
}

// A missing, short or differently versioned record returns an empty result and leaves the settings
// untouched. A record no longer than the header is returned, but sets nothing. The returned
// pointer leads into the element's own data, not to a copy.
DisplayStateRecord ReadDisplayState(CElemObject& self, int headerSize, CProperties& settings) {
  const void* data = nullptr;
  int length = 0;
  self.GetDataPtr(&data, &length);
  if (!data || length < tolq::kVersionTextSize || !tolq::RecordReader(data, length).HasVersion(kDisplayVersion))
    return {};
  const auto* bytes = static_cast<const BYTE*>(data);
  if (length > headerSize)
    settings.Read(bytes + headerSize, length - headerSize);
  return {bytes, length};
}

// ---- error records -------------------------------------------------------------------------
void SendErrorRecord(CElemObject& self, int32_t code, const std::string& source, const std::string& text) {
  // The record points into the two strings, which live at least until the send returns. Lengths
  // leave out the terminating zero, and an empty text is sent as length 0 with a null pointer.
  DBErrorRecord record{code,
                       {static_cast<int32_t>(source.size()), source.empty() ? nullptr : const_cast<char*>(source.data())},
                       {static_cast<int32_t>(text.size()), text.empty() ? nullptr : const_cast<char*>(text.data())}};
  self.MessageFromElObj(kOutputErrorRecord, &record, sizeof record);
}

// ---- texts as arrays -----------------------------------------------------------------------
void TextArray::Add(char* text) {
  // Takes over the text, which must come from malloc because free releases it: here when the list
  // cannot grow, otherwise in Clear.
  try {
    elements_.push_back({text ? static_cast<int32_t>(std::strlen(text)) : 0, text});
  } catch (...) {
    std::free(text);
    throw;
  }
}

// A null text stays a null element, so positions are kept.
void TextArray::AddCopy(const char* text) {
  char* copy = nullptr;
  if (text) {
    const size_t length = std::strlen(text);
    copy = static_cast<char*>(std::malloc(length + 1));
    if (!copy)
      throw std::bad_alloc();
    std::memcpy(copy, text, length + 1);
  }
  Add(copy);
}

// The result points into this object and goes stale with the next Add, Clear or Value.
tolq::ArrayValue* TextArray::Value() {
  sizes_[0] = Count();
  value_ = {1, sizes_, elements_.data()};
  return &value_;
}

// The caller must have added exactly rows times columns elements, as nothing here compares them: 3
// rows of 2 columns need 6.
tolq::ArrayValue* TextArray::Value(int32_t rows, int32_t columns) {
  sizes_[0] = rows;
  sizes_[1] = columns;
  value_ = {2, sizes_, elements_.data()};
  return &value_;
}

void TextArray::Clear() {
  for (tolq::StringValue& element : elements_)
    std::free(element.text);
  elements_.clear();
}

// ---- GUI messages --------------------------------------------------------------------------
DisplayRequest TakeDisplayGuiMessage(CElemObjectUI& self, const GUIMESSAGE* msg, DisplayHost& host) {
  if (!msg)
    return DisplayRequest::kNone;
  switch (msg->Message) {
    case GUIMSG_ATTACHHOST: {
      host.diagramId = msg->intParam;
      GUIMESSAGE request{GUIMSG_DIAGRAMREQUEST, nullptr, 0, nullptr};
      self.SendGUIMessage(&request);
      break;
    }
    case GUIMSG_INIT:
      if (self.IsOwnSegment(*msg))
        self.OfferMenu(msg->intParam, IDM_DB_OBJECT);
      break;
    case GUIMSG_NODERECORD:
      // The editor sends it with the instance id, before any GUI message 12 of a run.
      if (msg->intParam)
        host.diagramId = msg->intParam;
      // This message can bring the container record too, taken in the same way as from
      // GUIMSG_DIAGRAMRECORD.
      [[fallthrough]];
    case GUIMSG_DIAGRAMRECORD:
      // Only the pointer is kept. Regenerate reads the container id from its first element later,
      // so the record must still be there then.
      if (msg->vpParam)
        host.containerRecord = static_cast<const int*>(msg->vpParam);
      break;
    case GUIMSG_MENUSELECT: {
      int32_t command = 0;
      if (msg->vpParam)
        std::memcpy(&command, msg->vpParam, sizeof command);
      if (command == IDC_DB_PROPERTIES)
        return DisplayRequest::kShowProperties;
      break;
    }
    default:
      break;
  }
  return DisplayRequest::kNone;
}

bool RunDisplaySheet(CDatabaseSheet& sheet, HWND parent, UINT captionId, bool& applied) {
  std::string caption;
  try {
    caption = tolq::LoadText(captionId);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The flag is the caller's and must be set from outside while the sheet is open; the sheet's own
  // return value is not used. Clearing it before and after keeps one sheet's Apply from counting
  // for the next.
  applied = false;
  sheet.ShowDatabaseSheet(parent, caption.c_str());
  const bool result = applied;
  applied = false;
  return result;
}

// ---- regeneration --------------------------------------------------------------------------
Regeneration::Regeneration(int diagramId, int containerId) : diagramId_(diagramId), containerId_(containerId) {
  // All three objects are made before Begin, so a failure to create one leaves no transaction
  // open.
  transaction_ = CreateEngineObject<GenerationTransaction>(CLSID_GenerationTransaction);
  service_ = CreateEngineObject<GenerationService>(CLSID_GenerationService);
  placement_ = CreateEngineObject<PinPlacement>(CLSID_PinPlacement);
  Check(transaction_->Begin(diagramId, containerId, &handle_));
  // A failure from here on leaves the constructor without the destructor: cancel here.
  if (const HRESULT reset = placement_->Reset(); FAILED(reset)) {
    Cancel();
    throw GenerationFailure{reset};
  }
}

Regeneration::~Regeneration() {
  if (!committed_)
    Cancel();
}

// A handle of 0 means that nothing is open, which makes a second call harmless. The failure is
// swallowed because the destructor calls this, and an exception leaving a destructor ends the
// program.
void Regeneration::Cancel() {
  if (!handle_)
    return;
  try {
    if (auto cancel = CreateEngineObject<GenerationCancel>(CLSID_GenerationCancel))
      cancel->Cancel(handle_);
  } catch (const GenerationFailure&) {
  }
  handle_ = 0;
}

// Only failure codes throw; other successes such as S_FALSE pass.
void Regeneration::Check(HRESULT result) {
  if (FAILED(result))
    throw GenerationFailure{result};
}

void Regeneration::SetCaption(const std::string& caption) { Check(service_->SetCaption(handle_, caption.c_str())); }

// Pins count from 1 and are deleted from the highest down, for 3 inputs as 3, 2, 1, so a deletion
// cannot shift the number of a pin that is still to go.
void Regeneration::DeleteAllPins() {
  int count = 0;
  Check(service_->CountInputPins(handle_, &count));
  for (int pin = count; pin >= 1; --pin)
    Check(service_->DeleteInputPin(handle_, pin));
  count = 0;
  Check(service_->CountOutputPins(handle_, &count));
  for (int pin = count; pin >= 1; --pin)
    Check(service_->DeleteOutputPin(handle_, pin));
}

void Regeneration::SetSideCount(PinSide side, int count) {
  switch (side) {
    case kSideRight: Check(placement_->SetRightCount(count)); break;
    case kSideLeft: Check(placement_->SetLeftCount(count)); break;
    case kSideTop: Check(placement_->SetTopCount(count)); break;
  }
}

namespace {

// A value outside the three sides gives E_INVALIDARG, which the callers turn into an exception
// through Check.
HRESULT NextPlace(PinPlacement& placement, PinSide side) {
  switch (side) {
    case kSideRight: return placement.NextPinRight();
    case kSideLeft: return placement.NextPinLeft();
    case kSideTop: return placement.NextPinTop();
  }
  return E_INVALIDARG;
}

}  // namespace

// Moves on without adding a pin, which leaves a gap before the next one on that side.
void Regeneration::SkipPlace(PinSide side) { Check(NextPlace(*placement_.get(), side)); }

// The placement must move on first, because AddInputPin is given it for the pin's position. The
// returned number is the one NameInput and Connect expect.
int Regeneration::AddInput(int format, PinSide side) {
  Check(NextPlace(*placement_.get(), side));
  int pin = 0;
  Check(service_->AddInputPin(handle_, format, &pin, placement_.get()));
  return pin;
}

int Regeneration::AddOutput(int format, PinSide side) {
  Check(NextPlace(*placement_.get(), side));
  int pin = 0;
  Check(service_->AddOutputPin(handle_, format, &pin, placement_.get()));
  return pin;
}

void Regeneration::NameInput(int pin, const std::string& name) {
  Check(service_->SetInputPinName(handle_, name.c_str(), pin));
}

void Regeneration::NameOutput(int pin, const std::string& name) {
  Check(service_->SetOutputPinName(handle_, name.c_str(), pin));
}

int Regeneration::DefineStructFormat(const std::string& name, const std::vector<int>& members) {
  // The ids travel as 16-bit integers, so each member must fit into a SHORT.
  SAFEARRAY* ids = SafeArrayCreateVector(VT_I2, 0, static_cast<ULONG>(members.size()));
  if (!ids)
    throw std::bad_alloc();
  for (LONG i = 0; i < static_cast<LONG>(members.size()); ++i) {
    SHORT id = static_cast<SHORT>(members[i]);
    SafeArrayPutElement(ids, &i, &id);
  }
  int format = 0;
  const HRESULT defined = service_->DefineStructFormat(handle_, name.c_str(), 1, 0, ids, &format);
  // Destroyed before the result is judged, so the throw below does not leak the array.
  SafeArrayDestroy(ids);
  // Stricter than Check: a success other than S_OK or a format of 0 also fails, reported as
  // E_FAIL.
  if (defined != S_OK || format == 0)
    throw GenerationFailure{FAILED(defined) ? defined : E_FAIL};
  return format;
}

void Regeneration::Connect(int fromElement, int fromPin, int toElement, int toPin) {
  Check(service_->Connect(handle_, fromElement, fromPin, toElement, toPin));
}

int Regeneration::LoadElement(const std::string& path) {
  int ignored = 0, element = 0, second = 0;
  Check(service_->LoadElement(handle_, path.c_str(), 1, &ignored, &element, &second));
  return element;
}

void Regeneration::SetElementData(int element, const void* record) {
  Check(service_->SetElementData(handle_, element, record));
}

void Regeneration::SetFace(HBITMAP face) { Check(service_->SetFaceBitmap(handle_, face)); }

// committed_ is set only after success, so a failed commit is still cancelled by the destructor.
// The container id goes in as a copy because the call takes its address.
void Regeneration::Commit() {
  int container = containerId_;
  Check(transaction_->Commit(handle_, diagramId_, &container));
  committed_ = true;
}

// Returns false without a box when no container record is known, and with one when the rebuild
// fails. The caller's steps come before the element data and the commit, so whatever they throw
// leaves the transaction uncommitted.
bool Regenerate(CElemObjectUI& self, DisplayHost& host, const DisplayElementData& data,
                const std::function<void(Regeneration&)>& steps) {
  GUIMESSAGE request{GUIMSG_DIAGRAMREQUEST, nullptr, 0, nullptr};
  self.SendGUIMessage(&request);
  if (!host.containerRecord)
    return false;
  int32_t code = 0;
  try {
    Regeneration generation(host.diagramId, host.containerRecord[0]);
    steps(generation);
    generation.SetElementData(kDisplayElementId, &data);
    // The engine delivers the record during the commit: only then is it read.
    const RecordInFlight delivering(&data, kElementDataInFlight);
    // LiveElementData accepts only a record marked as in flight, so without the mark the commit is
    // not tried.
    if (!delivering.Entered())
      throw std::bad_alloc();
    generation.Commit();
    return true;
  } catch (const GenerationFailure&) {
    code = DBE_DATA_LAYER;
  } catch (const DataError&) {
    code = DBE_DATA_LAYER;
  } catch (eDBError error) {
    code = error;
  } catch (const std::bad_alloc&) {
    code = DBE_OUT_OF_MEMORY;
  }
  // The Regeneration is already destroyed here, so the cancel has been tried before the box
  // appears.
  ShowDatabaseError(code, "");
  return false;
}

// The members follow the order in which SendErrorRecord fills its record: code, source, text. Both
// must change together.
int DefineErrorFormat(Regeneration& generation) {
  return generation.DefineStructFormat(tolq::LoadText(IDS_DISPLAY_ERROR_FORMAT),
                                       {FORMAT_INTEGER, FORMAT_STRING, FORMAT_STRING});
}

}  // namespace tolq::db
