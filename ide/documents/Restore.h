// What the program opens at start: diagrams whose auto-save copy survived a crash, else the
// file named on the command line, else the windows of the saved desktop.
#pragma once
#include <string>

// The diagram path of an auto-save value name ("<path>?<number>").
std::string AutoSaveDiagramPath(const std::string& valueName);

// Returns the number of documents opened.
int RestoreDocuments(const char* fullCommandLine);
