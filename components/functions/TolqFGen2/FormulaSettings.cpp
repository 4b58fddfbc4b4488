/*
 * Keeps the formula text, its tree and its variable list consistent while they are edited, and
 * stores them as a run of state records. A changed text goes through CheckFormula and then
 * ParseFormula, and the new tree is bound to variables_; a tree restored or read back is bound the
 * same way. Backup has to come before Restore, which moves the saved tree out. Unpack takes the
 * records in the order in which Pack writes them.
 */
#include "FormulaSettings.h"

#include <cstring>

#include "FormulaParser.h"

namespace tolq::fgen2 {

namespace {

// Get counts from 1, so the loop includes GetCount(). Names compare case-sensitively, and null
// means that the name is not in the list.
const CVar* FindByName(const CVarList& list, const char* name) {
  for (int i = 1; i <= list.GetCount(); ++i) {
    if (std::strcmp(list.Get(i)->GetName(), name) == 0)
      return list.Get(i);
  }
  return nullptr;
}

void WriteBlobRecord(const FormulaSettings::RecordWriter& write, const CBlob& blob) {
  const void* data = nullptr;
  int size = 0;
  blob.GetBuffer(&data, &size);
  write(data, size);
}

}  // namespace

std::vector<std::int32_t> TypeChoices(std::int32_t mask) {
  std::vector<std::int32_t> choices;
  if (mask & kTypeBool)
    choices.push_back(kTypeBool);
  if (mask & kTypeInteger)
    choices.push_back(kTypeInteger);
  // A mask that holds just a part of kMaskNumeric is not offered Float.
  if ((mask & kMaskNumeric) == kMaskNumeric)
    choices.push_back(kTypeFloat);
  if (mask & kTypeString)
    choices.push_back(kTypeString);
  return choices;
}

FormulaSettings::PageLeave FormulaSettings::LeaveFormulaPage(const std::string& text) {
  if (text_ && tree_ && *text_ == text)
    return {true, -1, 0};
  int stop = 0;
  // This trial parse fills no list, so an invalid text returns below with text_, tree_ and
  // variables_ untouched.
  const int mark = CheckFormula(text.c_str(), &stop);
  if (mark != -1)
    return {false, mark, stop};
  text_ = text;
  tree_.reset();
  CVarList fresh;
  tree_ = ParseFormula(text.c_str(), &fresh);
  for (int i = 1; i <= fresh.GetCount(); ++i) {
    CVar* entry = fresh.Get(i);
    if (const CVar* old = FindByName(variables_, entry->GetName())) {
      entry->SetTrigger(old->GetTrigger());
      // The old type survives only where the mask from the new formula still allows it; otherwise
      // the newly inferred type stays.
      if (old->GetType() & entry->GetMask())
        entry->SetType(old->GetType());
    }
  }
  variables_.CopyFrom(fresh);
  if (tree_)
    tree_->SetVariables(&variables_);
  return {true, -1, stop};
}

bool FormulaSettings::MayApply() {
  if (!tree_)
    return true;
  tree_->SetVariables(&variables_);
  tree_->ResolveType();
  return tree_->GetType() != kTypeUnknown;
}

void FormulaSettings::Backup() {
  backup_.startInput = startInput_;
  backup_.allSet = allSet_;
  backup_.text = text_;
  backup_.tree.reset();
  backup_.variables.Clear();
  if (!text_)
    return;
  // The backup tree comes from a second parse of the text, so it is separate from tree_. The list
  // of that parse is dropped for a copy of variables_, which also holds the triggers and types
  // carried over earlier.
  CVarList scratch;
  backup_.tree = ParseFormula(text_->c_str(), &scratch);
  backup_.variables.CopyFrom(variables_);
  if (backup_.tree)
    backup_.tree->SetVariables(&backup_.variables);
}

void FormulaSettings::FreeBackup() {
  backup_.text.reset();
  backup_.tree.reset();
  backup_.variables.Clear();
}

void FormulaSettings::Restore() {
  startInput_ = backup_.startInput;
  allSet_ = backup_.allSet;
  text_ = backup_.text;
  tree_ = std::move(backup_.tree);
  variables_.CopyFrom(backup_.variables);
  if (tree_)
    tree_->SetVariables(&variables_);
  backup_.variables.Clear();
}

void FormulaSettings::Pack(const RecordWriter& write) const {
  write(kGeneratorVersion, sizeof kGeneratorVersion);
  // The length counts the closing zero: an empty text is stored as 1 byte, no text as 0 bytes, and
  // Unpack tells them apart by that.
  write(text_ ? text_->c_str() : nullptr, text_ ? static_cast<int>(text_->size()) + 1 : 0);
  try {
    CBlob list;
    variables_.Write(list);
    WriteBlobRecord(write, list);
  } catch (const CException&) {
    write(nullptr, 0);
  }
  if (tree_) {
    const std::int32_t rootClass = tree_->GetClass();
    write(&rootClass, sizeof rootClass);
    try {
      CBlob tree;
      tree_->Write(tree);
      WriteBlobRecord(write, tree);
    } catch (const CException&) {
      write(nullptr, 0);
    }
  } else {
    // One empty record replaces the pair of class and tree, giving 6 records instead of 7. Unpack
    // reads the second of the pair only if the class record is not empty.
    write(nullptr, 0);
  }
  const unsigned char options[] = {static_cast<unsigned char>(startInput_ ? 1 : 0),
                                   static_cast<unsigned char>(allSet_ ? 1 : 0)};
  write(&options[0], 1);
  write(&options[1], 1);
}

void FormulaSettings::Unpack(const RecordReader& read, const ErrorReport& report) {
  const void* data = nullptr;
  int length = 0;
  // Turns a failed read, a null pointer or a negative length into an empty record, so the code
  // below tests just the length.
  auto next = [&] {
    data = nullptr;
    length = 0;
    if (!read(&data, &length) || !data || length < 0) {
      data = nullptr;
      length = 0;
    }
  };
  next();
  const bool withAllSet = RecordHoldsText(data, length, kGeneratorVersion);
  if (!withAllSet && !RecordHoldsText(data, length, kGeneratorVersionWithoutAllSet))
    return;

  next();
  if (length > 0) {
    const auto* bytes = static_cast<const char*>(data);
    const void* zero = std::memchr(bytes, 0, length);
    text_ = std::string(bytes, zero ? static_cast<const char*>(zero) - bytes : length);
  } else {
    text_.reset();
  }

  next();
  variables_.Clear();
  if (length > 0) {
    try {
      CBlob blob(data, length);
      variables_.Read(blob);
    } catch (const CException& e) {
      variables_.Clear();
      report(e);
    }
  }

  next();
  tree_.reset();
  if (length > 0) {
    std::int32_t rootClass = kClassNone;
    if (length >= static_cast<int>(sizeof rootClass))
      std::memcpy(&rootClass, data, sizeof rootClass);
    next();
    try {
      tree_ = ReadStoredTree(rootClass, data, length);
      tree_->SetVariables(&variables_);
    } catch (const CException& e) {
      report(e);
    }
  }

  next();
  // An empty option record leaves the current setting as it is.
  if (length >= 1)
    startInput_ = *static_cast<const unsigned char*>(data) != 0;
  if (withAllSet) {
    next();
    if (length >= 1)
      allSet_ = *static_cast<const unsigned char*>(data) != 0;
  }
}

}  // namespace tolq::fgen2
