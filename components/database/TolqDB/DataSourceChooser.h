// The chooser of page 102's "&Auswahl...": for MS Access the open-file box "Datenquelle
// auswählen" (*.mdb), for ODBC dialog 106 with the data sources of this machine. After a
// choice it holds the chosen name and, for a file, its folder; otherwise both are missing.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolq::db {

class DataSourceChooser {
 public:
  // Runs the chooser of the database type (owned by the active window); true on a choice.
  bool Choose(int32_t databaseType);
  bool Chosen() const { return chosen_; }
  // Null when nothing was chosen (and for the directory of an ODBC data source).
  const char* Name() const { return name_ ? name_->c_str() : nullptr; }
  const char* Directory() const { return directory_ ? directory_->c_str() : nullptr; }

  // A path split at its last backslash into folder and file name; false without a backslash
  // or with it in front only.
  static bool SplitPath(std::string_view path, std::string* folder, std::string* name);
  // An entry of dialog 106 without its " [System]" or " [User]".
  static std::string SourceName(std::string_view entry);
  // The entries of dialog 106: the system data sources as "name [System]", then the user
  // data sources as "name [User]", as the ODBC driver manager lists them.
  static std::vector<std::string> OdbcDataSources();

 private:
  bool ChooseAccessFile();
  bool ChooseOdbcSource();
  void Clear();

  std::optional<std::string> name_;
  std::optional<std::string> directory_;
  bool chosen_ = false;
};

}  // namespace tolq::db
