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

// A document that uses internal formats outside the internal mode.
inline constexpr int kReadInternalFormats = -60;
// The user declined to load a document whose OS-9 set-up is missing.
inline constexpr int kReadOs9Refused = -62;

// Closes the open document and reads the file into a new one: 0, -2 (no such file),
// kReadInternalFormats, the reader's code, or the OS-9 question's code after No; no document is
// open after an error.
int ReadDocument(const std::string& path);
// The OS-9 set-up of the document just read: a question (6000 to 6003) when its tool chain or
// settings are missing; false when the user answers No.
bool CheckOs9Setup();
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
// The data types of another description file join the open document; true when they did.
bool ImportTypes();
// The document gets a new project GUID and is saved under a new name.
bool CopyWithNewGuid();
// The class and component names into a text file of the user's choice.
bool ExportNames();

}  // namespace tolq::designer
