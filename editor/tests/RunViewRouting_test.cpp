// Level routing of the run view: what reaches output 1 (down to the components) and
// output 2 (up to the enclosing editor) for each message, input and message level.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "EditorTestSupport.h"
#include "ElemObjectUIEditRun.h"
#include "Handles.h"
#include "TolqMessages.h"

using namespace tolq::editor;
using namespace tolq::editor::testing;

namespace {

constexpr int kLevel = 2;
constexpr int kInputGui = 2;
constexpr int kInputComponents = 3;

struct Sent {
  int output;
  int message;
  int intParam;
  bool operator==(const Sent&) const = default;
};

void PrintTo(const Sent& s, std::ostream* os) { *os << "{out " << s.output << ", " << s.message << ", " << s.intParam << "}"; }

class RunViewRouting : public WithEngine {
 protected:
  void SetUp() override {
    engine_.OnRouteOutput([this](SCPU*, int, int output, void* data, int size) {
      if (size == int(sizeof(GUIMESSAGE))) {
        const auto* msg = static_cast<GUIMESSAGE*>(data);
        sent_.push_back({output, msg->Message, msg->intParam});
      }
    });
    for (int i = 0; i < kLevel; ++i) {
      BSTMESSAGE up{STDMSG_LEVELUP, nullptr, 0, nullptr};
      element_.MessageToElObj(context_, 6, 1, &up);
    }
  }
  std::vector<Sent> Deliver(int input, int message, int messageLevel, int intParam = 0, HWND window = nullptr) {
    sent_.clear();
    ContainerRecord record{messageLevel, window};
    GUIMESSAGE msg{message, nullptr, intParam, &record};
    element_.MessageToElObj(context_, 6, input, &msg);
    return sent_;
  }

  CElemObjectUIEditRun element_;
  std::vector<Sent> sent_;
};

TEST_F(RunViewRouting, GuiMessagesFromTheHost) {
  struct Case {
    int message;
    int messageLevel;
    int intParam;
    std::vector<Sent> expected;
  };
  const Case cases[] = {
      {GUIMSG_CONTAINER1, kLevel - 1, 0, {{1, GUIMSG_PANEL1, 0}}},
      {GUIMSG_CONTAINER1, kLevel, 0, {{1, GUIMSG_CONTAINER1, 0}}},
      {GUIMSG_CONTAINER1, kLevel + 1, 0, {}},
      {GUIMSG_CONTAINER1, kLevel - 2, 0, {}},
      {GUIMSG_CONTAINER1CLEAR, kLevel - 1, 0, {{1, GUIMSG_PANEL1CLEAR, 0}}},
      {GUIMSG_CONTAINER2, kLevel - 1, 0, {{1, GUIMSG_PANEL2, 0}}},
      {GUIMSG_CONTAINER2CLEAR, kLevel - 1, 0, {{1, GUIMSG_PANEL2CLEAR, 0}}},
      {GUIMSG_CONTAINER2CLEAR, kLevel, 0, {{1, GUIMSG_CONTAINER2CLEAR, 0}}},
      {GUIMSG_DRAWVIEW1, 0, kLevel + 1, {{1, GUIMSG_DRAWVIEW1, kLevel + 1}}},
      {GUIMSG_DRAWVIEW1, 0, kLevel + 2, {}},
      {GUIMSG_FORWARDLEVEL2, 0, 0, {{1, GUIMSG_FORWARDLEVEL2, 0}}},
      {GUIMSG_ZORDER, 0, 0, {}},   // above level 1 without an active container
      {40001, 0, 0, {{1, 40001, 0}}},
      {500, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "message " << c.message << " level " << c.messageLevel);
    EXPECT_EQ(Deliver(kInputGui, c.message, c.messageLevel, c.intParam), c.expected);
  }
}

TEST_F(RunViewRouting, ComponentMessages) {
  struct Case {
    int message;
    int messageLevel;
    int intParam;
    std::vector<Sent> expected;
  };
  const Case cases[] = {
      {GUIMSG_CONTAINER1, kLevel, 0, {{2, GUIMSG_CONTAINER1, 0}}},
      {GUIMSG_CONTAINER1, kLevel + 2, 0, {}},
      {GUIMSG_CONTAINER2, kLevel + 1, 0, {{1, GUIMSG_BASETRANSFORM, 1}, {1, GUIMSG_CONTAINER2, 0}}},
      {GUIMSG_CONTAINER2CLEAR, kLevel + 1, 0, {{1, GUIMSG_CONTAINER2CLEAR, 0}}},
      {GUIMSG_CONTAINER1CLEAR, kLevel - 1, 0, {}},
      {GUIMSG_DRAWVIEW1, 0, kLevel, {{2, GUIMSG_DRAWVIEW1, kLevel}}},
      {GUIMSG_DRAWVIEW1, 0, kLevel + 1, {{1, GUIMSG_BASETRANSFORM, 1}, {1, GUIMSG_DRAWVIEW1, kLevel + 1}}},
      {GUIMSG_DIAGRAMREQUEST, 0, 0, {{1, GUIMSG_DIAGRAMRECORD, 0}}},
      {GUIMSG_DISPLAYON, 0, 0, {{1, GUIMSG_DISPLAYON, 0}}},
      {500, 0, 0, {{2, 500, 0}}},
      {40001, 0, 0, {{1, 40001, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "message " << c.message << " level " << c.messageLevel);
    EXPECT_EQ(Deliver(kInputComponents, c.message, c.messageLevel, c.intParam), c.expected);
  }
}

TEST_F(RunViewRouting, ContainerOneLevelDeeperRestoresEveryChildWindow) {
  tolq::UniqueWindow container(CreateWindowExA(0, "STATIC", "", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                                               GetModuleHandleA(nullptr), nullptr));
  std::vector<tolq::UniqueWindow> children;
  for (int i = 0; i < 3; ++i)
    children.emplace_back(CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 5, 5, container.get(), nullptr,
                                          GetModuleHandleA(nullptr), nullptr));
  const std::vector<Sent> expected = {{1, GUIMSG_BASETRANSFORM, 1}, {1, GUIMSG_CONTAINER1, 0}, {1, GUIMSG_ZRESTORE, 1},
                                      {1, GUIMSG_ZRESTORE, 2},      {1, GUIMSG_ZRESTORE, 3}};
  EXPECT_EQ(Deliver(kInputComponents, GUIMSG_CONTAINER1, kLevel + 1, 0, container.get()), expected);
  EXPECT_EQ(element_.Container(0).record.window, container.get());
  EXPECT_EQ(element_.Container(0).record.level, kLevel + 1);

  EXPECT_EQ(Deliver(kInputComponents, GUIMSG_CONTAINER1CLEAR, kLevel, 0), (std::vector<Sent>{{2, GUIMSG_CONTAINER1CLEAR, 0}}));
  EXPECT_EQ(element_.Container(0).record.window, nullptr);
}

TEST_F(RunViewRouting, StandardMessages) {
  sent_.clear();
  BSTMESSAGE report{STDMSG_REPORTVIEWS, nullptr, 0, nullptr};
  element_.MessageToElObj(context_, 6, 1, &report);
  EXPECT_EQ(sent_, (std::vector<Sent>{{2, GUIMSG_VIEWRECORDS2, 0}}));
}

}  // namespace
