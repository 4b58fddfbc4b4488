/*
 * Keeps a copy of the loaded state, so that sections this element does not interpret can be
 * written back on saving. Loading stores the copy, unpacking determines how much precedes the
 * element section, and packing replays that part before the base class adds its own. Separately,
 * it sends the draw mode to the editor element beside it when its instance id arrives.
 */
#include "ElemObjectEditData.h"

#include <cstring>

#include "framework/EngineServices.h"
#include "base/Handles.h"
#include "engine/include/TolqMessages.h"

namespace {

// The element section's level record with its length word.
constexpr int kLevelRecordBytes = 4 + static_cast<int>(sizeof(ElementStateRecord));
constexpr int kDrawModeAll = 255;

int32_t WordAt(const std::vector<BYTE>& bytes, int offset) {
  int32_t word = 0;
  std::memcpy(&word, bytes.data() + offset, sizeof word);
  return word;
}

}  // namespace

int CElemObjectEditData::LoadState(const void* buffer, int length) {
  const BYTE* bytes = static_cast<const BYTE*>(buffer);
  // A null buffer or a length of 0 or less gives an empty copy.
  copy_.assign(bytes, bytes + (bytes && length > 0 ? length : 0));
  loaded_ = true;
  return CElemObject::LoadState(buffer, length);
}

int CElemObjectEditData::KeptLength() const {
  const int size = static_cast<int>(copy_.size());
  const bool headed = size >= 4 && WordAt(copy_, 0) == tolq::kStateHead;
  // After the head word come section marks (-1 and an id, 8 bytes) and data records (a length and
  // its bytes). With a mark at 4, a 10-byte record at 12 and the element mark at 26, the result is
  // 26.
  if (headed) {
    int offset = 4;
    while (offset + 4 <= size) {
      const int32_t word = WordAt(copy_, offset);
      if (word == -1) {
        if (offset + 8 > size)
          break;
        if (WordAt(copy_, offset + 4) == tolq::kSectionElement)
          return offset;
        offset += 8;
      } else if (word < 0 || word > size - offset - 4) {
        break;
      } else {
        offset += 4 + word;
      }
    }
  }
  // Without a recognisable element section, everything but a level record at the end is kept.
  return size > kLevelRecordBytes ? size - kLevelRecordBytes : 0;
}

HRESULT CElemObjectEditData::UnpackData() {
  kept_ = KeptLength();
  return CElemObject::UnpackData();
}

int CElemObjectEditData::SaveState(void** buffer, int* length) {
  // Without a prior load there is nothing to replay, so an empty state is returned.
  if (!loaded_) {
    *buffer = nullptr;
    *length = 0;
    return 0;
  }
  return CElemObject::SaveState(buffer, length);
}

HRESULT CElemObjectEditData::PackData() {
  // The output already begins with the head word; a headed copy skips its own.
  int offset = kept_ >= 4 && WordAt(copy_, 0) == tolq::kStateHead ? 4 : 0;
  while (offset + 4 <= kept_) {
    const int32_t word = WordAt(copy_, offset);
    // The same walk as in KeptLength, bounded by kept_; a damaged length ends the replay.
    if (word == -1) {
      if (offset + 8 > kept_)
        break;
      BeginSection(WordAt(copy_, offset + 4));
      offset += 8;
    } else if (word < 0 || word > kept_ - offset - 4) {
      break;
    } else {
      WriteData(copy_.data() + offset + 4, word);
      offset += 4 + word;
    }
  }
  return CElemObject::PackData();
}

void CElemObjectEditData::OnStandardMessage(BSTMESSAGE* msg) {
  if (msg->Message == STDMSG_INSTANCEID && GetLevel() == 1)
    DeliverDrawModeToEditor(static_cast<const int*>(msg->vpParam));
}

void CElemObjectEditData::DeliverDrawModeToEditor(const int* instanceId) {
  SystemService* service = tolq::GetSystemService();
  const int* path = GetInstancePath();
  if (!service || !instanceId || !path)
    return;
  EngineInstance* raw = nullptr;
  service->GetObjectById(*instanceId, &raw);
  const auto instance = tolq::ComPtr<EngineInstance>::Adopt(raw);
  if (!instance)
    return;
  std::vector<int> editorPath;
  for (const int* id = path; *id; ++id)
    editorPath.push_back(*id);
  if (editorPath.empty())
    return;
  // The last id is swapped for 1: path 5, 3 becomes 5, 1, 0, an element in the same holder.
  editorPath.back() = 1;
  editorPath.push_back(0);
  BSTMESSAGE drawMode{STDMSG_DRAWMODE, nullptr, kDrawModeAll, nullptr};
  instance->DeliverMessage(editorPath.data(), &drawMode);
}
