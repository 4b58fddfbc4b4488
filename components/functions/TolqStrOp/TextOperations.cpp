/*
 * Turns the messages of a component's inputs into text results for the owner. NewOperation builds
 * the object for a function index, and its Execute then handles one message per call, returning
 * without a result while something it needs is absent. In pad, split, search and replace, tag 1
 * carries the text and triggers the work; the other tags only store a filler, length, separator,
 * search or replacement text, which must arrive earlier unless a setting fixes it, and which stays
 * in force for later texts. Compare and join instead wait until their set of texts is complete.
 * Result buffers are freed once the send has returned.
 */
#include "TextOperations.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "values/Formats.h"
#include "base/Handles.h"

namespace tolq::strop {

namespace {

// The tagged record a message points to; false for a null message.
bool ReadTagged(const void* message, TaggedValue* tagged) {
  if (!message)
    return false;
  // Copied bytewise, so the message pointer needs no particular alignment.
  std::memcpy(tagged, message, sizeof *tagged);
  return true;
}

// An Integer value; false for a null value.
bool ReadInteger(const void* value, int32_t* number) {
  if (!value)
    return false;
  std::memcpy(number, value, sizeof *number);
  return true;
}

// A null table and a null entry both come back as null, on which the callers give up without a
// result. The index is not checked, so the table must reach at least up to `function`.
CStoreSettings* SettingsOf(SettingsTable settings, int function) {
  return settings ? settings[function] : nullptr;
}

// A zero-filled buffer of `size` bytes plus a terminating zero, null when it cannot be had.
tolq::UniqueMalloc<char> ZeroedText(std::size_t size) {
  // The extra byte makes even size 0 a real allocation, so null means failure and not an empty
  // text. Callers rely on the zero fill for their terminators, and pad also for the tail it leaves
  // unfilled.
  return tolq::UniqueMalloc<char>(static_cast<char*>(std::calloc(size + 1, 1)));
}

// Line ends and other white space count as text and stay.
constexpr bool IsTrimmed(char c) { return c == ' ' || c == '\x0C'; }

}  // namespace

std::string_view TextOf(const void* stringValue) {
  if (!stringValue)
    return {};
  tolq::StringValue value{};
  std::memcpy(&value, stringValue, sizeof value);
  if (!value.text || value.length <= 0)
    return {};
  // A length field of 10 over "abc" gives 3 characters, a length field of 2 gives "ab". The view
  // points into the sender's memory, so whatever must outlast the message is copied into a
  // std::string member.
  return std::string_view(value.text, strnlen(value.text, static_cast<std::size_t>(value.length)));
}

void COperation::Send(const void* value) const {
  if (owner_)
    owner_->SendResult(value);
}

// The copy supplies the terminating zero that a view, such as the middle piece trim cuts out, does
// not have. It is freed on return, after the owner has been called.
void COperation::SendText(std::string_view text) const {
  auto copy = ZeroedText(text.size());
  if (!copy)
    return;
  std::memcpy(copy.get(), text.data(), text.size());
  tolq::StringValue value{static_cast<int32_t>(text.size()), copy.get()};
  Send(&value);
}

// Tag 1 fills the first text and any higher tag the second, in either order; a repeated tag
// overwrites the text still waiting.
void COperationComp::Execute(const void* message, SettingsTable) {
  TaggedValue in{};
  if (!HasOwner() || !ReadTagged(message, &in) || in.tag <= 0)
    return;
  if (in.tag == 1) {
    first_ = TextOf(in.value);
    hasFirst_ = true;
  } else {
    second_ = TextOf(in.value);
    hasSecond_ = true;
  }
  if (!hasFirst_ || !hasSecond_)
    return;
  // Both flags fall before the send, so the next comparison needs two new texts and a message
  // arriving during the send would already count towards it.
  hasFirst_ = hasSecond_ = false;
  SendNumber(first_ == second_ ? 1 : 0);
}

// Brings the text of tag 1 to exactly n characters: a longer text is cut at the end, a shorter one
// is filled up behind. Length and filler come from the settings when fixed there, else from the
// last value received.
void COperationPad::Execute(const void* message, SettingsTable table) {
  TaggedValue in{};
  CStoreSettings* settings = SettingsOf(table, kFunctionPad);
  if (!HasOwner() || !settings || !ReadTagged(message, &in))
    return;
  if (in.tag == 1) {
    const bool lengthFromInput = !settings->IsSet(key::kLengthFix);
    const bool fillerFixed = settings->IsSet(key::kFillerFix);
    if ((lengthFromInput && !hasLength_) || (!fillerFixed && !hasFiller_))
      return;
    // A fixed length without digits counts as 0 and sends an empty text; a negative length sends
    // nothing.
    const int32_t n = lengthFromInput ? length_ : DecimalValue(settings->GetValue(key::kLengthText));
    if (n < 0)
      return;
    const std::string filler = fillerFixed ? settings->GetValue(key::kFillerText) : filler_;
    const std::string_view text = TextOf(in.value);
    const std::size_t size = static_cast<std::size_t>(n);
    auto result = ZeroedText(size);
    if (!result)
      return;
    std::memcpy(result.get(), text.data(), std::min(size, text.size()));
    // The filler repeats from its own first character where the text ends: "7" with n = 4 and
    // filler "ab" becomes "7aba". An empty filler would make the modulo divide by zero, so the
    // tail then keeps its zero bytes while the sent length is still n.
    if (!filler.empty())
      for (std::size_t i = text.size(); i < size; ++i)
        result.get()[i] = filler[(i - text.size()) % filler.size()];
    tolq::StringValue value{n, result.get()};
    Send(&value);
  } else if (in.tag == 2 && settings->IsSet(key::kFillerEntry)) {
    filler_ = TextOf(in.value);
    hasFiller_ = true;
  } else if (in.tag == 2 || in.tag == 3) {
    // The meaning of tag 2 depends on the settings: it is the filler if that has an input,
    // otherwise the length. With both inputs present the length moves to tag 3.
    if (in.tag == 2 && !settings->IsSet(key::kLengthEntry))
      return;
    // A null value leaves the previous length and its flag as they were.
    if (ReadInteger(in.value, &length_))
      hasLength_ = true;
  }
}

void COperationSplit::Execute(const void* message, SettingsTable table) {
  TaggedValue in{};
  CStoreSettings* settings = SettingsOf(table, kFunctionSplit);
  if (!HasOwner() || !settings || !ReadTagged(message, &in))
    return;
  if (in.tag == 2) {
    const std::string_view text = TextOf(in.value);
    // Only the first character of the incoming separator counts; an empty text stores an empty
    // separator.
    separator_ = text.substr(0, 1);
    hasSeparator_ = true;
    return;
  }
  if (in.tag != 1)
    return;
  std::string separators;
  // A fixed text wins over the list, and the received separator is used only when neither is
  // chosen. Every character of the chosen text separates on its own, so ",;" splits at commas and
  // at semicolons.
  if (settings->IsSet(key::kDivFix)) {
    separators = settings->GetValue(key::kDivText);
  } else if (!settings->IsSet(key::kDivList)) {
    if (!hasSeparator_)
      return;
    separators = separator_;
  } else {
    separators = settings->GetValue(key::kDivListText);
  }

  const std::string_view text = TextOf(in.value);
  std::vector<std::string_view> pieces;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = text.find_first_not_of(separators, at);
    if (start == std::string_view::npos)
      break;
    // Runs of separators give no empty pieces: "a;;b" yields "a" from 0 to 1, then the search
    // skips to 3 and yields "b". Without a further separator find_first_of returns npos, which min
    // turns into the end of the text; an empty separator set therefore gives the whole text as one
    // piece.
    const std::size_t end = std::min(text.find_first_of(separators, start), text.size());
    pieces.push_back(text.substr(start, end - start));
    at = end;
  }

  // The elements and their texts in one block: the entries, then the zero-terminated texts.
  std::size_t bytes = pieces.size() * sizeof(tolq::StringValue);
  for (std::string_view piece : pieces)
    bytes += piece.size() + 1;
  auto block = ZeroedText(bytes);
  if (!block)
    return;
  // For "a" and "bc" the block holds two entries followed by 2 + 3 bytes of text. The entries
  // point into the same block, so it must stay alive until the send is over.
  auto* entries = reinterpret_cast<tolq::StringValue*>(block.get());
  char* texts = block.get() + pieces.size() * sizeof(tolq::StringValue);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    std::memcpy(texts, pieces[i].data(), pieces[i].size());
    entries[i] = {static_cast<int32_t>(pieces[i].size()), texts};
    texts += pieces[i].size() + 1;
  }
  // A text without pieces still sends an array, with count 0.
  int32_t count = static_cast<int32_t>(pieces.size());
  tolq::ArrayValue array{1, &count, entries};
  Send(&array);
}

int32_t SearchText(std::string_view text, std::string_view search) {
  if (search.empty() || text.empty())
    return 0;
  // Searching "c" in "abc" finds offset 2 and returns 3; the shift by one keeps a hit at the very
  // start apart from no hit.
  const std::size_t found = text.find(search);
  return found == std::string_view::npos ? 0 : static_cast<int32_t>(found + 1);
}

void COperationSearch::Execute(const void* message, SettingsTable table) {
  TaggedValue in{};
  CStoreSettings* settings = SettingsOf(table, kFunctionSearch);
  if (!HasOwner() || !settings || !ReadTagged(message, &in))
    return;
  if (in.tag == 2) {
    search_ = TextOf(in.value);
    hasSearch_ = true;
    return;
  }
  if (in.tag != 1)
    return;
  const bool fixed = settings->IsSet(key::kSearchFix);
  if (!fixed && !hasSearch_)
    return;
  // The string chosen here is a temporary that lives until the whole statement ends, long enough
  // for the view SearchText takes of it.
  SendNumber(SearchText(TextOf(in.value), fixed ? settings->GetValue(key::kSearchText) : search_));
}

std::string ReplaceText(std::string_view text, std::string_view search, std::string_view replacement,
                        bool firstOnly, int32_t* count) {
  *count = 0;
  // An empty search text would be found at the same place again and again, and the loop would not
  // end.
  if (search.empty())
    return std::string(text);
  std::string result;
  std::size_t at = 0;
  for (;;) {
    const std::size_t found = text.find(search, at);
    if (found == std::string_view::npos)
      break;
    result.append(text.data() + at, found - at);
    result.append(replacement);
    ++*count;
    // Continues behind the hit in the source text: "aaa" with "aa" replaced by "b" gives "ba" and
    // count 1, since only one "a" is left to search.
    at = found + search.size();
    if (firstOnly)
      break;
  }
  result.append(text.data() + at, text.size() - at);
  return result;
}

void COperationReplace::Execute(const void* message, SettingsTable table) {
  TaggedValue in{};
  CStoreSettings* settings = SettingsOf(table, kFunctionReplace);
  if (!HasOwner() || !settings || !ReadTagged(message, &in))
    return;
  // As in pad, the inputs move up: tag 2 is the search text if that has an input, else the
  // replacement; tag 3 is the replacement in either case.
  if (in.tag == 2 && settings->IsSet(key::kSearchEntry)) {
    search_ = TextOf(in.value);
    hasSearch_ = true;
    return;
  }
  if (in.tag == 2 || in.tag == 3) {
    replacement_ = TextOf(in.value);
    hasReplacement_ = true;
    return;
  }
  if (in.tag != 1)
    return;
  const bool searchFixed = settings->IsSet(key::kSearchFix);
  const bool replacementFixed = settings->IsSet(key::kReplaceFix);
  if ((!searchFixed && !hasSearch_) || (!replacementFixed && !hasReplacement_))
    return;
  int32_t count = 0;
  const std::string result =
      ReplaceText(TextOf(in.value), searchFixed ? settings->GetValue(key::kSearchText) : search_,
                  replacementFixed ? settings->GetValue(key::kReplaceText) : replacement_,
                  settings->IsSet(key::kReplaceOne), &count);
  // Allocated before the first send, so a failure sends neither result instead of a count without
  // its text.
  auto copy = ZeroedText(result.size());
  if (!copy)
    return;
  std::memcpy(copy.get(), result.data(), result.size());
  const TaggedValue countResult{kReplaceCountOutput, &count};
  Send(&countResult);
  tolq::StringValue text{static_cast<int32_t>(result.size()), copy.get()};
  const TaggedValue textResult{kReplaceTextOutput, &text};
  Send(&textResult);
}

void COperationConcat::Execute(const void* message, SettingsTable table) {
  TaggedValue in{};
  CStoreSettings* settings = SettingsOf(table, kFunctionConcat);
  if (!HasOwner() || !settings || !ReadTagged(message, &in))
    return;
  // The part count is read only while no piece is waiting, so a settings change cannot alter a
  // join already begun. Text without digits gives 0 and is raised to kMinParts.
  if (pieces_.empty())
    parts_ = std::clamp(DecimalValue(settings->GetValue(key::kParts)), kMinParts, kMaxParts);
  // The separator input follows the last part: with 3 parts it is tag 4.
  if (in.tag == parts_ + 1) {
    separator_ = TextOf(in.value);
    hasSeparator_ = true;
    return;
  }
  if (in.tag < 1 || in.tag > parts_)
    return;
  // Keyed by input, so a repeated input replaces its piece without bringing the join nearer to
  // completion, and the map later yields the pieces in input order whatever order they came in.
  pieces_[in.tag - 1] = TextOf(in.value);
  if (static_cast<int32_t>(pieces_.size()) < parts_)
    return;
  // The join does not wait for a separator; without one the pieces are put together directly.
  const std::string separator =
      settings->IsSet(key::kFixed) ? settings->GetValue(key::kFiller) : (hasSeparator_ ? separator_ : std::string());
  std::string result;
  for (const auto& [index, piece] : pieces_) {
    if (index > 0)
      result += separator;
    result += piece;
  }
  // Only the pieces are dropped; a received separator serves the next join too.
  pieces_.clear();
  SendText(result);
}

// The mapping works in place, hence on a copy and not on the sender's text.
void COperation::SendCaseMapped(std::string_view text, bool upper) const {
  auto copy = ZeroedText(text.size());
  if (!copy)
    return;
  std::memcpy(copy.get(), text.data(), text.size());
  // The ANSI case mapping of the system's code page, so that umlauts change too.
  if (upper)
    CharUpperBuffA(copy.get(), static_cast<DWORD>(text.size()));
  else
    CharLowerBuffA(copy.get(), static_cast<DWORD>(text.size()));
  tolq::StringValue value{static_cast<int32_t>(text.size()), copy.get()};
  Send(&value);
}

// The message is the String itself, without a tag. An empty text still sends an empty result.
void COperationUpper::Execute(const void* message, SettingsTable) {
  if (HasOwner() && message)
    SendCaseMapped(TextOf(message), true);
}

void COperationLower::Execute(const void* message, SettingsTable) {
  if (HasOwner() && message)
    SendCaseMapped(TextOf(message), false);
}

void COperationTrim::Execute(const void* message, SettingsTable table) {
  CStoreSettings* settings = SettingsOf(table, kFunctionTrim);
  if (!HasOwner() || !settings || !message)
    return;
  const std::string_view text = TextOf(message);
  // Handled apart because size() - 1 below would wrap around for an empty text.
  if (text.empty()) {
    SendText({});
    return;
  }
  const bool front = settings->IsSet(key::kTrimFront);
  const bool tail = settings->IsSet(key::kTrimTail);
  // Both bounds are inclusive and the loops stop when they meet, so one character is left over
  // even in a text of blanks.
  std::size_t start = 0, end = text.size() - 1;
  if (front)
    while (start < end && IsTrimmed(text[start]))
      ++start;
  if (tail)
    while (end > start && IsTrimmed(text[end]))
      --end;
  // Decides about that last character: two blanks with both ends chosen end at start = end = 1 and
  // give an empty text, while " a " stops on the "a" and keeps it. With one end chosen, a single
  // blank remains.
  const bool allTrimmed = start == end && IsTrimmed(text[start]) && front && tail;
  SendText(allTrimmed ? std::string_view{} : text.substr(start, end - start + 1));
}

// The incoming value is ignored; its arrival on input 1 or 2 is the trigger.
void COperationConst::Execute(const void* message, SettingsTable table) {
  TaggedValue in{};
  CStoreSettings* settings = SettingsOf(table, kFunctionConst);
  if (!HasOwner() || !settings || !ReadTagged(message, &in) || (in.tag != 1 && in.tag != 2))
    return;
  SendText(settings->GetValue(key::kText));
}

// Reads the leading number of the String, its length field, without looking at the text.
void COperationLen::Execute(const void* message, SettingsTable) {
  int32_t length = 0;
  if (HasOwner() && ReadInteger(message, &length))
    SendNumber(length);
}

// Allocation failure ends in a null pointer, not an exception. The owner is only referenced and
// must outlive the object. A function with options also needs its case in NewSettingsFor, or its
// Execute finds no settings.
std::unique_ptr<COperation> NewOperation(int function, ResultSink* owner) {
  COperation* made = nullptr;
  switch (function) {
    case kFunctionCompare: made = new (std::nothrow) COperationComp(owner); break;
    case kFunctionPad: made = new (std::nothrow) COperationPad(owner); break;
    case kFunctionSplit: made = new (std::nothrow) COperationSplit(owner); break;
    case kFunctionSearch: made = new (std::nothrow) COperationSearch(owner); break;
    case kFunctionReplace: made = new (std::nothrow) COperationReplace(owner); break;
    case kFunctionConcat: made = new (std::nothrow) COperationConcat(owner); break;
    case kFunctionUpper: made = new (std::nothrow) COperationUpper(owner); break;
    case kFunctionLower: made = new (std::nothrow) COperationLower(owner); break;
    case kFunctionTrim: made = new (std::nothrow) COperationTrim(owner); break;
    case kFunctionConst: made = new (std::nothrow) COperationConst(owner); break;
    case kFunctionLength: made = new (std::nothrow) COperationLen(owner); break;
    default: break;
  }
  return std::unique_ptr<COperation>(made);
}

}  // namespace tolq::strop
