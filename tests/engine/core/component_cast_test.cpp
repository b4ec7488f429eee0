/*
 * Holds ComponentCast and GetComponent to the answers of dynamic_cast, for derived classes, a
 * class with two bases, absent types and more types than the cast's table can hold. The lookups
 * run in two passes over the same objects, so that an answer worked out afresh and a repeated one
 * are both compared.
 */
#include "engine/core/component_cast.h"

#include <gtest/gtest.h>

#include <utility>

#include "engine/core/world.h"

namespace engine::test {
namespace {

class Engine : public Behaviour {
    ENGINE_COMPONENT(Engine)
};
class TurboEngine : public Engine {
    ENGINE_COMPONENT(TurboEngine)
};
// A second base ahead of the component base, so that the cast moves the pointer.
struct Tagged {
    virtual ~Tagged() = default;
    int tag = 42;
};
class TaggedPart : public Tagged, public Behaviour {
    ENGINE_COMPONENT(TaggedPart)
};
class Plain : public Component {
    ENGINE_COMPONENT(Plain)
};

// Each lookup twice: the first works the cast out, the second reads what was remembered.
TEST(ComponentCast, AnswersAsDynamicCastOnEveryLookup) {
    World world;
    GameObject& go = world.activeScene().CreateGameObject("Car");
    auto& turbo = go.AddComponent<TurboEngine>();
    auto& tagged = go.AddComponent<TaggedPart>();
    auto& plain = go.AddComponent<Plain>();
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(go.GetComponent<Engine>(), &turbo);
        EXPECT_EQ(go.GetComponent<TurboEngine>(), &turbo);
        EXPECT_EQ(go.GetComponent<TaggedPart>(), &tagged);
        EXPECT_EQ(go.GetComponent<Plain>(), &plain);
        // Both turbo and tagged are Behaviours, and the one added first is returned. Plain derives
        // from Component directly and never matches.
        EXPECT_EQ(go.GetComponent<Behaviour>(), &turbo);
        for (const auto& c : go.components()) {
            EXPECT_EQ(ComponentCast<Tagged>(c.get()), dynamic_cast<Tagged*>(c.get()));
            EXPECT_EQ(ComponentCast<Behaviour>(c.get()), dynamic_cast<Behaviour*>(c.get()));
        }
        // A cast sideways, from one base of TaggedPart to the other. Reading 42 through the result
        // shows that it points at the Tagged part, which a non-null check alone would not.
        Tagged* cross = ComponentCast<Tagged>(static_cast<Component*>(&tagged));
        ASSERT_NE(cross, nullptr);
        EXPECT_EQ(cross->tag, 42);
        std::vector<Behaviour*> behaviours;
        go.GetComponents(behaviours);
        EXPECT_EQ(behaviours, (std::vector<Behaviour*>{&turbo, &tagged}));
    }
}

// Each N gives a distinct class, so one template supplies as many concrete types as a test needs.
template <int N>
class Numbered : public Behaviour {
    ENGINE_COMPONENT(Numbered)
};

// The fold adds the components in the order of the sequence, so with 80 numbers Numbered<79> comes
// last.
template <int... N>
void AddNumbered(GameObject& go, std::integer_sequence<int, N...>) {
    (go.AddComponent<Numbered<N>>(), ...);
}

// More concrete types than the table has slots: types that share a home slot, and those
// that find the table full, still get dynamic_cast's answer.
TEST(ComponentCast, AnswersAsDynamicCastForMoreTypesThanItRemembers) {
    World world;
    GameObject& go = world.activeScene().CreateGameObject("Crowd");
    AddNumbered(go, std::make_integer_sequence<int, 80>{});
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        for (const auto& c : go.components()) {
            EXPECT_EQ(ComponentCast<Behaviour>(c.get()), dynamic_cast<Behaviour*>(c.get()));
            // Matches one component out of the 80, so both a hit and many misses are compared.
            EXPECT_EQ(ComponentCast<Numbered<79>>(c.get()), dynamic_cast<Numbered<79>*>(c.get()));
            // No Numbered type derives from Engine, so a miss must stay a miss on the second pass
            // too.
            EXPECT_EQ(ComponentCast<Engine>(c.get()), nullptr);
        }
    }
    EXPECT_NE(go.GetComponent<Numbered<79>>(), nullptr);
}

TEST(ComponentCast, MissesOnObjectsWithoutTheType) {
    World world;
    GameObject& go = world.activeScene().CreateGameObject("Bare");
    go.AddComponent<Plain>();
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(go.GetComponent<Engine>(), nullptr);
        EXPECT_EQ(go.GetComponent<TaggedPart>(), nullptr);
    }
    // There is no object to take a type from, so null in gives null out.
    EXPECT_EQ(ComponentCast<Engine>(static_cast<Component*>(nullptr)), nullptr);
}

}  // namespace
}  // namespace engine::test
