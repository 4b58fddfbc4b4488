// The regeneration of the display components against the recording stand-in of the engine's
// generation service: a call that fails, whichever it is, cancels the transaction, keeps the
// header of the inside that stays and shows the database error box with code 100.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DBError.h"
#include "DBPages.h"
#include "values/tests/FakeGenerationService.h"
#include "testing/framework/MessageBoxCapture.h"
#include "RecordMaintenance.h"
#include "TableDisplay.h"

namespace tolq::db {
namespace {

using tolq::testing::FakeCall;
using tolq::testing::FakeGeneration;
using tolq::testing::MessageBoxCapture;
using Service = tolq::testing::FakeGenerationService;
using Transaction = tolq::testing::FakeGenerationTransaction;
using Placement = tolq::testing::FakePinPlacement;

constexpr int kDiagram = tolq::testing::kDiagram;
// The generated component's record as the editor hands it: its id first.
constexpr int kContainer = 4;
// The pins the generated component has before (each direction), so that deleting them is a step.
constexpr int kPinsBefore = 2;

// Where a call fails: the service, the transaction or the pin placement, and its slot.
enum class Object { kService, kTransaction, kPlacement };
struct FailingCall {
  const char* what;
  Object object;
  int slot;
};

const FailingCall kFailingCalls[] = {
    {"Begin", Object::kTransaction, Transaction::kBegin},
    {"Reset of the placement", Object::kPlacement, Placement::kReset},
    {"DefineStructFormat", Object::kService, Service::kDefineStructFormat},
    {"CountInputPins", Object::kService, Service::kCountInputPins},
    {"DeleteInputPin", Object::kService, Service::kDeleteInputPin},
    {"CountOutputPins", Object::kService, Service::kCountOutputPins},
    {"DeleteOutputPin", Object::kService, Service::kDeleteOutputPin},
    {"NextPinTop", Object::kPlacement, Placement::kNextPinTop},
    {"NextPinLeft", Object::kPlacement, Placement::kNextPinLeft},
    {"NextPinRight", Object::kPlacement, Placement::kNextPinRight},
    {"AddInputPin", Object::kService, Service::kAddInputPin},
    {"AddOutputPin", Object::kService, Service::kAddOutputPin},
    {"Connect", Object::kService, Service::kConnect},
    {"SetInputPinName", Object::kService, Service::kSetInputPinName},
    {"SetOutputPinName", Object::kService, Service::kSetOutputPinName},
    {"SetCaption", Object::kService, Service::kSetCaption},
    {"SetElementData", Object::kService, Service::kSetElementData},
    {"Commit", Object::kTransaction, Transaction::kCommit},
};

// A display component on a data source told where it sits, as the editor tells it.
template <class C>
class PlacedDisplay {
 public:
  PlacedDisplay() {
    component.Settings().SetDatabaseType(kOdbcSource);
    component.Settings().SetDataSource("Quelle");
    GUIMESSAGE record{GUIMSG_NODERECORD, nullptr, kDiagram, container};
    component.OnGUIMessage(&record);
  }
  int container[1] = {kContainer};
  C component;
};

// The service as the engine answers: the generated component has pins before, so that the
// old ones are deleted, and a structure format gets a new id.
void ModelTheService(FakeGeneration& fake) {
  for (const int slot : {Service::kCountInputPins, Service::kCountOutputPins})
    fake.service.SetHandler(slot, [](const FakeCall& call) -> intptr_t {
      *call.Arg<int*>(1) = kPinsBefore;
      return S_OK;
    });
  fake.service.SetHandler(Service::kDefineStructFormat, [next = FORMAT_USER_FIRST](const FakeCall& call) mutable {
    constexpr size_t kFormatOut = 5;
    *call.Arg<int*>(kFormatOut) = next++;
    return intptr_t{S_OK};
  });
}

void Fail(FakeGeneration& fake, const FailingCall& step) {
  const auto refuse = [](const FakeCall&) -> intptr_t { return E_FAIL; };
  switch (step.object) {
    case Object::kService: fake.service.SetHandler(step.slot, refuse); break;
    case Object::kTransaction: fake.transaction.SetHandler(step.slot, refuse); break;
    case Object::kPlacement: fake.placement.SetHandler(step.slot, refuse); break;
  }
}

template <class C>
void ExpectEveryFailingStepKeepsThePreviousInside(const char* kind) {
  SCOPED_TRACE(kind);
  {
    // Without a failure: committed, no box, the header of the new inside.
    FakeGeneration fake;
    ModelTheService(fake);
    PlacedDisplay<C> placed;
    MessageBoxCapture boxes;
    ASSERT_TRUE(placed.component.Regenerate());
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(placed.component.Header().pathInput, 0) << "an ODBC source has no path input";
    EXPECT_EQ(fake.cancel.CallCount(tolq::testing::FakeGenerationCancel::kCancel), 0);
  }
  for (const FailingCall& step : kFailingCalls) {
    SCOPED_TRACE(step.what);
    FakeGeneration fake;
    ModelTheService(fake);
    Fail(fake, step);
    PlacedDisplay<C> placed;
    const auto before = placed.component.Header();
    MessageBoxCapture boxes;
    EXPECT_FALSE(placed.component.Regenerate());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, DatabaseErrorMessage(DBE_DATA_LAYER, ""));
    EXPECT_EQ(placed.component.Header().pathInput, before.pathInput) << "the header of the inside that stays";
    const int cancels = fake.cancel.CallCount(tolq::testing::FakeGenerationCancel::kCancel);
    EXPECT_EQ(cancels, step.slot == Transaction::kBegin && step.object == Object::kTransaction ? 0 : 1)
        << "a begun transaction is cancelled";
    EXPECT_STREQ(placed.component.Settings().DataSource(), "Quelle") << "the settings stay";
  }
}

TEST(GenerationCalls, EveryFailingStepOfTheTableDisplayKeepsThePreviousInside) {
  ExpectEveryFailingStepKeepsThePreviousInside<CDBAnzeigeTabelle>("table display");
}

// A record component whose connection has the command, as page 102 gives it when it is left:
// the regeneration then knows that the command lists no fields.
template <class C>
class GivenTheCommand : public C {
 public:
  GivenTheCommand() {
    this->Settings().SetSourceMode(kCommandMode);
    this->Settings().SetCommandText("DELETE FROM t");
    GiveSource(this->Settings(), this->Connection());
  }
};

TEST(GenerationCalls, EveryFailingStepOfTheRecordComponentsKeepsThePreviousInside) {
  ExpectEveryFailingStepKeepsThePreviousInside<GivenTheCommand<CDBAnzeigeDatensatz>>("record display");
  ExpectEveryFailingStepKeepsThePreviousInside<GivenTheCommand<CDBPflegeDatensatz>>("record maintenance");
}

}  // namespace
}  // namespace tolq::db
