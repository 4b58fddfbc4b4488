/*
 * Holds the one ProcessState, created by the first Process() call.
 */
#include "EngineState.h"

namespace tolq::engine {

ProcessState& Process() {
  static ProcessState state;
  return state;
}

}  // namespace tolq::engine
