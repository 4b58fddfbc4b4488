// CGenerator: the base of every generator of TolqGen, and the helpers every class of the
// library uses to read its inputs and send its outputs.
//
// Values travel as the pointer to their inline part with size 4; a pulse as the value 1 with
// size 4; fixed records with their own size.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>

#include "framework/ElemObjectUI.h"
#include "Face.h"
#include "GenInt.h"

namespace tolq::gen {

inline constexpr char kGenVersion[] = "Version 01.0000";

// The first 32-bit word of a message's data (0 for no data).
inline int32_t FirstWord(const void* data) {
  int32_t word = 0;
  if (data)
    std::memcpy(&word, data, sizeof word);
  return word;
}

// The first three words of a message's data (all 0 for no data).
struct ThreeWords {
  int32_t a = 0, b = 0, c = 0;
};
inline ThreeWords FirstThreeWords(const void* data) {
  ThreeWords w;
  if (data)
    std::memcpy(&w, data, sizeof w);
  return w;
}
static_assert(sizeof(ThreeWords) == 12);

// An internal element whose element file could not be loaded comes back from the generation
// with id 0, the container's own. Such an element takes no wires, presets or element data:
// made with id 0 they would land on the container's own pins. Ids below 0 name no element.
inline bool IsLoaded(int element) { return element > 0; }

// Sends a value (the pointer to its inline part) on `output`.
inline int SendValue(CElemObjectBase& element, int output, const void* value) {
  return element.MessageFromElObj(output, const_cast<void*>(value), 4);
}
inline int SendPulse(CElemObjectBase& element, int output) {
  return element.MessageFromElObj(output, ImpulsData(), IMPULS_SIZE);
}

// Reads a version record: true (and the text copied) when it holds `expected`.
bool ReadVersionRecord(const void* data, int length, const char* expected, char (&version)[16]);
// The same for the element's next state record.
bool ReadVersionRecord(CElemObjectBase& element, const char* expected, char (&version)[16]);

// The next record of the state being read: {data, length}; data null when none is left.
struct Record {
  const void* data = nullptr;
  int length = 0;
  bool HasWord() const { return data && length >= 4; }
  int32_t Word() const { return FirstWord(data); }
};

inline Record NextRecord(CElemObjectBase& e) {
  Record r;
  e.GetDataPtr(&r.data, &r.length);
  return r;
}

inline void InitVersion(char (&version)[16], const char* text) {
  std::memset(version, 0, sizeof version);
  std::memcpy(version, text, std::strlen(text) + 1);
}

// Writes the version record, then one word record per field.
template <class... Words>
void WriteVersionAndWords(CElemObjectBase& e, const char (&version)[16], const Words*... words) {
  e.WriteData(version, sizeof version);
  (e.WriteData(words, 4), ...);
}

// Reads the version record, then one word record into each of the given fields.
template <class... Words>
void ReadVersionAndWords(CElemObjectBase& e, char (&version)[16], const char* expected, Words*... words) {
  ReadVersionRecord(e, expected, version);
  auto read = [&e](int32_t* word) {
    Record r = NextRecord(e);
    if (r.HasWord())
      *word = r.Word();
    return r.HasWord();
  };
  (read(words), ...);
}

class CFormatCreate;

// What a generator's sheet hands its pages: the dialog resource of each page.
struct SheetPage {
  int dialog;
  const char* title;  // null: the dialog's own caption
};

class CGenerator : public CElemObjectUI, public CGenInt {
 public:
  CGenerator();
  ~CGenerator() override = 0;

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnStandardMessage(BSTMESSAGE* msg) override;
  void OnGUIMessage(GUIMESSAGE* msg) override;

  const char* Version() const { return version_; }

  // The engine instance the generator's diagram belongs to (what generation calls take as
  // the diagram), and the number of the diagram that holds the generator (its container's
  // inside, where the generated pins are).
  int InstanceId() const { return CGenInt::GetDiagramId(); }
  int OwnDiagram() { return CElemObjectUI::GetDiagramId(); }

  // Format of the generated component's boundary input or output `pin` (from 1); 0 when
  // there is none.
  int BoundaryInputFormat(int pin);
  int BoundaryOutputFormat(int pin);

  // The sheet's page procedures reach the open generator here; a page sets the flag when it
  // is applied with a usable choice.
  static CGenerator* Current();
  static bool Confirmed();
  static void SetConfirmed(bool confirmed);

  // Hooks of the pages of the generator's sheet; `dialog` tells the page.
  virtual void OnPageInit(HWND page, int dialog) {}
  virtual void OnPageCommand(HWND page, int dialog, int control, int code) {}
  virtual void OnPageApply(HWND page, int dialog) {}
  // A format made in the format dialog (0: none).
  virtual void OnNewFormat(HWND page, int dialog, int format) {}
  // Any notification, before the apply hook; its answer when `handled` is set.
  virtual LRESULT OnPageNotify(HWND page, int dialog, NMHDR* notice, bool* handled) { return 0; }

 protected:
  // The sheet, modal, parent the host window of view 0: the result of PropertySheetA, or 1
  // when a page was applied before the sheet was cancelled. The confirmation flag is
  // cleared before it opens.
  INT_PTR ShowSheet(const char* caption, const SheetPage* pages, int count);
  // Updates the host window of view 0 before a generation from the sheet.
  void UpdateHostWindow();

  // The context-menu request (GUI message 21) for the element's segment in the message's
  // view sets `menu` as object menu of `view` (-1: the message's view).
  using CElemObjectUI::OfferMenu;
  void OfferMenu(const GUIMESSAGE* msg, int menu, int view = -1);
  // A menu selection (GUI message 30) of `command`.
  static bool IsCommand(const GUIMESSAGE* msg, int command);

  // Generation steps shared by the generators: begin on the container (false without one),
  // delete the boundary pins above `keep` from the highest down, bring a format of the
  // diagram into the generation, commit on the container.
  bool BeginOnContainer();
  void DeleteInputsAbove(int keep);
  void DeleteOutputsAbove(int keep);
  int Import(int format);
  void Commit();
  // The colour of a format in the generation (black when it has none), and the colour of
  // its wires, which is dark grey for bool.
  COLORREF FormatColour(int format);
  COLORREF WireColour(int format);
  // Draws a face of width x height with `draw` and hands it to the generation.
  template <class Painter>
  void HandOverFace(int width, int height, Painter draw);

  // Page helpers: a new format creator for the page (the previous one goes), and the modal
  // format dialog with it.
  void NewFormatCreator(HWND page);
  void OpenFormatCreator(HWND page);
  // Fills the combo box with the diagram's formats that `accept` takes (item data the id)
  // and selects `current`, else the first entry when `firstWhenNone`.
  template <class Accept>
  void FillFormats(HWND combo, int current, bool firstWhenNone, Accept accept);
  // The id of the combo box's selection, -1 without one.
  static int SelectedFormat(HWND combo);

 private:
  void HandOverFaceBitmap(FaceCanvas& canvas);
  HDC FaceReference();
  void ReleaseFaceReference();
  void FillCombo(HWND combo, int current, bool firstWhenNone, bool (*accept)(const void*, int), const void* context);

  char version_[16] = {};
  int container_ = -1;
  std::unique_ptr<CFormatCreate> formatCreator_;
};

template <class Painter>
void CGenerator::HandOverFace(int width, int height, Painter draw) {
  HDC reference = FaceReference();
  {
    FaceCanvas canvas(reference, width, height);
    draw(canvas);
    HandOverFaceBitmap(canvas);
  }
  ReleaseFaceReference();
}

template <class Accept>
void CGenerator::FillFormats(HWND combo, int current, bool firstWhenNone, Accept accept) {
  FillCombo(combo, current, firstWhenNone,
            [](const void* context, int format) { return (*static_cast<const Accept*>(context))(format); },
            &accept);
}

}  // namespace tolq::gen
