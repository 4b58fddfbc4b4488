// The file dialogs of the development environment.
#pragma once
#include <string>

// Asks for an existing diagram file, starting in the folder of the last choice ("FilesDir");
// "" when cancelled.
std::string ChooseDiagramFile();
