// CGenerator: the base of every generator of TolqGen, and the helpers every class of the
// library uses to read its inputs and send its outputs.
//
// Values travel as the pointer to their inline part with size 4; a pulse as the value 1 with
// size 4; fixed records with their own size.
#pragma once
#include <cstdint>
#include <cstring>

#include "ElemObjectUI.h"
#include "GenInt.h"

namespace tolq::gen {

inline constexpr char kGenVersion[] = "Version 01.0000";

// The first 32-bit word of a message's data (0 for no data).
inline int32_t FirstWord(const void* data) {
  int32_t word = 0;
  if (data)
    std::memcpy(&word, data, sizeof word);
  return word;
}

// The first three words of a message's data (all 0 for no data).
struct ThreeWords {
  int32_t a = 0, b = 0, c = 0;
};
inline ThreeWords FirstThreeWords(const void* data) {
  ThreeWords w;
  if (data)
    std::memcpy(&w, data, sizeof w);
  return w;
}
static_assert(sizeof(ThreeWords) == 12);

// Sends a value (the pointer to its inline part) on `output`.
inline int SendValue(CElemObjectBase& element, int output, const void* value) {
  return element.MessageFromElObj(output, const_cast<void*>(value), 4);
}
inline int SendPulse(CElemObjectBase& element, int output) {
  return element.MessageFromElObj(output, ImpulsData(), IMPULS_SIZE);
}

// Reads a version record: true (and the text copied) when it holds `expected`.
bool ReadVersionRecord(const void* data, int length, const char* expected, char (&version)[16]);
// The same for the element's next state record.
bool ReadVersionRecord(CElemObjectBase& element, const char* expected, char (&version)[16]);

class CGenerator : public CElemObjectUI, public CGenInt {
 public:
  CGenerator();
  ~CGenerator() override = 0;

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnStandardMessage(BSTMESSAGE* msg) override;
  void OnGUIMessage(GUIMESSAGE* msg) override;

  const char* Version() const { return version_; }

 private:
  char version_[16] = {};
};

}  // namespace tolq::gen
