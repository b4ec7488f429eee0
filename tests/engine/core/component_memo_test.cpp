/*
 * Checks that ComponentMemo::Get keeps giving the current answer while components come and go, and
 * when one memo is copied or asked about different objects. Destroyed components leave at the end
 * of a Tick, so answers are compared on both sides of it.
 */
#include "engine/core/component_memo.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"

namespace engine::test {
namespace {

class Wing : public Behaviour {
    ENGINE_COMPONENT(Wing)
};
class Spoiler : public Behaviour {
    ENGINE_COMPONENT(Spoiler)
};

TEST(ComponentMemo, AnswersAfreshOnceAComponentIsAddedOrRemoved) {
    World world;
    GameObject& go = world.activeScene().CreateGameObject("Car");
    ComponentMemo<Wing> memo;
    // Asked while there is no Wing, so that the later calls show a null answer does not stick.
    EXPECT_EQ(memo.Get(go), nullptr);
    go.AddComponent<Spoiler>();
    EXPECT_EQ(memo.Get(go), nullptr) << "another type added";
    Wing& first = go.AddComponent<Wing>();
    EXPECT_EQ(memo.Get(go), &first);
    Wing& second = go.AddComponent<Wing>();
    EXPECT_EQ(memo.Get(go), &first) << "the first in the list, as GetComponent answers";
    world.activeScene().Destroy(first);
    EXPECT_EQ(memo.Get(go), &first) << "still there until the frame ends";
    world.Tick(0.02f);
    EXPECT_EQ(memo.Get(go), &second);
    world.activeScene().Destroy(second);
    world.Tick(0.02f);
    EXPECT_EQ(memo.Get(go), nullptr);
}

TEST(ComponentMemo, ACopyAndAnotherObjectAreAnsweredForThemselves) {
    World world;
    GameObject& with = world.activeScene().CreateGameObject("With");
    GameObject& without = world.activeScene().CreateGameObject("Without");
    Wing& wing = with.AddComponent<Wing>();
    // With one component added to each object, a memo that compared only the number of changes
    // would confuse the two.
    without.AddComponent<Spoiler>();  // as many changes as the other object
    ComponentMemo<Wing> memo;
    EXPECT_EQ(memo.Get(with), &wing);
    ComponentMemo<Wing> copy = memo;
    EXPECT_EQ(copy.Get(without), nullptr);
    EXPECT_EQ(memo.Get(without), nullptr);
    // Returning to the first object after a null answer for the second must find the Wing again.
    EXPECT_EQ(memo.Get(with), &wing);
}

}  // namespace
}  // namespace engine::test
