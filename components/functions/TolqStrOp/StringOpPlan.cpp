/*
 * Turns a function number and its settings into a GenerationPlan without touching a window or a
 * container. PlanGeneration sets the caption and the face size, then the case of the function adds
 * its pins through a Planner that writes straight into the plan. Pins are numbered in the order
 * they are added, and the internal elements carry those numbers as tags, so the order of the calls
 * is part of the result. ConstantCaption works apart from the plan, on texts alone.
 */
#include "StringOpPlan.h"

#include <algorithm>

#include "StrOpRes.h"
#include "engine/include/TolqEngine.h"

namespace tolq::strop {

namespace {

constexpr std::size_t kCaptionWholeText = 14;
constexpr std::size_t kCaptionCutText = 12;

// Writes through a reference, so the plan must outlive it; PlanGeneration declares the plan first
// for that reason.
class Planner {
 public:
  explicit Planner(GenerationPlan& plan) : plan_(plan) {}

  // The indexes are positions in the service's order, not PinSide values: sources go to position 0
  // although their side is 2.
  void Layout(int sources, int controls, int outputs) {
    plan_.sideCounts[0] = sources;
    plan_.sideCounts[1] = controls;
    plan_.sideCounts[2] = outputs;
    plan_.sideCounts[3] = 0;
  }
  // An input with its tagging element.
  void TaggedInput(int format, int side, int nameId, int ordinal = 0) {
    plan_.inputs.push_back({format, side, nameId, ordinal});
    // The pin has to be pushed first: the size is then its number counted from 1, which becomes
    // the tag.
    plan_.internals.push_back({kModeTag, static_cast<int32_t>(plan_.inputs.size()), format});
  }
  void Output(int format, int nameId) {
    plan_.outputs.push_back({format, kSideOutputs, nameId, 0});
  }
  void UntaggedOutput(int format, int nameId) {
    Output(format, nameId);
    plan_.internals.push_back({kModeUntag, static_cast<int32_t>(plan_.outputs.size()), format});
  }
  // One-input functions: the value goes to the element as it is.
  void PlainFunction(int inputName, int outputName) {
    Layout(1, 0, 1);
    plan_.inputs.push_back({FORMAT_STRING, kSideSources, inputName, 0});
    Output(FORMAT_STRING, outputName);
    plan_.plainInput = true;
    plan_.resultToOutput = true;
  }

 private:
  GenerationPlan& plan_;
};

bool IsSet(CStoreSettings* settings, const char* key) { return settings && settings->IsSet(key); }

}  // namespace

int ConcatParts(CStoreSettings& settings) {
  // The planner and the sheet both read the count through this clamp, so a stored number outside
  // the range cannot change the range of pins.
  return std::clamp(DecimalValue(settings.GetValue(key::kParts)), kMinParts, kMaxParts);
}

GenerationPlan PlanGeneration(int function, CStoreSettings* settings) {
  GenerationPlan plan;
  Planner p(plan);
  plan.captionId = IDS_STROP_FUNCTION_FIRST + function;
  plan.faceWidth = kFaceWidth;
  plan.faceHeight = kFaceHeight;
  switch (function) {
    case kFunctionCompare:
      p.Layout(2, 0, 1);
      p.TaggedInput(FORMAT_STRING, kSideSources, IDS_STROP_COMPARE_FIRST);
      p.TaggedInput(FORMAT_STRING, kSideSources, IDS_STROP_COMPARE_SECOND);
      p.Output(FORMAT_BOOL, IDS_STROP_COMPARE_RESULT);
      plan.resultToOutput = true;
      break;
    case kFunctionPad: {
      const bool filler = IsSet(settings, key::kFillerEntry), length = IsSet(settings, key::kLengthEntry);
      // Each flag adds 0 or 1 control pin. With both set the filler gets tag 2 and the length tag
      // 3; with the length alone, the length gets tag 2.
      p.Layout(1, filler + length, 1);
      p.TaggedInput(FORMAT_STRING, kSideSources, IDS_STROP_PAD_SOURCE);
      if (filler)
        p.TaggedInput(FORMAT_STRING, kSideControls, IDS_STROP_PAD_FILLER);
      if (length)
        p.TaggedInput(FORMAT_INTEGER, kSideControls, IDS_STROP_PAD_LENGTH);
      p.Output(FORMAT_STRING, IDS_STROP_PAD_RESULT);
      plan.resultToOutput = true;
      break;
    }
    case kFunctionSplit: {
      const bool entry = IsSet(settings, key::kDivEntry);
      p.Layout(1, entry, 1);
      p.TaggedInput(FORMAT_STRING, kSideSources, IDS_STROP_SPLIT_SOURCE);
      if (entry)
        p.TaggedInput(FORMAT_STRING, kSideControls, IDS_STROP_SPLIT_SEPARATOR);
      p.Output(FORMAT_STRING1, IDS_STROP_SPLIT_RESULT);
      plan.resultToOutput = true;
      break;
    }
    case kFunctionSearch: {
      const bool entry = IsSet(settings, key::kSearchEntry);
      p.Layout(1, entry, 1);
      p.TaggedInput(FORMAT_STRING, kSideSources, IDS_STROP_SEARCH_SOURCE);
      if (entry)
        p.TaggedInput(FORMAT_STRING, kSideControls, IDS_STROP_SEARCH_TEXT);
      p.Output(FORMAT_INTEGER, IDS_STROP_SEARCH_RESULT);
      plan.resultToOutput = true;
      break;
    }
    case kFunctionReplace: {
      const bool search = IsSet(settings, key::kSearchEntry), with = IsSet(settings, key::kReplaceEntry);
      p.Layout(1, search + with, 2);
      p.TaggedInput(FORMAT_STRING, kSideSources, IDS_STROP_REPLACE_SOURCE);
      if (search)
        p.TaggedInput(FORMAT_STRING, kSideControls, IDS_STROP_REPLACE_SEARCH);
      if (with)
        p.TaggedInput(FORMAT_STRING, kSideControls, IDS_STROP_REPLACE_WITH);
      // Two kinds of result leave the element by one output, so untagging elements part them: tag
      // 1 is the count, tag 2 the text. That is why resultToOutput stays false here.
      p.UntaggedOutput(FORMAT_INTEGER, IDS_STROP_REPLACE_COUNT);
      p.UntaggedOutput(FORMAT_STRING, IDS_STROP_REPLACE_RESULT);
      break;
    }
    case kFunctionConcat: {
      const int parts = settings ? ConcatParts(*settings) : kMinParts;
      const bool entry = IsSet(settings, key::kEntry);
      p.Layout(parts, entry, 1);
      for (int i = 1; i <= parts; ++i)
        p.TaggedInput(FORMAT_STRING, kSideSources, IDS_STROP_CONCAT_PIECE, i);
      if (entry)
        p.TaggedInput(FORMAT_STRING, kSideControls, IDS_STROP_CONCAT_SEPARATOR);
      p.Output(FORMAT_STRING, IDS_STROP_CONCAT_RESULT);
      plan.resultToOutput = true;
      // From three parts on the face grows with the source pins: 28 high for 3 parts, 36 for 4.
      // Below that the default of 19 stays.
      if (parts >= 3)
        plan.faceHeight = 8 * parts + 4;
      break;
    }
    case kFunctionUpper: p.PlainFunction(IDS_STROP_UPPER_SOURCE, IDS_STROP_UPPER_RESULT); break;
    case kFunctionLower: p.PlainFunction(IDS_STROP_LOWER_SOURCE, IDS_STROP_LOWER_RESULT); break;
    case kFunctionTrim: p.PlainFunction(IDS_STROP_TRIM_SOURCE, IDS_STROP_TRIM_RESULT); break;
    case kFunctionLength:
      p.PlainFunction(IDS_STROP_LENGTH_SOURCE, IDS_STROP_LENGTH_RESULT);
      // PlainFunction has just planned a string output, but the length is a number.
      plan.outputs.back().format = FORMAT_INTEGER;
      break;
    case kFunctionConst:
      p.Layout(2, 0, 1);
      p.TaggedInput(FORMAT_STRING, kSideSources, IDS_STROP_CONST_TEXT);
      p.TaggedInput(FORMAT_IMPULS, kSideSources, IDS_STROP_CONST_PULSE);
      p.Output(FORMAT_STRING, IDS_STROP_CONST_RESULT);
      plan.resultToOutput = true;
      plan.constantCaption = true;
      break;
    default:
      // Replaces the id computed before the switch; a number without a case gets no pins and no
      // internal elements.
      plan.captionId = IDS_STROP_CAPTION;
      break;
  }
  return plan;
}

std::string ConstantCaption(std::string_view name, std::string_view text) {
  std::string caption(name);
  if (text.empty())
    return caption;
  caption += " \"";
  // A cut text comes to 15 characters with its dots, so with the space and the two quotes at most
  // 18 characters follow the name.
  if (text.size() <= kCaptionWholeText) {
    caption += text;
  } else {
    caption += text.substr(0, kCaptionCutText);
    caption += "...";
  }
  caption += '"';
  return caption;
}

}  // namespace tolq::strop
