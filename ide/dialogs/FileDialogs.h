// The file dialogs of the development environment.
#pragma once
#include <string>

// Asks for an existing diagram file, starting in the folder of the last choice ("FilesDir");
// "" when cancelled.
std::string ChooseDiagramFile();
// Asks for a template for a new diagram, starting with the default template in the template
// folder ("TemplateDir", not written back); "" when cancelled.
std::string ChooseTemplateFile(const std::string& defaultTemplate);
// Asks for the metafile to export a view into (Windows or enhanced metafile), starting in the
// folder of the last export ("ExportDir"); "" when cancelled.
std::string ChooseExportFile();
// Asks for the name to save a diagram under, starting with `current`'s file title; "" when
// cancelled.
std::string ChooseSaveAsFile(const std::string& current);
// Asks for a component or application file to insert into a diagram, starting in the folder
// of the last insert ("InsertDir"); "" when cancelled.
std::string ChooseInsertFile();
// Asks for a component library (OCX or DLL) to register, starting in the folder of the last
// one ("ComponentDir"); "" when cancelled.
std::string ChooseComponentLibrary();
// Asks for the file to build from the document named `documentName` (its base name is
// proposed), starting in the folder of the last build ("GenDir"); one filter entry per
// available builder (StubBits), and `buildType` gets the builder of the entry chosen.
// "" when cancelled.
std::string ChooseBuildTarget(const std::string& documentName, unsigned availableTypes, int* buildType);
// Asks for the ActiveX control to build from the document named `documentName` (its base name
// is proposed), starting in the folder of the last control ("ActiveXGenDir"); "" when
// cancelled.
std::string ChooseActiveXFile(const std::string& documentName);
