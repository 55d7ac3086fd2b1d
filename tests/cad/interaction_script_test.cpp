#include "cad/host/interaction_script.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>

namespace vorn::cad::host {
namespace {

TEST(InteractionScript, AnswersInTheOrderWritten) {
  InteractionScript script = ParseInteractionScript(
      "# building\n"
      "select-layer 建物 東棟\r\n"
      "\n"
      "select-handles 1F 20\n"
      "select-crossing 0,0 10,-5.5\n"
      "point 1.5,2\n"
      "insert -3,4,5\n"
      "angle 90\n"
      "entity 2A 7,8\n"
      "cancel\n");
  ScriptedInteraction& a = script.answers;
  EXPECT_FALSE(script.exitAfter);
  const auto layer = a.SelectObjects("p");
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->layer, "建物 東棟");
  EXPECT_EQ(a.SelectObjects("p")->handles, (std::vector<std::string>{"1F", "20"}));
  const auto crossing = a.SelectObjects("p");
  EXPECT_EQ(crossing->kind, SelectionAnswer::Kind::kCrossing);
  EXPECT_EQ(crossing->corner2.y, -5.5);
  EXPECT_EQ(a.GetPoint("p", std::nullopt)->x, 1.5);
  EXPECT_EQ(a.GetInsertionPoint("B", "p")->z, 5.0);
  EXPECT_DOUBLE_EQ(*a.GetAngle("p", std::nullopt), std::numbers::pi / 2);
  const auto entity = a.GetEntity("p");
  EXPECT_EQ(entity->handle, "2A");
  EXPECT_EQ(entity->pickPoint.y, 8.0);
  EXPECT_FALSE(a.GetPoint("p", std::nullopt));  // cancel
  EXPECT_EQ(a.Pending(), 0u);
}

TEST(InteractionScript, ExitCountsTheAnswersBeforeIt) {
  EXPECT_EQ(ParseInteractionScript("exit\n").exitAfter, 0u);
  EXPECT_EQ(ParseInteractionScript("point 1,2\n# the CAD dies here\nexit\n").exitAfter, 1u);
}

// The view is no answer: it stands for the whole run, wherever it is written.
TEST(InteractionScript, TheViewIsKeptApartFromTheAnswers) {
  const InteractionScript script =
      ParseInteractionScript("point 1,2\nview 20000,15000 60000,40000.5\nexit\n");
  ASSERT_TRUE(script.view);
  EXPECT_EQ(script.view->first.x, 20000);
  EXPECT_EQ(script.view->second.y, 40000.5);
  EXPECT_EQ(script.exitAfter, 1u);
  EXPECT_FALSE(ParseInteractionScript("point 1,2\n").view);
}

TEST(InteractionScript, RefusesLinesThatAreNoAnswerNamingTheLine) {
  const struct {
    const char* text;
    const char* why;
  } cases[] = {
      {"point 1\n", "line 1: a point is X,Y or X,Y,Z"},
      {"\npoint 1,2,3,4\n", "line 2: a point is X,Y or X,Y,Z"},
      {"point 1,x\n", "\"x\" is not a number"},
      {"point 1,2 3,4\n", "wrong number of values"},
      {"select-layer\n", "select-layer needs a layer name"},
      {"select-handles\n", "wrong number of values"},
      {"pick 1,2\n", "unknown answer \"pick\""},
      {"exit\npoint 1,2\n", "line 2: nothing can follow exit"},
      {"angle 1e999\n", "is not a number"},
      {"view 1,2\n", "wrong number of values"},
      {"view 1,2 3,4\nview 1,2 3,4\n", "line 2: the script sets the view twice"},
  };
  for (const auto& c : cases) {
    try {
      ParseInteractionScript(c.text);
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const CadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace vorn::cad::host
