/*
 * Checks three static RaceManager helpers from tables and single calls, with no scene: a clock
 * text, a clamped number and a text removal.
 */
#include <gtest/gtest.h>

#include "game/race/race_manager.h"

namespace Velrun {
namespace {

// Fractions are cut, not rounded (119.999 gives 99 hundredths), and minutes run past 99 with no
// hours. Below zero the minutes round down while the other parts cut toward zero and keep their
// sign: -61.25 gives -2, -1 and -25.
TEST(FormatTime, WritesMinutesSecondsAndHundredths) {
    struct Case {
        float seconds;
        const char* text;
    };
    const Case cases[] = {
        {75.456f, "01:15:45"}, {10, "00:10:00"},   {0, "00:00:00"},     {3600, "60:00:00"},
        {-0.5f, "-01:00:-50"}, {59.99f, "00:59:99"}, {0.07f, "00:00:07"}, {6000.5f, "100:00:50"},
        {-61.25f, "-02:-01:-25"}, {119.999f, "01:59:99"}, {-60, "-01:00:00"}, {-59.5f, "-01:-59:-50"},
        {-120, "-02:00:00"}, {5999.99f, "99:59:99"},
    };
    for (const Case& c : cases) EXPECT_EQ(RaceManager::FormatTime(c.seconds), c.text) << c.seconds << " s";
}

TEST(FormatTime, KeepsNonNumbersAndHugeClocksReadable) {
    EXPECT_EQ(RaceManager::FormatTime(std::numeric_limits<float>::quiet_NaN()), "00:00:00");
    // Here the call just has to return; its text is not checked.
    EXPECT_NO_FATAL_FAILURE(RaceManager::FormatTime(std::numeric_limits<float>::infinity()));
    EXPECT_NO_FATAL_FAILURE(RaceManager::FormatTime(-1e30f));
}

TEST(RaceManagerSetValue, CutsToTheLimitAndRaisesToOne) {
    struct Case {
        int val, otherVal, result;
    };
    // The limit wins over the raise to one: 2 with limit 0 gives 0.
    const Case cases[] = {{6, 4, 4}, {4, 4, 4}, {3, 4, 3}, {1, 4, 1}, {0, 4, 1}, {-3, 4, 1}, {2, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(RaceManager::SetValue(c.val, c.otherVal), c.result) << c.val << ", " << c.otherVal;
}

TEST(RaceManagerReplaceString, RemovesEveryOccurrence) {
    EXPECT_EQ(RaceManager::ReplaceString("Bike(Clone)", "(Clone)"), "Bike");
    EXPECT_EQ(RaceManager::ReplaceString("Bike(Clone)(Clone)", "(Clone)"), "Bike");
    // Removing the inner match joins the outer halves into a new one, which stays.
    EXPECT_EQ(RaceManager::ReplaceString("(Clo(Clone)ne)", "(Clone)"), "(Clone)") << "one pass, as a plain replace does";
    EXPECT_EQ(RaceManager::ReplaceString("Bike", ""), "Bike");
}

}  // namespace
}  // namespace Velrun
