// What EngineInstance::ProcessCycle (slot 63) answers besides ENGINE_OK.
#pragma once

// The diagram has no input that a cycle drives, so further cycles change nothing until the
// diagram changes: a host may stop asking for them and wait for its window messages.
inline constexpr int ENGINE_S_NOCYCLEWORK = 33;
