#include "Generation.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/BmpImage.h"
#include "Delivery.h"
#include "DiagramFile.h"
#include "EditingNodes.h"
#include "EngineState.h"
#include "GenericPins.h"
#include "Instance.h"
#include "base/TextCopy.h"
#include "TolqMessages.h"

namespace tolq::engine {

namespace {

// Size of a preset value as delivered: the pointer to a value's inline part (or a word).
constexpr int kPresetSize = 4;

// The own pins of a boundary table as pending pins (names from `names`).
std::vector<PendingPin> OwnPins(const PinTable& table, char* const* names) {
  std::vector<PendingPin> pins;
  for (int i = 0; i < table.count; ++i) {
    const PinRecord& p = table.pins[i];
    if (p.format < 0)
      continue;
    PendingPin pin;
    pin.format = p.format;
    pin.place = PinPlace{p.side, p.x, p.y};
    if (names && names[i])
      pin.name = names[i];
    pins.push_back(pin);
  }
  return pins;
}

// The pins of a loaded element's descriptor.
ElementPins CopyPins(const OwnedRecords& records) {
  ElementPins pins;
  const TypeDescriptor& d = *records.descriptor();
  const NameRecord& n = *records.names();
  for (int i = 0; i < d.tableA.count; ++i) {
    pins.inputs.push_back(d.tableA.pins[i]);
    pins.inputNames.push_back(n.tableANames && n.tableANames[i] ? n.tableANames[i] : "");
  }
  for (int i = 0; i < d.tableB.count; ++i) {
    pins.outputs.push_back(d.tableB.pins[i]);
    pins.outputNames.push_back(n.tableBNames && n.tableBNames[i] ? n.tableBNames[i] : "");
  }
  return pins;
}

void LayPins(OwnedRecords& records, bool tableA, const std::vector<PinRecord>& pins,
             const std::vector<std::string>& names) {
  PinTable& table = tableA ? records.descriptor()->tableA : records.descriptor()->tableB;
  table.count = 0;
  for (std::size_t i = 0; i < pins.size(); ++i) {
    const int index = records.AppendPin(tableA, pins[i].format);
    if (index < 0)
      break;
    table.pins[index] = pins[i];
    table.pins[index].index = index;
    AssignText((tableA ? records.names()->tableANames : records.names()->tableBNames)[index], names[i]);
  }
}

// The pin tables of an element or a component as wires see them: {inputs, outputs}.
std::pair<const PinTable*, const PinTable*> PinsOf(const Element& e) {
  if (e.kind == KIND_ELEMENTARY)
    return {&e.records->descriptor()->tableA, &e.records->descriptor()->tableB};
  const TypeDescriptor* d = e.inner->boundaryRecords.descriptor();
  return {&d->tableB, &d->tableA};
}

// Takes pin `index` out of a table's entries: the later pins and their names move down one
// place and the count drops by one (the caller then drops the wires on it).
void ErasePinEntry(OwnedRecords& records, bool tableA, int index) {
  PinTable& table = tableA ? records.descriptor()->tableA : records.descriptor()->tableB;
  char** names = tableA ? records.names()->tableANames : records.names()->tableBNames;
  if (index < 0 || index >= table.count)
    return;
  std::free(names[index]);
  for (int i = index; i + 1 < table.count; ++i) {
    table.pins[i] = table.pins[i + 1];
    table.pins[i].index = i;
    names[i] = names[i + 1];
  }
  names[table.count - 1] = nullptr;
  --table.count;
}

bool SamePlace(const PinRecord& p, const PendingPin& pin) {
  return p.side == pin.place.side && p.x == pin.place.x && p.y == pin.place.y;
}

}  // namespace

int NearestSide(double x, double y) {
  const double distances[4] = {1.0 - x, 1.0 - y, x, y};  // right, bottom, left, top
  return static_cast<int>(std::min_element(distances, distances + 4) - distances);
}

int OwnPinIndex(const PinTable& table, int k) {
  if (k < 1)
    return -1;
  for (int i = 0; i < table.count; ++i)
    if (table.pins[i].format >= 0 && --k == 0)
      return i;
  return -1;
}

int OwnPinCount(const PinTable& table) {
  int n = 0;
  for (int i = 0; i < table.count; ++i)
    n += table.pins[i].format >= 0 ? 1 : 0;
  return n;
}

Element* ElementInContext(Instance& instance, int elementId, Diagram** level) {
  const Dispatcher& dispatcher = Dispatcher::Get();
  Diagram* found = &instance.top();
  for (int d = dispatcher.depth(); d >= 1; --d) {
    const DeliveryContext* c = dispatcher.ContextAt(d);
    if (c && c->instance == &instance) {
      found = c->level;
      break;
    }
  }
  if (level)
    *level = found;
  return found->Find(elementId);
}

// ---------------------------------------------------------------------------------------
// Transaction
// ---------------------------------------------------------------------------------------
Transaction::Transaction(int handle, int instanceId, int containerNumber)
    : handle_(handle), instanceId_(instanceId), containerNumber_(containerNumber) {}

void Transaction::SetPins(std::vector<PendingPin> inputs, std::vector<PendingPin> outputs) {
  inputs_ = std::move(inputs);
  outputs_ = std::move(outputs);
  for (auto* list : {&inputs_, &outputs_})
    for (std::size_t k = 0; k < list->size(); ++k)
      (*list)[k].ownBefore = static_cast<int>(k) + 1;
}

bool Transaction::DeletePin(bool input, int pin) {
  auto& list = pins(input);
  if (pin < 1 || pin > static_cast<int>(list.size()))
    return false;
  list.erase(list.begin() + (pin - 1));
  return true;
}

bool Transaction::NamePin(bool input, int pin, const char* name) {
  auto& list = pins(input);
  if (pin < 1 || pin > static_cast<int>(list.size()))
    return false;
  list[pin - 1].name = name ? name : "";
  return true;
}

const PendingPin* Transaction::Pin(bool input, int pin) const {
  const auto& list = input ? inputs_ : outputs_;
  return pin >= 1 && pin <= static_cast<int>(list.size()) ? &list[pin - 1] : nullptr;
}

bool Transaction::LoadElement(const std::string& path, Diagram& level, int* outId) {
  // Only the element's class, type, state and pins are taken from the file; a library that
  // is missing here (the file's editor, say) does not matter, so placeholders are accepted.
  Instance* file = nullptr;
  if (!EngineSucceeded(LoadDiagramFile(path.c_str(), KeyCheck::kIgnoreKey, &file), true) || !file)
    return false;
  PendingElement e;
  bool found = false;
  for (const auto& element : file->top().elements) {
    if (element->kind != KIND_ELEMENTARY || IsEqualGUID(element->libraryClsid, CLSID_DiagramEditor))
      continue;
    e.clsid = element->libraryClsid;
    e.type = element->typeNumber;
    e.state = element->state;
    e.pins = CopyPins(*element->records);
    found = true;
    break;
  }
  file->Release();
  if (!found)
    return false;
  e.id = level.nextId++;
  *outId = e.id;
  elements_.push_back(std::move(e));
  return true;
}

void Transaction::Commit(Instance& instance, Diagram& container) {
  Generations& generations = Generations::Get();

  // 1. The elements of the previous generation go, with their wires.
  std::vector<int> old;
  for (const auto& element : container.elements)
    if (generations.IsGenerated(instanceId_, container.number, element->id))
      old.push_back(element->id);
  for (int id : old) {
    instance.RemoveElementIn(container, id);
    generations.generated_.erase({instanceId_, container.number, id});
  }

  // 2. The boundary's own pins and their names.
  ApplyPins(instance, container, true);
  ApplyPins(instance, container, false);

  // 3, 4. The new elements, their framework and generic pins wired.
  std::vector<Element*> created;
  for (const PendingElement& e : elements_)
    if (Element* element = CreateElement(instance, container, e)) {
      created.push_back(element);
      generations.generated_.insert({instanceId_, container.number, element->id});
    }

  // 5. The wires.
  for (const PendingWire& w : wires_)
    MakeWire(instance, container, w);

  // 6. Caption and face.
  ApplyCaptionAndFace(container);
  instance.ModelChanged();

  // 8, 9. Introduction, element data and presets.
  Introduce(instance, container, created);

  // 10. The top editor rebuilds its picks; the views show the new container.
  GUIMESSAGE rebuild{11, nullptr, 0, nullptr};
  instance.SendGuiMessage(&rebuild);
  instance.InvalidateViews();
}

// Pin k of the new list takes the place of the old own pin k. Wires on a pin whose format
// changed go (inside and outside the container); a pin the generation deleted loses its
// inside wires; a pin that no longer exists goes with its wires; new pins are appended.
void Transaction::ApplyPins(Instance& instance, Diagram& container, bool input) {
  OwnedRecords& records = container.boundaryRecords;
  const bool tableA = !input;  // table A holds the diagram outputs, table B the inputs
  PinTable* table = tableA ? &records.descriptor()->tableA : &records.descriptor()->tableB;
  const std::vector<PendingPin>& wanted = pins(input);

  std::vector<int> own;
  for (int i = 0; i < table->count; ++i)
    if (table->pins[i].format >= 0)
      own.push_back(i);

  // A pin the generation deleted loses its wires inside, also when a new pin of its format
  // takes its place: the generator wires the inside anew. Its wires outside stay (below).
  auto dropInsideWiresOn = [&](int index) {
    container.wires.EraseIf([&](const Wire& w) {
      return tableA ? (w.dstId == 0 && w.dstPin == index) : (w.srcId == 0 && w.srcPin == index);
    });
  };
  for (std::size_t k = 0; k < own.size(); ++k) {
    const bool kept = std::any_of(wanted.begin(), wanted.end(), [k](const PendingPin& p) {
      return p.ownBefore == static_cast<int>(k) + 1;
    });
    if (!kept)
      dropInsideWiresOn(own[k]);
  }

  for (int k = static_cast<int>(own.size()) - 1; k >= static_cast<int>(wanted.size()); --k) {
    ErasePinEntry(records, tableA, own[k]);
    instance.RemoveBoundaryPinIn(container, tableA, own[k]);
  }
  own.resize(std::min(own.size(), wanted.size()));

  auto dropWiresOn = [&](int index) {
    dropInsideWiresOn(index);
    if (Element* owner = container.owner)
      container.parent->wires.EraseIf([&](const Wire& w) {
        return tableA ? (w.srcId == owner->id && w.srcPin == index) : (w.dstId == owner->id && w.dstPin == index);
      });
  };

  for (std::size_t k = 0; k < wanted.size(); ++k) {
    int index;
    if (k < own.size()) {
      index = own[k];
      if (table->pins[index].format != wanted[k].format)
        dropWiresOn(index);
    } else {
      index = instance.AddBoundaryPin(container, tableA, wanted[k].format);
      table = tableA ? &records.descriptor()->tableA : &records.descriptor()->tableB;
    }
    PinRecord& p = table->pins[index];
    p.format = wanted[k].format;
    p.present = wanted[k].format > 0 ? 1 : 0;
    if (!SamePlace(p, wanted[k])) {
      p.side = wanted[k].place.side;
      p.x = wanted[k].place.x;
      p.y = wanted[k].place.y;
    }
    AssignText((tableA ? records.names()->tableANames : records.names()->tableBNames)[index], wanted[k].name);
  }
  // The component's node outside (and every other sharer of the table) counts the new pins.
  NodeRegistry::Get().SyncSharers(*table);
  EnsureOutputLists(container.boundary);
}

Element* Transaction::CreateElement(Instance& instance, Diagram& container, const PendingElement& e) {
  const int savedNext = container.nextId;
  container.nextId = e.id;
  int id = 0;
  const int rc = instance.AddElement(container, e.clsid, e.type, &id, nullptr);
  container.nextId = std::max(savedNext, e.id + 1);
  if (rc != ENGINE_OK)
    return nullptr;
  Element& element = *container.Find(id);
  if (element.library) {
    std::vector<BYTE> state = e.state;
    element.library->LoadElement(state.empty() ? nullptr : state.data(), static_cast<int>(state.size()));
  }
  element.state = e.state;
  element.hasSnapshot = true;

  // Creation laid the default pins and wired them; the element file's pins replace them.
  container.wires.EraseOf(id);
  LayPins(*element.records, true, e.pins.inputs, e.pins.inputNames);
  LayPins(*element.records, false, e.pins.outputs, e.pins.outputNames);
  EnsureOutputLists(element.record);
  AdoptGenericFormats(instance, container, element);
  BindGenericPins(instance, container, element);
  return &element;
}

void Transaction::MakeWire(Instance& instance, Diagram& container, const PendingWire& w) {
  const TypeDescriptor* boundary = container.boundaryRecords.descriptor();
  int from = -1, to = -1;
  if (w.fromElement == 0) {
    from = OwnPinIndex(boundary->tableB, w.fromPin);
  } else if (const Element* e = container.Find(w.fromElement)) {
    from = OwnPinIndex(*PinsOf(*e).second, w.fromPin);
  }
  if (w.toElement == 0) {
    to = OwnPinIndex(boundary->tableA, w.toPin);
  } else if (const Element* e = container.Find(w.toElement)) {
    to = OwnPinIndex(*PinsOf(*e).first, w.toPin);
  }
  if (from < 0 || to < 0)
    return;
  // A wire the previous generation left on pins that kept their format is made again in this
  // commit's order: one output delivers in the order its connections were made.
  container.wires.EraseIf([&](const Wire& x) {
    return x.srcId == w.fromElement && x.srcPin == from && x.dstId == w.toElement && x.dstPin == to;
  });
  instance.AddWire(container, w.fromElement, from, w.toElement, to, nullptr);
}

void Transaction::ApplyCaptionAndFace(Diagram& container) {
  if (hasCaption_)
    NodeRegistry::Get().RenameSharers(*container.boundaryRecords.names(), caption_);
  if (!face_)
    return;
  SymbolRecord& symbol = *container.boundaryRecords.symbol();
  const int size = BitmapToBmpImage(face_.get(), nullptr);
  BYTE* image = size > 0 ? static_cast<BYTE*>(std::malloc(size)) : nullptr;
  if (!image || BitmapToBmpImage(face_.get(), image) != size) {
    std::free(image);
    return;
  }
  BITMAP info{};
  GetObjectA(face_.get(), sizeof info, &info);
  std::free(symbol.image);
  symbol.image = image;
  symbol.imageSize = size;
  if (symbol.bitmap)
    DeleteObject(symbol.bitmap);
  symbol.bitmap = face_.release();
  symbol.width = info.bmWidth;
  symbol.height = info.bmHeight;
}

// The new elements get the introduction the hosts would have sent, with their element data
// and presets between their level and the rest; element data goes to every element that has
// some, kept ones too.
void Transaction::Introduce(Instance& instance, Diagram& container, const std::vector<Element*>& created) {
  Dispatcher& dispatcher = Dispatcher::Get();
  for (Element* e : created)
    instance.RaiseToItsLevel(container, *e);

  for (const auto& [id, record] : elementData_)
    if (Element* e = container.Find(id); e && e->kind == KIND_ELEMENTARY) {
      BSTMESSAGE data{STDMSG_ELEMENTDATA, nullptr, 0, const_cast<void*>(record)};
      dispatcher.Deliver(instance, container, *e, 1, &data, sizeof data);
    }

  for (const PendingPreset& p : presets_) {
    Element* e = container.Find(p.element);
    if (!e || e->kind != KIND_ELEMENTARY)
      continue;
    const int input = OwnPinIndex(e->records->descriptor()->tableA, p.input);
    if (input >= 0)
      dispatcher.Deliver(instance, container, *e, input, const_cast<void*>(p.value), kPresetSize);
  }

  for (Element* e : created)
    instance.IntroduceToHosts(container, *e);
}

// ---------------------------------------------------------------------------------------
// Generations
// ---------------------------------------------------------------------------------------
Generations& Generations::Get() {
  static Generations generations;
  return generations;
}

Instance* Generations::InstanceOf(int context) {
  if (Transaction* t = Find(context))
    context = t->instanceId();
  auto& instances = Process().instances;
  auto it = instances.find(context);
  return it == instances.end() ? nullptr : it->second;
}

Diagram* Generations::ContainerOf(const Transaction& t) {
  Instance* instance = InstanceOf(t.instanceId());
  return instance ? instance->DiagramByNumber(t.containerNumber()) : nullptr;
}

HRESULT Generations::Begin(int instanceId, int containerElementId, int* outHandle) {
  if (!outHandle)
    return E_POINTER;
  Instance* instance = InstanceOf(instanceId);
  if (!instance || instanceId >= kFirstGenerationHandle)
    return E_INVALIDARG;

  // The generator's own delivery names the container: the innermost delivery into this
  // instance whose level belongs to a component with that id.
  Element* container = nullptr;
  const Dispatcher& dispatcher = Dispatcher::Get();
  for (int d = dispatcher.depth(); d >= 1 && !container; --d) {
    const DeliveryContext* c = dispatcher.ContextAt(d);
    if (c && c->instance == instance && c->level && c->level->owner && c->level->owner->id == containerElementId)
      container = c->level->owner;
  }
  // Otherwise the first component with that id, level by level from the top.
  if (!container) {
    std::vector<Diagram*> levels{&instance->top()};
    for (std::size_t i = 0; i < levels.size() && !container; ++i) {
      Element* e = levels[i]->Find(containerElementId);
      if (e && e->kind == KIND_DIAGRAM && e->inner)
        container = e;
      for (const auto& child : levels[i]->elements)
        if (child->inner)
          levels.push_back(child->inner.get());
    }
  }
  if (!container)
    return E_INVALIDARG;

  Diagram& inner = *container->inner;
  auto t = std::make_unique<Transaction>(nextHandle_++, instance->GetId(), inner.number);
  const TypeDescriptor* d = inner.boundaryRecords.descriptor();
  const NameRecord* names = inner.boundaryRecords.names();
  t->SetPins(OwnPins(d->tableB, names->tableBNames), OwnPins(d->tableA, names->tableANames));
  *outHandle = t->handle();
  transactions_[t->handle()] = std::move(t);
  return S_OK;
}

Transaction* Generations::Find(int handle) {
  auto it = transactions_.find(handle);
  return it == transactions_.end() ? nullptr : it->second.get();
}

HRESULT Generations::Commit(int handle) {
  auto it = transactions_.find(handle);
  if (it == transactions_.end())
    return E_INVALIDARG;
  std::unique_ptr<Transaction> t = std::move(it->second);
  transactions_.erase(it);
  Instance* instance = InstanceOf(t->instanceId());
  Diagram* container = ContainerOf(*t);
  if (!instance || !container)
    return E_INVALIDARG;
  Dispatcher::Call call(Dispatcher::Get());
  t->Commit(*instance, *container);
  return S_OK;
}

HRESULT Generations::Cancel(int handle) {
  return transactions_.erase(handle) ? S_OK : E_INVALIDARG;
}

bool Generations::IsGenerated(int instanceId, int diagramNumber, int elementId) const {
  return generated_.count({instanceId, diagramNumber, elementId}) != 0;
}

void Generations::MarkGenerated(int instanceId, int diagramNumber, int elementId) {
  generated_.insert({instanceId, diagramNumber, elementId});
}

}  // namespace tolq::engine
