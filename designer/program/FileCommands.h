// The file commands of the designer's library documents (".mdd"): new, open, save, save as,
// close, with the question before a changed document is left.
#pragma once
#include <string>

namespace tolq::designer {

// The settings value of the folder of the last document opened or saved.
inline constexpr const char* kPathsSection = "Pfade";
inline constexpr const char* kDataFolderSetting = "Daten";
// A new document's project name and default folder.
inline constexpr const char* kNewDocumentName = "NONAME";
inline constexpr const char* kNewDocumentFolder = "NONAME_SRC";

// Closes the open document and reads the file into a new one: 0, -2 (no such file) or the
// reader's code; no document is open after an error.
int ReadDocument(const std::string& path);
// Writes the open document to the file: 0 or the writer's code.
int WriteDocument(const std::string& path);

// With a changed document: "save?" with Yes, No and Cancel; false on Cancel.
bool AskSaveChanges();
bool NewDocument();
bool OpenDocument();
// The recent files and the command line: no message on an error.
bool OpenDocumentPath(const std::string& path);
bool SaveDocument();
bool SaveDocumentAs();
// False when the user cancelled the save question.
bool CloseDocumentCmd();

}  // namespace tolq::designer
