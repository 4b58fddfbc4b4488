// What the string-operation component builds into its container for a function: caption,
// pins per side, the tagging and untagging elements with their wiring, and the face size.
// Pure logic; CStringOp carries the plan out through the generation service.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "TextSettings.h"

namespace tolq::strop {

// Sides of the container's face as the generation service numbers them.
enum PinSide : int { kSideOutputs = 0, kSideSources = 2, kSideControls = 3 };

// The internal element's modes.
enum InternalMode : int32_t { kModeTag = 0, kModeUntag = 1 };

// Element data of a tagging or untagging element (12 bytes).
struct InternalElementData {
  int32_t mode;
  int32_t tag;     // the container's pin it serves
  int32_t format;  // that pin's format (kept, not used)
};
static_assert(sizeof(InternalElementData) == 12);
static_assert(offsetof(InternalElementData, tag) == 4 && offsetof(InternalElementData, format) == 8);

// Element data of the string-operation element itself (8 bytes): the function and the
// settings table of the element that generated it, valid while that element exists.
struct StringOpElementData {
  int32_t function;
  SettingsTable settings;
};
static_assert(sizeof(StringOpElementData) == 8 && offsetof(StringOpElementData, settings) == 4);

struct PlannedPin {
  int format;
  int side;
  int nameId;   // string table id
  int ordinal;  // fills the name's "%d" when above 0
};

struct GenerationPlan {
  int captionId = 0;
  bool constantCaption = false;  // the caption takes the constant text
  // Pins per side, in the order the generation service takes them: 2, 3, 0, 1.
  int sideCounts[4] = {};
  std::vector<PlannedPin> inputs;
  std::vector<PlannedPin> outputs;
  std::vector<InternalElementData> internals;  // taggers, then untaggers
  bool plainInput = false;      // container input 1 straight to the element (one-input functions)
  bool resultToOutput = false;  // the element's result straight to container output 1
  int faceWidth = 0;
  int faceHeight = 0;
};

// The plan of `function` with its settings (null for a function without options).
GenerationPlan PlanGeneration(int function, CStoreSettings* settings);

// The join function's part count as the generation and the function use it.
int ConcatParts(CStoreSettings& settings);

// The caption of the constant-text function: the function's name, then the text in double
// quotes, cut to its first 12 characters and "..." from 15 characters on.
std::string ConstantCaption(std::string_view name, std::string_view text);

inline constexpr int kFaceWidth = 35;
inline constexpr int kFaceHeight = 19;

}  // namespace tolq::strop
