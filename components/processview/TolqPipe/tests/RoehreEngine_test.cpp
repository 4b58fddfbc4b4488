// The pipe placed from its staged element file in a real engine in the test process, as the
// palette places it, and saved and reopened with its course and colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/src/Instance.h"
#include "testing/framework/recording/LibraryInEngine.h"
#include "testing/framework/recording/RecorderWiring.h"
#include "Roehre.h"
#include "TolqPipe.h"

namespace tolq::pipe {
namespace {

class RoehreEngine : public tolq::testlib::LibraryInEngine {
 protected:
  RoehreEngine() : LibraryInEngine(CLSID_TolqPipe, "rohrleitung.wvr") {}
};

TEST_F(RoehreEngine, PlacedFromItsElementFileIsTheDefaultPipe) {
  const int component = PlaceFile("Roehre.gec");
  CRoehre* pipe = Object<CRoehre>(component);
  ASSERT_NE(pipe, nullptr) << "the element file names the pipe library and type 1";
  EXPECT_EQ(pipe->Points(), DefaultPoints());
  EXPECT_EQ(pipe->Settings().width, 50);

  // A changed course and fill colour survive saving and reopening the diagram.
  const std::vector<PipePoint> course{{0, 20}, {30, 20}, {30, 60}, {80, 60}, {80, 100}};
  pipe->MutablePoints() = course;
  pipe->Colors().SetEntryColor(kColorFill, RGB(0, 128, 255));
  pipe->MutableSettings().gradient = 1;
  tolq::testlib::SaveAndReopen(&instance, "rohrleitung.wvr");
  ASSERT_NE(instance, nullptr);
  pipe = Object<CRoehre>(component);
  ASSERT_NE(pipe, nullptr);
  EXPECT_EQ(pipe->Points(), course);
  EXPECT_EQ(pipe->Look().fill, RGB(0, 128, 255));
  EXPECT_EQ(pipe->Look().table, BuildGradient(RGB(0, 128, 255)));
  EXPECT_EQ(pipe->Settings().gradient, 1);
}

}  // namespace
}  // namespace tolq::pipe
