/*
 * Gives access to the one shared AppState, built at first use, and to two resource texts.
 */
#include "AppState.h"

#include "IdeRes.h"
#include "Module.h"

AppState& App() {
  static AppState state;
  return state;
}

std::string LoadProgramKey() { return tolq::LoadText(IDS_PROGRAM_KEY); }
std::string LoadVersionText() { return tolq::LoadText(IDS_VERSION); }
