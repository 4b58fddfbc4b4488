// The names of diagrams that were never saved.
#pragma once
#include <string>

// "noname" and a two-digit counter; the counter then counts up (StepBackUntitledName
// gives the number back).
std::string MakeUntitledName();
void StepBackUntitledName();
