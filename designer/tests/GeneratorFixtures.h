// Small described libraries for the source generators' tests, the golden files they are
// compared with, and the run that writes them into a scratch folder with a fixed date.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>

#include "DllDesc.h"
#include "GenerationRun.h"
#include "OcxClassParts.h"
#include "MemorySettings.h"
#include "testing/framework/TempFolder.h"

namespace generator_fixtures {

using namespace tolq::designer;
using namespace tolq::designer::generate;

// Type ids of the standard formats the fixtures use.
inline constexpr std::int32_t kInteger = 3;
inline constexpr std::int32_t kFloat = 2;
inline constexpr std::int32_t kString = 4;

struct Param {
  std::int32_t type;
  const char* name;
};

inline std::string WindowsPath(std::string path) {
  for (char& c : path) {
    if (c == '/')
      c = '\\';
  }
  return path.rfind('\\', 0) == 0 ? "Z:" + path : path;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// "\n" line ends as CR LF, as text mode writes them.
inline std::string Crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += '\r';
    out += c;
  }
  return out;
}

// Compares a written file with its golden file byte for byte; on a difference the written
// bytes are kept beside the build's golden-actual folder for inspection.
inline void ExpectGolden(const std::string& goldenName, const std::string& actualBytes) {
  const std::string golden = ReadBytes(WindowsPath(TOLQ_GENERATOR_GOLDEN) + "\\" + goldenName);
  if (golden != actualBytes) {
    const std::string actual = WindowsPath(TOLQ_GENERATOR_ACTUAL) + "\\" + goldenName;
    for (std::size_t at = actual.find('\\', 3); at != std::string::npos; at = actual.find('\\', at + 1))
      CreateDirectoryA(actual.substr(0, at).c_str(), nullptr);
    WriteBytes(actual, actualBytes);
  }
  EXPECT_TRUE(golden == actualBytes) << goldenName << " differs from its golden file (" << golden.size()
                                     << " golden bytes, " << actualBytes.size() << " written; see "
                                     << TOLQ_GENERATOR_ACTUAL << ")";
}

// A described library named "Demo" whose six folders are one scratch folder, dated 5.3.2005.
class DemoLibrary {
 public:
  MemorySettings settings;

  // The template files of the work directory, copied into the run's work directory.
  void StageWorkDir() {
    const std::string from = WindowsPath(TOLQ_GENERATOR_MODANSYS);
    const std::string to = run_->WorkDir();
    for (const char* folder : {"", "\\MSVC", "\\BC"})
      CreateDirectoryA((to + folder).c_str(), nullptr);
    for (const char* file : {"User.cpp", "stdafx.cpp", "stdafx.h", "MSVC\\Template.def", "MSVC\\Template.rc",
                             "MSVC\\resource.h", "BC\\Template.def", "BC\\Template.rc", "BC\\resource.h",
                             "BC\\Default.ide"})
      EXPECT_TRUE(CopyFileA((from + "\\" + file).c_str(), (to + "\\" + file).c_str(), FALSE)) << file;
  }

  DemoLibrary() : owned_(std::make_unique<CDllDesc>(&settings)), doc_(owned_.get()) {
    EXPECT_FALSE(folder_.Path().empty());
    EXPECT_TRUE(doc_->Init("Demo", folder_.Path()));
    std::strcpy(doc_->versionText, "V1.0001 (Tolq)");
    doc_->projectGuid = {0x1a2b3c4d, 0x5e6f, 0x7a8b, {0x9c, 0x0d, 0x1e, 0x2f, 0x3a, 0x4b, 0x5c, 0x6d}};
    run_ = std::make_unique<GenerationRun>(*doc_, folder_.Path("ModanSys"));
    SYSTEMTIME date{};
    date.wDay = 5, date.wMonth = 3, date.wYear = 2005;
    run_->SetDate(date);
  }

  CDllDesc& Doc() { return *doc_; }
  // Hands the document to `owner` (the program's open document), which must free it before
  // the library ends; the library goes on describing it.
  void HandOver(std::unique_ptr<CDllDesc>& owner) { owner = std::move(owned_); }
  GenerationRun& Run() { return *run_; }
  const tolq::testing::TempFolder& Folder() const { return folder_; }
  std::string Path(const std::string& name) const { return folder_.Path(name); }
  std::string Read(const std::string& name) const { return ReadBytes(Path(name)); }

  // A class with the next id on the base; its code file name is the class name without "C".
  CElemDesc* AddClass(std::int32_t baseId, const std::string& name, std::uint32_t flags = 0) {
    CElemDesc* cls = doc_->NewClass(doc_->FindClass(baseId), doc_->NextClassId());
    cls->className = name;
    cls->codeFileName = name.substr(1);
    cls->componentFileName = name.substr(1);
    cls->componentName = name.substr(1);
    cls->flags |= flags;
    return cls;
  }

  CIODesc* AddFunction(CElemDesc& cls, std::int32_t kind, const std::string& name, const std::string& comment,
                       std::initializer_list<Param> in, std::initializer_list<Param> out) {
    CIODesc* io = doc_->NewIODesc(cls, cls.NextFunctionId());
    io->kind = kind;
    io->functionName = name;
    io->comment = comment;
    int number = 0;
    for (const Param& p : in)
      io->inputParams.Append(new CTypMemberDesc(number++, p.type, p.name, ""));
    for (const Param& p : out)
      io->outputParams.Append(new CTypMemberDesc(number++, p.type, p.name, ""));
    io->inputFormat = in.size() ? in.begin()->type : 0;
    io->outputFormat = out.size() ? out.begin()->type : 0;
    CFuncRef* ref = cls.FindFuncRef(io->functionId, cls.id);
    ref->inputName = kind == kIoOutput ? "" : name;
    ref->outputName = kind == kIoInput ? "" : name;
    return io;
  }

  CTypDesc* AddType(const std::string& name, std::uint32_t kind, std::initializer_list<Param> members,
                    const std::string& comment) {
    CTypDesc* type = doc_->NewType(doc_->NextTypeId());
    type->typeName = name;
    type->comment = comment;
    type->formatFlags = kNewUserTypeFormat | kind;
    int number = 0;
    for (const Param& m : members)
      type->members.Append(new CTypMemberDesc(number++, m.type, m.name, std::string(m.name) + " comment"));
    return type;
  }

 private:
  tolq::testing::TempFolder folder_{"gen"};
  std::unique_ptr<CDllDesc> owned_;
  CDllDesc* doc_;
  std::unique_ptr<GenerationRun> run_;
};

// The members of the hosted control "Regler": method 1 Drehen, event 2 Gedreht, property 3 Wert.
class ReglerMembers : public OcxMembers {
 public:
  ReglerMembers() {
    Describe(drehen_, "Drehen", 1, kOcxMethod, VT_I4, &winkel_);
    Describe(gedreht_, "Gedreht", 2, kOcxMethod, VT_VOID, &winkel_);
    Describe(wert_, "Wert", 3, kOcxPropertyGet, VT_R8, nullptr);
    std::memset(&winkel_, 0, sizeof winkel_);
    winkel_.vt = VT_I4;
    std::strcpy(winkel_.name, "Winkel");
  }
  const OcxMemberDesc* Member(const COcxTypeInfo&, const OcxMemberRef& ref) override {
    for (const OcxMemberDesc* m : {&drehen_, &gedreht_})
      if (m->memberId == ref.memberId && m->invokeKind == ref.invokeKind)
        return m;
    return nullptr;
  }
  const OcxMemberDesc* Property(const COcxTypeInfo&, std::int32_t id) override {
    return id == wert_.memberId ? &wert_ : nullptr;
  }

 private:
  static void Describe(OcxMemberDesc& m, const char* name, DISPID id, int kind, VARTYPE result,
                       OcxParamDesc* param) {
    std::memset(&m, 0, sizeof m);
    std::strcpy(m.name, name);
    m.memberId = id;
    m.invokeKind = kind;
    m.vt = result;
    m.paramCount = param ? 1 : 0;
    m.params = param;
  }
  OcxParamDesc winkel_;
  OcxMemberDesc drehen_, gedreht_, wert_;
};

}  // namespace generator_fixtures
