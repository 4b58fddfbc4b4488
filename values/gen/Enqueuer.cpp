/*
 * Assembles arrays from single elements and takes arrays apart again, inside containers whose pins
 * it lays out itself. In the enqueuer, SetCount opens one slot per element, OnElement files a flat
 * copy in the slot of the current position, and SendArray joins the slots into one block, sends it
 * and clears the collection, so the next array needs a new count. The sequencer holds no array
 * between messages: OnArray sends everything during the call. In both, a confirmed property page
 * leads to Generate, which rebuilds the pins and their wiring. The enqueuer's half-built array is
 * saved with the diagram, and its pointers are repaired once the element format is known.
 */
#include "Enqueuer.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "InternalElements.h"
#include "MemoryBlock.h"
#include "framework/Module.h"
#include "engine/include/TolqMessages.h"

namespace tolq::gen {

namespace {

using tolq::ArrayValue;
using tolq::LoadText;

constexpr char kEnqueuerVersion[] = "Version 01.0001";
constexpr char kSequencerVersion[] = "Version 01.0000";

// The order is the pin numbering: Generate wires container input k to own input k, so element,
// count, position and send must stay in this order here and in the AddInputPin calls.
const OBJ_PROC kEnqueuerInputs[] = {ToObjProc(&CGeneratorEnqueuer::OnElement), ToObjProc(&CGeneratorEnqueuer::SetCount),
                                    ToObjProc(&CGeneratorEnqueuer::SetPosition),
                                    ToObjProc(&CGeneratorEnqueuer::SendArray)};
const OBJ_PROC kSequencerInputs[] = {ToObjProc(&CGeneratorSequencer::OnArray)};

// Framework outputs.
constexpr int kArrayOutput = 2;
// Each number is one above the own pin that Generate wires: the sequencer's end signal is own pin
// 3 and output 4, its element own pin 4 and output 5. A change on one side needs the same change
// on the other.
enum : int { kCountOutput = 2, kPositionOutput = 3, kEndOutput = 4, kElementOutput = 5 };
// Boundary pins of the sequencer's container: the count and position outputs come with it.
enum : int { kSeqArrayIn = 1, kSeqLastOut = 3, kSeqElementOut = 4 };
// Own pins of the sequencer element.
enum : int { kSeqOwnArrayIn = 1, kSeqOwnEnd = 3, kSeqOwnElement = 4 };

// The element record of a saved position: {size, 4 bytes without meaning}.
struct ElementRecord {
  // Length of the copy that follows; 0 marks a position that has no element yet.
  int32_t size;
  int32_t unused;
};
static_assert(sizeof(ElementRecord) == 8);
// The saved dimension record: the count, then two words without meaning.
struct DimensionRecord {
  int32_t count;
  int32_t unused[2];
};
static_assert(sizeof(DimensionRecord) == 12);

// The inline size of a value of `format` (0 when it has none).
int InlineSizeOf(int format, int context) {
  // No value is needed for this: the block is built from the format alone, with a null source.
  CMemoryBlockInit block(nullptr, context);
  int size = 0;
  if (block.Build(format, nullptr))
    block.InlineSize(size, block.GetRoot());
  return size;
}

// A flat copy of a value laid out in `format` (empty when it is malformed); the block's
// inline size in *inlineSize.
std::vector<BYTE> FlatCopy(CMemoryBlock& block, int format, int* inlineSize) {
  // The inline size covers only the fixed part at the start of the value, while Size also counts
  // what its pointers lead to. The copy's pointers lead into its own buffer, so the vector may be
  // moved but not copied or resized.
  int size = 0;
  *inlineSize = 0;
  if (!block.Build(format, nullptr) || block.Size(size, block.GetRoot()) <= 0)
    return {};
  block.InlineSize(*inlineSize, block.GetRoot());
  std::vector<BYTE> copy(size);
  if (block.CopyTo(copy.data()) == 0)
    return {};
  return copy;
}

// The element format of a built-in array: the scalar for one dimension and for any number
// of dimensions, else the array of one dimension less.
int BuiltinElementFormat(int format) {
  // Each built-in family has four consecutive ids: one, two and three dimensions, then any number.
  // The two-dimensional float array is FORMAT_FLOAT1 + 1, so dims is 2 and the result is
  // FORMAT_FLOAT1.
  const int first = IsFloatArrayFormat(format) ? FORMAT_FLOAT1 : IsIntArrayFormat(format) ? FORMAT_INT1 : FORMAT_STRING1;
  const int scalar = IsFloatArrayFormat(format) ? FORMAT_FLOAT : IsIntArrayFormat(format) ? FORMAT_INTEGER : FORMAT_STRING;
  const int dims = format - first + 1;  // 4: any number
  return dims == 1 || dims == 4 ? scalar : format - 1;
}

// The product of the sizes, -1 when one is negative or the product passes 2^31 - 1.
int64_t ProductOf(const int32_t* sizes, int count) {
  // The limit is checked after every factor, so two values below 2^31 are multiplied at most and
  // 64 bits suffice. {3, 4} gives 12, {65536, 32768} gives -1, and a zero size gives 0 unless a
  // later one is negative.
  int64_t product = 1;
  for (int i = 0; i < count; ++i) {
    if (sizes[i] < 0)
      return -1;
    product *= sizes[i];
    if (product > std::numeric_limits<int32_t>::max())
      return -1;
  }
  return product;
}

// The element format of an array description: its last member (FORMAT_NONE without one).
int ElementOf(const FormatDescriptionRecord& description) {
  return description.members && description.memberCount > 0 ? description.members[description.memberCount - 1]
                                                             : FORMAT_NONE;
}

// The element format of an array format, in the generation of `service` (made there when
// the elements are arrays themselves): the pins of both array generators carry it.
int ElementFormatOf(CGenInt& service, int arrayFormat) {
  // Needs an open generation and an array format already imported into it, because user formats
  // are looked up, and possibly created, under the generation's handle.
  if (IsBuiltinArrayFormat(arrayFormat))
    return BuiltinElementFormat(arrayFormat);
  const int handle = service.GetGenerationHandle();
  FormatDescriptionRecord description{};
  if (service.GetFormat(handle, arrayFormat, &description) != 1)
    return FORMAT_NONE;
  const int element = ElementOf(description);
  if (element == FORMAT_NONE)
    return FORMAT_NONE;
  // With one dimension or none stated, the elements are plain values and the last member is the
  // answer.
  const int dimensions = description.dimensions;
  if (dimensions <= 1)
    return element;
  // An array of one dimension less, named after its elements.
  FormatDescriptionRecord elementDescription{};
  const bool named = service.GetFormat(handle, element, &elementDescription) == 1 && elementDescription.name &&
                     *elementDescription.name;
  const char* builtinName = tolq::BuiltinFormatName(element);
  const std::string userName = LoadText(IDS_GEN_ENQ_USER_FORMAT);
  // The name is the user's own, else the built-in one, else a general text. It only points into
  // elementDescription or userName, so both must live until snprintf has run.
  const char* elementName = named ? elementDescription.name : builtinName ? builtinName : userName.c_str();
  char name[300] = {};
  std::snprintf(name, sizeof name, LoadText(IDS_GEN_ENQ_DIM_FORMAT).c_str(), elementName, dimensions - 1);
  // The element comes last because ElementOf takes the last member as the element format. An array
  // of three dimensions yields a description with two.
  int32_t members[3] = {FORMAT_INTEGER, FORMAT_INTEGER, element};
  FormatDescriptionRecord made{name, FORMATFLAG_ARRAY, dimensions - 1, 3, members};
  // Starts as FORMAT_NONE so that a creation that writes no id reports no element format.
  int id = FORMAT_NONE;
  service.CreateFormat(handle, &made, &id);
  return id;
}

}  // namespace

// Stricter than IsArrayGeneratorFormat, which accepts any id from 256 up: here a user format must
// exist in the context and carry the array bit.
bool IsOfferedArrayFormat(CGenInt& service, int context, int format) {
  if (IsBuiltinArrayFormat(format))
    return true;
  FormatDescriptionRecord description{};
  return format >= 256 && service.GetFormat(context, format, &description) == 1 &&
         (description.flags & FORMATBIT_ARRAY) != 0;
}

// ---------------------------------------------------------------------------------------
// Enqueuer
// ---------------------------------------------------------------------------------------
CGeneratorEnqueuer::CGeneratorEnqueuer() {
  UESet(kEnqueuerInputs, 4);
  InitVersion(version_, kEnqueuerVersion);
}

// Counts filled positions, not slots; after SetCount(5) and two elements at different positions it
// is 2.
int CGeneratorEnqueuer::StoredElements() const {
  int n = 0;
  for (const Slot& slot : slots_)
    n += slot.present ? 1 : 0;
  return n;
}

// The order of the records is the format: version, six words, a record and a copy for each slot,
// then the dimension record and its sizes. UnpackData reads by position, so both must change
// together. The copies are written with the addresses they hold now, which is why loading has to
// repair them.
HRESULT CGeneratorEnqueuer::PackData() {
  WriteVersionAndWords(*this, version_, &count_, &position_, &elementSize_, &reserved_, &diagramArrayFormat_,
                       &elementFormat_);
  if (!slots_.empty()) {
    for (const Slot& slot : slots_) {
      const ElementRecord record{slot.present ? static_cast<int32_t>(slot.copy.size()) : 0, 0};
      WriteData(&record, sizeof record);
      WriteData(slot.present ? slot.copy.data() : nullptr, record.size);
    }
  } else {
    WriteData(nullptr, 0);
  }
  if (header_.dimensionCount != 0 && !sizes_.empty()) {
    const DimensionRecord record{header_.dimensionCount, {0, 0}};
    WriteData(&record, sizeof record);
    for (const int32_t& size : sizes_)
      WriteData(&size, 4);
  } else {
    WriteData(nullptr, 0);
  }
  return CGenerator::PackData();
}

// The element and dimension records are taken only when all of them are there: every
// element record followed by a copy of the length it names, the dimension record followed
// by as many sizes as it counts. Nothing is sized by a stored number before that.
HRESULT CGeneratorEnqueuer::UnpackData() {
  // Without an accepted version record no field is read and the members keep their values.
  if (!ReadVersionRecord(*this, kEnqueuerVersion, version_))
    return CGenerator::UnpackData();
  // Same order as in PackData. A record that holds no word leaves its field unchanged.
  for (int32_t* field : {&count_, &position_, &elementSize_, &reserved_, &diagramArrayFormat_, &elementFormat_}) {
    const Record r = NextRecord(*this);
    if (r.HasWord())
      *field = r.Word();
  }
  // Clear leaves the six words just read alone; Discard would also lose count_, which the slots
  // are checked against below.
  Clear();
  std::vector<Slot> slots;
  bool slotsComplete = false;
  Record r = NextRecord(*this);
  // The count bounds the loop, so it must be in range before any slot is read.
  if (r.data && r.length == static_cast<int>(sizeof(ElementRecord)) && count_ > 0 && count_ <= kMaxEnqueuedElements) {
    while (r.data && r.length == static_cast<int>(sizeof(ElementRecord))) {
      ElementRecord record{};
      std::memcpy(&record, r.data, sizeof record);
      const Record copy = NextRecord(*this);
      if (record.size < 0 || !copy.data || copy.length != record.size)
        break;
      Slot slot;
      slot.present = record.size > 0;
      const auto* bytes = static_cast<const BYTE*>(copy.data);
      slot.copy.assign(bytes, bytes + copy.length);
      slots.push_back(std::move(slot));
      // Only the full number of slots counts as complete; a list that ends early leaves the
      // collection empty.
      if (static_cast<int32_t>(slots.size()) == count_) {
        slotsComplete = true;
        break;
      }
      r = NextRecord(*this);
    }
  }
  std::vector<int32_t> sizes;
  if (slotsComplete) {
    const Record d = NextRecord(*this);
    DimensionRecord record{};
    if (d.data && d.length == static_cast<int>(sizeof record))
      std::memcpy(&record, d.data, sizeof record);
    // If the dimension record was missing or of another length, its count is still 0, the loop is
    // skipped, and the empty size list then rejects the slots too.
    for (int32_t k = 0; record.count > 0 && record.count <= kMaxArrayDimensions && k < record.count; ++k) {
      const Record size = NextRecord(*this);
      if (!size.data || size.length != 4)
        break;
      sizes.push_back(size.Word());
    }
    if (sizes.empty() || static_cast<int32_t>(sizes.size()) != record.count)
      slotsComplete = false;
  }
  if (slotsComplete) {
    slots_ = std::move(slots);
    sizes_ = std::move(sizes);
    // The header may point at the sizes only now, after the move into the member whose buffer it
    // refers to.
    header_.dimensionCount = static_cast<int32_t>(sizes_.size());
    header_.sizes = sizes_.data();
    // The block itself is not saved, only sized again: 4 slots of 8 bytes give 32 zero bytes,
    // which the send fills from the copies. The saved element size is used only if every filled
    // copy has at least that many bytes.
    std::size_t shortest = std::numeric_limits<std::size_t>::max();
    for (const Slot& slot : slots_)
      if (slot.present)
        shortest = std::min(shortest, slot.copy.size());
    if (StoredElements() > 0 && elementSize_ > 0 && static_cast<std::size_t>(elementSize_) <= shortest) {
      data_.assign(slots_.size() * static_cast<std::size_t>(elementSize_), 0);
      hasData_ = true;
    }
    collecting_ = true;
    // The pointers inside the copies are still those of the saving run; nothing may follow them
    // until RestoreLoadedCopies has run.
    restorePending_ = StoredElements() > 0;
  }
  return CGenerator::UnpackData();
}

// Runs when the host is attached and again before an element is stored or the array is sent. While
// there is no diagram it returns with restorePending_ still set, so the next of these calls tries
// again.
void CGeneratorEnqueuer::RestoreLoadedCopies() {
  if (OwnDiagram() == 0)
    return;  // the format is not known yet
  restorePending_ = false;
  // The pin's format decides how the bytes are read, so it is taken from the diagram and replaces
  // the loaded value.
  elementFormat_ = BoundaryInputFormat(1);
  for (Slot& slot : slots_) {
    if (!slot.present)
      continue;
    CMemoryBlock block(slot.copy.data(), InstanceId(), 0, slot.copy.size());
    if (!block.FixUp(elementFormat_) || !block.Build(elementFormat_, nullptr) || !block.Attach(block.GetRoot())) {
      // A copy that does not fit the format becomes an empty position instead of failing the whole
      // collection.
      slot.present = false;
      slot.copy.clear();
    }
  }
}

void CGeneratorEnqueuer::OnGUIMessage(GUIMESSAGE* msg) {
  CGenerator::OnGUIMessage(msg);
  if (msg && msg->Message == GUIMSG_ATTACHHOST && restorePending_)
    RestoreLoadedCopies();
  OfferMenu(msg, kMenu, 1);
  if (IsCommand(msg, ID_GEN_PROPERTIES))
    ShowProperties();
}

// Resets the collection but keeps the count, the position and the formats. The header is reset
// with the vectors because it points into them.
void CGeneratorEnqueuer::Clear() {
  data_.clear();
  hasData_ = false;
  sizes_.clear();
  slots_.clear();
  collecting_ = false;
  restorePending_ = false;
  header_ = {};
}

void CGeneratorEnqueuer::Discard() {
  Clear();
  count_ = 0;
}

// A count outside 1 to kMaxEnqueuedElements is ignored and a running collection goes on. An
// accepted one, in a diagram with an array output, drops the elements collected so far and opens n
// empty slots.
void CGeneratorEnqueuer::SetCount(void* data) {
  const int32_t n = FirstWord(data);
  if (!data || n <= 0 || n > kMaxEnqueuedElements)
    return;
  count_ = n;
  if (OwnDiagram() == 0)
    return;
  elementSize_ = 0;
  // Taken from the container's pin, not from arrayFormat_, which is the choice for the next
  // Generate.
  diagramArrayFormat_ = BoundaryOutputFormat(1);
  FormatDescriptionRecord description{};
  if (GetFormat(InstanceId(), diagramArrayFormat_, &description) != 1 || (description.flags & FORMATBIT_ARRAY) == 0)
    return;
  // The arrays of any number of dimensions are built with one.
  const int dims = description.dimensions == 0 && IsBuiltinArrayFormat(diagramArrayFormat_) ? 1 : description.dimensions;
  if (dims <= 0 || dims > kMaxArrayDimensions)
    return;
  Clear();
  slots_.resize(n);
  // Only the first size is known here: 5 elements in two dimensions give {5, 0}. SendSubArrays
  // fills in the rest from the elements.
  sizes_.assign(dims, 0);
  sizes_[0] = n;
  header_ = {dims, sizes_.data(), nullptr};
  collecting_ = true;
}

// Stored without a range check; OnElement compares it with the slots, so a position may arrive
// before its count.
void CGeneratorEnqueuer::SetPosition(void* data) {
  if (data)
    position_ = FirstWord(data);
}

// Elements are dropped without a collection, for a position outside the slots, and while the array
// is being sent, when the header still points at this data.
void CGeneratorEnqueuer::OnElement(void* data) {
  if (!data || !collecting_ || busy_ || count_ <= 0 || position_ < 1 || position_ > static_cast<int32_t>(slots_.size()))
    return;
  if (restorePending_)
    RestoreLoadedCopies();
  elementFormat_ = BoundaryInputFormat(1);
  CMemoryBlock block(data, InstanceId(), 1);
  int inlineSize = 0;
  std::vector<BYTE> copy = FlatCopy(block, elementFormat_, &inlineSize);
  if (copy.empty() || inlineSize <= 0)
    return;
  // The first element fixes the inline size and so the size of the block. With 2^20 slots, 2047
  // bytes each still fit, while 2048 reach 2^31 and are refused.
  if (!hasData_) {
    const int64_t bytes = static_cast<int64_t>(slots_.size()) * inlineSize;
    if (bytes > std::numeric_limits<int32_t>::max())
      return;
    elementSize_ = inlineSize;
    data_.assign(static_cast<std::size_t>(bytes), 0);
    hasData_ = true;
  }
  // Positions are 1-based, so position 1 is slot 0. A second element at the same position replaces
  // the first.
  Slot& slot = slots_[position_ - 1];
  // Moving keeps the buffer and with it the copy's pointers into itself; an ordinary copy would
  // leave them pointing at the old one.
  slot.copy = std::move(copy);
  slot.present = true;
}

bool CGeneratorEnqueuer::SendSingleValues() {
  // Positions without a value get the empty value of the element format.
  for (Slot& slot : slots_) {
    if (slot.present)
      continue;
    CMemoryBlockInit block(nullptr, InstanceId());
    int inlineSize = 0;
    slot.copy = FlatCopy(block, elementFormat_, &inlineSize);
    slot.present = !slot.copy.empty();
  }
  // Only the inline part goes into the block: with 8 bytes each, slot 2 lands at offset 16.
  // Pointers in that part still lead into the slot's copy, so the slots must outlive the send.
  const std::size_t size = static_cast<std::size_t>(elementSize_);
  for (std::size_t k = 0; k < slots_.size(); ++k) {
    if (slots_[k].present && slots_[k].copy.size() >= size && data_.size() >= (k + 1) * size)
      std::memcpy(data_.data() + k * size, slots_[k].copy.data(), size);
  }
  header_ = {header_.dimensionCount, sizes_.data(), data_.data()};
  return true;
}

// Every position holds an array of one dimension less, all of the first one's sizes.
bool CGeneratorEnqueuer::SendSubArrays(int baseFormat) {
  // Each copy begins with the header of a smaller array. False leaves the collection open, since
  // SendArray then returns before Clear, so missing positions can still be filled and the send
  // repeated.
  const int inner = header_.dimensionCount - 1;
  if (inner <= 0 || sizes_.size() != static_cast<std::size_t>(header_.dimensionCount))
    return false;
  std::vector<ArrayValue> elements;
  for (const Slot& slot : slots_) {
    if (!slot.present || slot.copy.size() < sizeof(ArrayValue))
      return false;
    ArrayValue value{};
    std::memcpy(&value, slot.copy.data(), sizeof value);
    if (value.dimensionCount != inner || !value.sizes)
      return false;
    // Only equal sizes can be joined into one rectangular block, so every element is compared with
    // the first.
    if (!elements.empty() && std::memcmp(value.sizes, elements.front().sizes, inner * sizeof(int32_t)) != 0)
      return false;
    elements.push_back(value);
  }
  // Three positions holding 2 by 4 arrays of 4-byte values give each = 8, 32 bytes a part, 96
  // bytes in all and the sizes {3, 2, 4}.
  const int64_t each = ProductOf(elements.front().sizes, inner);
  const int baseSize = InlineSizeOf(baseFormat, InstanceId());
  const int64_t bytes = each * baseSize * static_cast<int64_t>(elements.size());
  if (each < 0 || baseSize <= 0 || bytes > std::numeric_limits<int32_t>::max())
    return false;
  for (int i = 0; i < inner; ++i)
    sizes_[i + 1] = elements.front().sizes[i];
  data_.assign(static_cast<std::size_t>(bytes), 0);
  const std::size_t part = static_cast<std::size_t>(each * baseSize);
  // Arrays with a zero size have no data, so their element pointer may be null; otherwise a null
  // pointer stops the send.
  for (std::size_t k = 0; k < elements.size(); ++k) {
    if (part && !elements[k].elements)
      return false;
    if (part)
      std::memcpy(data_.data() + k * part, elements[k].elements, part);
  }
  header_ = {header_.dimensionCount, sizes_.data(), data_.data()};
  return true;
}

// A zero word does nothing. Any other sends what has been collected, even if positions are still
// open.
void CGeneratorEnqueuer::SendArray(void* data) {
  if (FirstWord(data) == 0 || !collecting_ || busy_)
    return;
  if (restorePending_)
    RestoreLoadedCopies();
  FormatDescriptionRecord description{};
  if (GetFormat(InstanceId(), diagramArrayFormat_, &description) != 1 || ElementOf(description) == FORMAT_NONE)
    return;
  // The innermost element format, which decides how the slots are joined: a two-dimensional float
  // array has one-dimensional arrays on its element pin but FLOAT as its base, so it takes the
  // sub-array way.
  const int baseFormat = ElementOf(description);
  bool send = true;
  if (!hasData_)
    header_ = {header_.dimensionCount, sizes_.data(), nullptr};  // no element arrived
  else if (elementFormat_ == baseFormat)
    send = SendSingleValues();
  else
    send = SendSubArrays(baseFormat);
  if (!send)
    return;
  // Receivers may run during the send and feed this element again; the flag keeps OnElement and
  // SendArray out while the header is in use.
  busy_ = true;
  SendValue(*this, kArrayOutput, &header_);
  busy_ = false;
  // Only after the send, because the header, the block and the copies behind its pointers are all
  // freed here.
  Clear();
}

// The array being collected is lost even when the result is 0, because the discard comes before
// the checks.
int CGeneratorEnqueuer::Generate() {
  Discard();
  if (!IsArrayGeneratorFormat(arrayFormat_) || !BeginOnContainer())
    return 0;
  DeleteInputsAbove(0);
  DeleteOutputsAbove(0);
  SetPinLayout(1, 1, 1, 2);
  // The import replaces the id with the one valid in this generation, so it must come before the
  // element format and the pins are derived from it.
  arrayFormat_ = Import(arrayFormat_);
  const int element = ElementFormatOf(*this, arrayFormat_);
  int pin = 0;
  AddOutputPin(arrayFormat_, PINSIDE_RIGHT, &pin, LoadText(IDS_GEN_ENQ_ARRAY).c_str());
  AddInputPin(element, PINSIDE_LEFT, &pin, LoadText(IDS_GEN_ENQ_ELEMENT).c_str());
  AddInputPin(FORMAT_INTEGER, PINSIDE_BOTTOM, &pin, LoadText(IDS_GEN_ENQ_COUNT).c_str());
  AddInputPin(FORMAT_INTEGER, PINSIDE_TOP, &pin, LoadText(IDS_GEN_ENQ_POSITION).c_str());
  AddInputPin(FORMAT_BOOL, PINSIDE_BOTTOM, &pin, LoadText(IDS_GEN_ENQ_SEND).c_str());
  const int self = GetElementId();
  // Element 0 is the container's boundary. The four inputs go straight through, number to number,
  // which ties the order of the AddInputPin calls to kEnqueuerInputs.
  for (int k = 1; k <= 4; ++k)
    Connect(0, k, self, k);
  Connect(self, 1, 0, 1);
  SetElementData(GetGenerationHandle(), self, &arrayFormat_);
  Commit();
  return 1;
}

void CGeneratorEnqueuer::ShowProperties() {
  const std::string title = LoadText(IDS_GEN_ENQ_TITLE);
  // The page keeps only the pointer, so title must live until the sheet is closed.
  const SheetPage pages[] = {{IDD_GEN_ENQUEUER, title.c_str()}};
  if (ShowSheet(LoadText(IDS_GEN_ENQ_CAPTION).c_str(), pages, 1) && Confirmed()) {
    UpdateHostWindow();
    Generate();
  }
}

// The list opens on the format the container has now, read from its output pin.
void CGeneratorEnqueuer::OnPageInit(HWND page, int) {
  NewFormatCreator(page);
  OnNewFormat(page, IDD_GEN_ENQUEUER, BoundaryOutputFormat(1));
}

void CGeneratorEnqueuer::OnNewFormat(HWND page, int, int format) {
  FillFormats(GetDlgItem(page, IDC_GEN_ENQ_FORMAT), format, true,
              [this](int id) { return IsOfferedArrayFormat(*this, InstanceId(), id); });
}

void CGeneratorEnqueuer::OnPageCommand(HWND page, int, int control, int code) {
  if (control == IDC_GEN_ENQ_CREATE && code == BN_CLICKED)
    OpenFormatCreator(page);
}

void CGeneratorEnqueuer::OnPageApply(HWND page, int) {
  const int format = SelectedFormat(GetDlgItem(page, IDC_GEN_ENQ_FORMAT));
  // Without a selection the sheet counts as not confirmed, so ShowProperties rebuilds nothing and
  // the last format stays.
  SetConfirmed(format != -1);
  if (format != -1)
    arrayFormat_ = format;
}

// ---------------------------------------------------------------------------------------
// Sequencer
// ---------------------------------------------------------------------------------------
CGeneratorSequencer::CGeneratorSequencer() {
  UESet(kSequencerInputs, 1);
  InitVersion(version_, kSequencerVersion);
}

HRESULT CGeneratorSequencer::PackData() {
  WriteData(version_, sizeof version_);
  return CGenerator::PackData();
}

HRESULT CGeneratorSequencer::UnpackData() {
  // No field follows the version, so the result of the check is not needed.
  ReadVersionRecord(*this, kSequencerVersion, version_);
  return CGenerator::UnpackData();
}

void CGeneratorSequencer::OnGUIMessage(GUIMESSAGE* msg) {
  CGenerator::OnGUIMessage(msg);
  OfferMenu(msg, kMenu);
  if (IsCommand(msg, ID_GEN_PROPERTIES_40001))
    ShowProperties();
}

// The size below all dimensions, not that of one sub-array. For an unknown format it is 0, which
// makes OnArray stop before sending.
int CGeneratorSequencer::BaseElementSize(int arrayFormat) {
  if (IsBuiltinArrayFormat(arrayFormat))
    return tolq::BuiltinArrayElementSize(arrayFormat);
  FormatDescriptionRecord description{};
  if (GetFormat(InstanceId(), arrayFormat, &description) != 1 || ElementOf(description) == FORMAT_NONE)
    return 0;
  return InlineSizeOf(ElementOf(description), InstanceId());
}

// An array of more dimensions is sequenced along its first: every element is the array of
// one dimension less that holds its part of the data.
void CGeneratorSequencer::OnArray(void* data) {
  if (busy_ || OwnDiagram() == 0 || !data)
    return;
  ArrayValue array{};
  std::memcpy(&array, data, sizeof array);
  int32_t zero = 0, one = 1;
  // An array without sizes or dimensions is reported as empty: count 0, then the end signal, with
  // no position or element between.
  if (!array.sizes || array.dimensionCount <= 0) {
    SendValue(*this, kCountOutput, &zero);
    SendValue(*this, kEndOutput, &one);
    return;
  }
  if (array.dimensionCount > kMaxArrayDimensions || ProductOf(array.sizes, array.dimensionCount) < 0)
    return;
  // With sizes {3, 4} and 4-byte values the count is 3 and the step 16: position 2 starts at byte
  // 16 and is sent as an array with the single size 4.
  int32_t count = array.sizes[0];
  int64_t step = 0;
  ArrayValue part{};
  if (array.dimensionCount == 1) {
    step = InlineSizeOf(BoundaryOutputFormat(kSeqElementOut), InstanceId());
  } else {
    const int64_t inner = ProductOf(array.sizes + 1, array.dimensionCount - 1);
    step = inner * BaseElementSize(BoundaryInputFormat(kSeqArrayIn));
    // The part borrows the sizes of the incoming array from the second on, so it is valid only
    // during this call; just its element pointer changes in the loop.
    part = {array.dimensionCount - 1, array.sizes + 1, nullptr};
  }
  if (step <= 0 || (count > 0 && !array.elements))
    return;
  busy_ = true;
  SendValue(*this, kCountOutput, &count);
  for (int32_t k = 1; k <= count; ++k) {
    // The position goes out before its element, so a receiver that files by position, as the
    // enqueuer does, has it in time.
    SendValue(*this, kPositionOutput, &k);
    BYTE* element = static_cast<BYTE*>(array.elements) + (k - 1) * step;
    if (array.dimensionCount == 1) {
      SendValue(*this, kElementOutput, element);
    } else {
      part.elements = element;
      SendValue(*this, kElementOutput, &part);
    }
  }
  // Cleared before the end signal, so a receiver that answers the end with the next array finds
  // this element ready.
  busy_ = false;
  SendValue(*this, kEndOutput, &one);
}

int CGeneratorSequencer::Generate() {
  if (!IsArrayGeneratorFormat(arrayFormat_) || !BeginOnContainer())
    return 0;
  // Only these three pins are replaced; outputs 1 and 2, count and position, come with the
  // container and stay. The higher output is deleted first, so its number cannot have shifted.
  DeleteInputPin(kSeqArrayIn);
  DeleteOutputPin(kSeqElementOut);
  DeleteOutputPin(kSeqLastOut);
  arrayFormat_ = Import(arrayFormat_);
  SetPinLayout(1, 0, 1, 2);
  const int element = ElementFormatOf(*this, arrayFormat_);
  int pin = 0;
  AddInputPin(arrayFormat_, PINSIDE_LEFT, &pin, LoadText(IDS_GEN_SEQ_ARRAY).c_str());
  AddPinGap(PINSIDE_BOTTOM);
  // Added before the element, so that the two become outputs 3 and 4 again, as kSeqLastOut and
  // kSeqElementOut expect.
  AddOutputPin(FORMAT_BOOL, PINSIDE_BOTTOM, &pin, LoadText(IDS_GEN_SEQ_LAST).c_str());
  AddOutputPin(element, PINSIDE_RIGHT, &pin, LoadText(IDS_GEN_SEQ_CURRENT).c_str());
  const int self = GetElementId();
  Connect(0, kSeqArrayIn, self, kSeqOwnArrayIn);
  Connect(self, kSeqOwnElement, 0, kSeqElementOut);
  Connect(self, kSeqOwnEnd, 0, kSeqLastOut);
  SetElementData(GetGenerationHandle(), self, &arrayFormat_);
  Commit();
  return 1;
}

void CGeneratorSequencer::ShowProperties() {
  const std::string title = LoadText(IDS_GEN_SEQ_TITLE);
  const SheetPage pages[] = {{IDD_GEN_SEQUENCER, title.c_str()}};
  if (ShowSheet(LoadText(IDS_GEN_SEQ_CAPTION).c_str(), pages, 1) && Confirmed()) {
    UpdateHostWindow();
    Generate();
  }
}

void CGeneratorSequencer::OnPageInit(HWND page, int) {
  NewFormatCreator(page);
  // Here the array is on the input side, so the current format is read from the input pin.
  OnNewFormat(page, IDD_GEN_SEQUENCER, BoundaryInputFormat(kSeqArrayIn));
}

void CGeneratorSequencer::OnNewFormat(HWND page, int, int format) {
  FillFormats(GetDlgItem(page, IDC_GEN_SEQ_FORMAT), format, true,
              [this](int id) { return IsOfferedArrayFormat(*this, InstanceId(), id); });
}

void CGeneratorSequencer::OnPageCommand(HWND page, int, int control, int code) {
  if (control == IDC_GEN_SEQ_CREATE && code == BN_CLICKED)
    OpenFormatCreator(page);
}

void CGeneratorSequencer::OnPageApply(HWND page, int) {
  const int format = SelectedFormat(GetDlgItem(page, IDC_GEN_SEQ_FORMAT));
  // As in the enqueuer, no selection means no rebuild.
  SetConfirmed(format != -1);
  if (format != -1)
    arrayFormat_ = format;
}

}  // namespace tolq::gen
