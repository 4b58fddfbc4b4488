/*
 * Keeps one shared state object, built at first use, and loads two string resources.
 */
#include "ide/core/AppState.h"

#include "framework/Module.h"
#include "ide/core/IdeRes.h"

AppState& App() {
  static AppState state;
  return state;
}

std::string LoadProgramKey() { return tolq::LoadText(IDS_PROGRAM_KEY); }
std::string LoadVersionText() { return tolq::LoadText(IDS_VERSION); }
