// The ActiveX builder's wizard: four pages over one model (ActiveXModel.h), each page with a
// view that fills its controls from the model and a controller that turns the page's
// commands into model operations. Renaming an entry runs a small command with its own
// dialog. The model outlives the wizard (the builder reads it); views and controllers live
// while the wizard runs.
//
// The classes have no virtual destructors: never delete one through a base pointer.
#pragma once
#include <windows.h>

#include <vector>

#include "ide/builders/ActiveXModel.h"
#include "ide/core/DocumentRecord.h"

class CController;

enum WizardPage : int { kPageGeneral = 0, kPageMethods = 1, kPageProperties = 2, kPageEvents = 3 };
inline constexpr int kWizardPages = 4;
inline constexpr char kDefaultControlName[] = "SorvalControl";
inline constexpr char kGetSuffix[] = " [GET]";
inline constexpr char kPutSuffix[] = " [PUT]";

class CView {
 public:
  virtual void Reset() = 0;
  virtual void FillLists() {}

  CController* controller = nullptr;
  CModel* model = nullptr;
  int page = 0;
  HWND pageWindow = nullptr;

 protected:
  CView() = default;
  ~CView() = default;
};

class CActiveXGenView final : public CView {
 public:
  CActiveXGenView(CController* owner, CActiveXGenModel* data, int pageKind, HWND window);

  // The controller's Reset.
  void Reset() override;
  // Empties and refills the page's lists from the model; each item carries its entry's pin.
  void FillLists() override;
  // The general page's edits from the model, the default name where a name is empty.
  virtual void FillGeneral();
  // The general page's fields: false, with a box over the page, when one is empty or the
  // version is no version. The other pages always pass.
  virtual bool Validate(HWND window);
  // On the list pages all the buttons and the documentation edit together.
  void EnableButtons(bool enable, HWND window);

  CActiveXGenModel* Model() const { return static_cast<CActiveXGenModel*>(model); }
};

class AbstractCommand {
 public:
  virtual INT_PTR Execute() = 0;

 protected:
  AbstractCommand() = default;
  ~AbstractCommand() = default;
};

// Edits a name in dialog 188.
class NameEdtCommand : public AbstractCommand {
 public:
  explicit NameEdtCommand(const char* text);
  // IDOK when the edited name was taken, else 0.
  INT_PTR Execute() override;

  char name[kModelNameSize] = {};
};

// Commands run together; a command is owned by whoever added it.
class CommandList {
 public:
  void Add(AbstractCommand* command) { commands_.push_back(command); }
  // Takes out every occurrence.
  void Remove(AbstractCommand* command);
  void ExecuteAll();
  size_t Size() const { return commands_.size(); }

 private:
  std::vector<AbstractCommand*> commands_;
};

class CController {
 public:
  virtual void Reset() = 0;

 protected:
  CController() = default;
  ~CController() = default;
};

enum class PropertyState { kNormal, kAwaitingPut };

class CActiveXGenController final : public CController {
 public:
  explicit CActiveXGenController(CActiveXGenModel* data);

  // The model's Reset.
  void Reset() override;
  // Enables the page's lists and buttons after the lists changed.
  virtual void UpdateButtons();
  void OnCommand(HWND window, int control, int notification);

  const char* getSuffix = kGetSuffix;
  const char* putSuffix = kPutSuffix;
  CActiveXGenModel* model = nullptr;
  CActiveXGenView* view = nullptr;
  PropertyState state = PropertyState::kNormal;
  HWND pageWindow = nullptr;
  int lastGetInput = 0;
  CommandList commands;

 private:
  void OnGeneralCommand(int control, int notification);
  void OnListCommand(int control, int notification);
  void RefreshAllLists();
  void Rename(int list);
  int Selected(int list) const;
};

// Runs the wizard over the diagram: nonzero when it ended with Finish (the settings file
// beside the diagram is then written). The model is handed out in every case and stays
// until the next run.
int RunActiveXBuilderWizard(const char* diagramPath, HINSTANCE instance, const DocumentRecord* document,
                            CActiveXGenModel** model);
// Deletes the views and controllers of the wizard.
void DestroyWizardViews();
// The model of the last run (null before the first), and deleting it, for the program's end.
CActiveXGenModel* WizardModel();
void DeleteWizardModel();

INT_PTR CALLBACK NameEdtDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
