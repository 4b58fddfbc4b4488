// Generation transactions: a generator rebuilds its container (a component with its own
// diagram) through a handle. Everything it asks for is recorded and applied in one go at
// commit; cancel drops it.
//
//   Generations& g = Generations::Get();
//   int h = 0;
//   g.Begin(instanceId, containerElementId, &h);          // the container is found
//   Transaction* t = g.Find(h);                           // null for an unknown handle
//   t->AddPin(true, FORMAT_INTEGER, placement, &pin);     // pins count from 1 per direction
//   t->LoadElement("caseInternal.gec", &id);              // id reserved in the container
//   t->Connect(0, 1, id, 2);                              // element 0 = the boundary
//   g.Commit(h);                                          // the container is rebuilt
//
// Pin numbers in generation calls count "own" pins only (format >= 0), from 1 per direction;
// for the boundary and every element, pin k is the table index of the k-th own pin.
//
// Element data and presets are pointers into the generator's memory: they are delivered
// during the commit (standard message 12, then the presets) and never kept past it.
#pragma once
#include <windows.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/Handles.h"
#include "Model.h"
#include "TolqEngine.h"

namespace tolq::engine {

class Instance;

inline constexpr int kFirstGenerationHandle = 0x40000001;

// Where a new boundary pin goes: the side and the fractions of the face.
struct PinPlace {
  int side = PINSIDE_LEFT;
  double x = 0.0;
  double y = 0.5;
};

// The side nearest to a point of the face given as fractions.
int NearestSide(double x, double y);

// One boundary pin as the transaction sees it.
struct PendingPin {
  int format = 0;
  PinPlace place;
  std::string name;
  int ownBefore = 0;  // the own pin it was when the transaction began; 0 for a new pin
};

// The pin tables of an element loaded from an element file.
struct ElementPins {
  std::vector<PinRecord> inputs;   // table A
  std::vector<std::string> inputNames;
  std::vector<PinRecord> outputs;  // table B
  std::vector<std::string> outputNames;
};

// An internal element a commit will create, as its element file describes it.
struct PendingElement {
  int id = 0;  // reserved in the container level
  GUID clsid{};
  int type = 0;
  std::vector<BYTE> state;
  ElementPins pins;
};

// A wire in generation numbering.
struct PendingWire {
  int fromElement, fromPin, toElement, toPin;
};

struct PendingPreset {
  int element;
  int input;
  const void* value;  // the generator's memory, valid until the commit returns
};

class Transaction {
 public:
  Transaction(int handle, int instanceId, int containerNumber);

  int handle() const { return handle_; }
  int instanceId() const { return instanceId_; }
  // The diagram number of the container's own diagram.
  int containerNumber() const { return containerNumber_; }

  // The pin lists as they will be after the commit (own pins only).
  std::vector<PendingPin>& pins(bool input) { return input ? inputs_ : outputs_; }
  void SetPins(std::vector<PendingPin> inputs, std::vector<PendingPin> outputs);

  // False for a pin number outside 1..count (the call then changes nothing).
  bool DeletePin(bool input, int pin);
  bool NamePin(bool input, int pin, const char* name);
  const PendingPin* Pin(bool input, int pin) const;

  // Reads the element file and reserves the element's id in `level`; false when the file
  // cannot be read or holds no elementary element.
  bool LoadElement(const std::string& path, Diagram& level, int* outId);
  void Connect(const PendingWire& w) { wires_.push_back(w); }
  void SetElementData(int element, const void* record) { elementData_[element] = record; }
  void Preset(const PendingPreset& p) { presets_.push_back(p); }
  void SetCaption(const char* text) { caption_ = text ? text : ""; hasCaption_ = true; }
  void SetFace(UniqueBitmap face) { face_ = std::move(face); }

  // Applies everything to the container of `instance`.
  void Commit(Instance& instance, Diagram& container);

 private:
  void ApplyPins(Instance& instance, Diagram& container, bool input);
  Element* CreateElement(Instance& instance, Diagram& container, const PendingElement& e);
  void MakeWire(Instance& instance, Diagram& container, const PendingWire& w);
  void ApplyCaptionAndFace(Diagram& container);
  void Introduce(Instance& instance, Diagram& container, const std::vector<Element*>& created);

  int handle_;
  int instanceId_;
  int containerNumber_;
  std::vector<PendingPin> inputs_, outputs_;
  std::vector<PendingElement> elements_;
  std::vector<PendingWire> wires_;
  std::map<int, const void*> elementData_;
  std::vector<PendingPreset> presets_;
  std::string caption_;
  bool hasCaption_ = false;
  UniqueBitmap face_;
};

class Generations {
 public:
  static Generations& Get();

  // Begin: E_INVALIDARG when the instance or the container cannot be found.
  HRESULT Begin(int instanceId, int containerElementId, int* outHandle);
  Transaction* Find(int handle);
  // Commit and cancel end the transaction; E_INVALIDARG for an unknown handle.
  HRESULT Commit(int handle);
  HRESULT Cancel(int handle);

  // The instance of a context (an instance id or a handle); null when unknown.
  Instance* InstanceOf(int context);
  // The container's own diagram of a handle; null when it is gone.
  Diagram* ContainerOf(const Transaction& t);

  // Elements made by a commit, removed by the next commit on the same container.
  bool IsGenerated(int instanceId, int diagramNumber, int elementId) const;
  // Marks an element as made by a generation (a loaded diagram's saved marks).
  void MarkGenerated(int instanceId, int diagramNumber, int elementId);

 private:
  Generations() = default;

  int nextHandle_ = kFirstGenerationHandle;
  std::map<int, std::unique_ptr<Transaction>> transactions_;
  std::set<std::tuple<int, int, int>> generated_;  // {instance, diagram number, element id}

  friend class Transaction;
};

// Table index of the k-th (from 1) pin with a format >= 0, or -1.
int OwnPinIndex(const PinTable& table, int k);
int OwnPinCount(const PinTable& table);

// The element a diagram context means by `elementId`: looked up in the level of the
// innermost delivery running in `instance`, else in its top level.
Element* ElementInContext(Instance& instance, int elementId, Diagram** level);

}  // namespace tolq::engine
