// The views of the designer's model that the designer's component view (a library of its own)
// calls: pure interfaces without data. Every record that offers one carries it as its first
// base, so a record's address is its interface's; the view holds the interface pointers only
// while the designer's document lives.
#pragma once
#include <windows.h>

#include <cstdint>

namespace tolq::designer {

// Kinds of an I/O function.
inline constexpr std::int32_t kIoInput = 1;
inline constexpr std::int32_t kIoOutput = 2;
inline constexpr std::int32_t kIoServer = 4;
inline constexpr std::int32_t kIoClient = 8;

class IIODesc {
 public:
  virtual const char* STDMETHODCALLTYPE GetFunctionName() const = 0;
  virtual std::int32_t STDMETHODCALLTYPE GetClassId() const = 0;
  virtual std::int32_t STDMETHODCALLTYPE GetKind() const = 0;

 protected:
  ~IIODesc() = default;
};

class IFuncRef {
 public:
  virtual std::int32_t STDMETHODCALLTYPE GetClassId() const = 0;
  virtual std::int32_t STDMETHODCALLTYPE GetFlags() const = 0;
  virtual std::int32_t STDMETHODCALLTYPE GetFunctionId() const = 0;

 protected:
  ~IFuncRef() = default;
};

class IElemDesc {
 public:
  virtual std::int32_t STDMETHODCALLTYPE GetFuncRefCount() const = 0;
  virtual std::int32_t STDMETHODCALLTYPE GetId() const = 0;
  virtual BOOL STDMETHODCALLTYPE HasOcxControl() const = 0;
  virtual IFuncRef* STDMETHODCALLTYPE GetFuncRef(std::int32_t index) const = 0;

 protected:
  ~IElemDesc() = default;
};

class IDllDesc {
 public:
  virtual IIODesc* STDMETHODCALLTYPE FindIODesc(std::int32_t classId, std::int32_t functionId) const = 0;

 protected:
  ~IDllDesc() = default;
};

// Interfaces without data: one table pointer each.
static_assert(sizeof(IIODesc) == sizeof(void*) && sizeof(IFuncRef) == sizeof(void*) &&
              sizeof(IElemDesc) == sizeof(void*) && sizeof(IDllDesc) == sizeof(void*));

}  // namespace tolq::designer
