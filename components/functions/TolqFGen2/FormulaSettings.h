// What the formula component keeps and its property pages edit, without any window: the
// formula text, its tree and variable list, the two options, the backup that Cancel
// restores, and the component's state block.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FormulaTree.h"
#include "FormulaVariables.h"

namespace tolq::fgen2 {

inline constexpr char kGeneratorVersion[16] = "Version 01.0002";
inline constexpr char kGeneratorVersionWithoutAllSet[16] = "Version 01.0001";

class FormulaSettings {
 public:
  // The outcome of leaving the formula page.
  struct PageLeave {
    bool mayLeave;
    int errorMark;  // -1, or where the error starts
    int stop;       // where parsing stopped (the end of the selection)
  };

  // Appends one state record.
  using RecordWriter = std::function<void(const void* data, int length)>;
  // The next state record; false (and no data) behind the last one.
  using RecordReader = std::function<bool(const void** data, int* length)>;
  using ErrorReport = std::function<void(const CException& error)>;

  const std::optional<std::string>& Text() const { return text_; }
  const CKnoten* Tree() const { return tree_.get(); }
  CVarList& Variables() { return variables_; }
  const CVarList& Variables() const { return variables_; }
  bool StartInput() const { return startInput_; }
  void SetStartInput(bool on) { startInput_ = on; }
  bool AllSet() const { return allSet_; }
  void SetAllSet(bool on) { allSet_ = on; }

  // Leaving the formula page with the text of its edit: an unchanged text while the tree is
  // held is kept as it is; a valid text is parsed anew and the trigger flags and types of
  // the variables are carried over by name; an invalid one keeps the user on the page.
  PageLeave LeaveFormulaPage(const std::string& text);
  // Confirming the sheet: false while the formula's result type is unknown.
  bool MayApply();
  // Gives the tree away (to the generation), leaving none.
  std::unique_ptr<CKnoten> TakeTree() { return std::move(tree_); }
  void SetTree(std::unique_ptr<CKnoten> tree) { tree_ = std::move(tree); }

  // The sheet opens: keeps what Cancel restores.
  void Backup();
  void FreeBackup();
  // Cancel: back to what the sheet opened with.
  void Restore();

  // The state block records: version, text, list, tree (class and records), options.
  void Pack(const RecordWriter& write) const;
  // Reads the records of Pack; a list or tree that fails to read is reported once and left
  // empty; another version text leaves everything as it is.
  void Unpack(const RecordReader& read, const ErrorReport& report);

 private:
  std::optional<std::string> text_;
  std::unique_ptr<CKnoten> tree_;
  CVarList variables_;
  bool startInput_ = true;
  bool allSet_ = false;

  struct Saved {
    bool startInput = true;
    bool allSet = false;
    std::optional<std::string> text;
    std::unique_ptr<CKnoten> tree;
    CVarList variables;
  } backup_;
};

// The type codes a variable with this mask may take, in the order the type list adds them.
std::vector<std::int32_t> TypeChoices(std::int32_t mask);

}  // namespace tolq::fgen2
