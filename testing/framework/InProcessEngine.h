// The engine, the component library under test and the recording library, all in the test
// process, for tests that run a library's elements in a real engine:
//
//   tolq::testing::StartEngineInProcess(CLSID_TolqGen);   // once per process, in SetUp
//
// The library is the one this test program links (its CLSID_TOLQ server); element files are
// read from the staged program directory, where the build wrote them under "gen\". Only for
// test programs that link the engine, the framework and the recording library.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/src/ClassTable.h"
#include "engine/src/EngineState.h"
#include "framework/LibraryServer.h"
#include "engine/src/MessageEngineImpl.h"
#include "testing/framework/recording/RecordingLibrary.h"

namespace tolq::testing {

inline void RegisterInProcess(REFCLSID clsid, IClassFactory* factory) {
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
  factory->Release();
}

// The staged program directory as Wine sees it, ending in a backslash.
inline std::string StagedProgramDirectory() {
  const char* stage = std::getenv("TOLQ_STAGE_DIR");
  EXPECT_NE(stage, nullptr);
  return stage ? std::string("Z:") + stage + "\\" : std::string();
}

// The engine and the recording library without a library of the test program's own: the
// engine finds every component library as it is registered.
inline void StartEngineWithRegisteredLibraries() {
  static bool done = [] {
    for (const auto* c = tolq::engine::kEngineClasses; c->clsid; ++c)
      RegisterInProcess(*c->clsid, tolq::engine::NewClassFactory(c->create));
    RegisterInProcess(tolq::testlib::CLSID_RecordingLibrary, tolq::testlib::NewRecordingFactory());
    void* engine = nullptr;
    tolq::engine::CreateMessageEngine(IID_MessageEngine, &engine);
    tolq::testlib::SetMessageEngine(static_cast<MessageEngine*>(engine));
    tolq::engine::Process().programDirectory = StagedProgramDirectory();
    return true;
  }();
  (void)done;
}

inline void StartEngineInProcess(REFCLSID library) {
  static bool done = [&] {
    StartEngineWithRegisteredLibraries();
    auto* server = new CTolqDllSrvFactory;
    server->AddRef();
    RegisterInProcess(library, server);
    return true;
  }();
  (void)done;
}

}  // namespace tolq::testing
