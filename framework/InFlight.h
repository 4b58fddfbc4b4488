// The records and values the elements of this module are sending right now. Inner elements
// that pass pointers to records of their own library to each other take a pointer as one of
// their own only while it is in flight, so that a foreign output wired into an inner element
// is ignored instead of being read.
//
//   CallRecord record{...};
//   tolq::InFlight sending(&record);
//   MessageFromElObj(kOutput, &record, 4);        // the receiver checks InFlight::Contains
//
// Sends nest; used on the user-interface thread only, as every element.
#pragma once

namespace tolq {

class InFlight {
 public:
  explicit InFlight(const void* datum);
  ~InFlight();
  InFlight(const InFlight&) = delete;
  InFlight& operator=(const InFlight&) = delete;
  static bool Contains(const void* datum);

 private:
  const void* datum_;
};

}  // namespace tolq
