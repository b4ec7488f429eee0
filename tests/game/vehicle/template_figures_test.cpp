// The shipped vehicle templates against what real vehicles of their kind achieve: 0-100
// km/h, 100-0 km/h braking and the steady lateral acceleration on a 50 m skid pad
// (proving_ground.h). Each figure is printed and recorded as a test property beside the
// verdict, so that later tuning can be compared.
//
// Time to top speed is reported but not judged: the drive gives a constant wheel torque
// up to a hard limiter, so every template reaches its top speed in about half the time a
// real, power-limited vehicle needs to approach its own.

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>

#include "game/vehicle/car_controller.h"
#include "game/vehicle/motorbike_controller.h"
#include "tests/game/vehicle/proving_ground.h"

namespace Velrun::test {
namespace {

struct Kind {
    const char* path;   // the template without a driver
    const char* kind;   // what it stands for
    bool motorbike;
    // Road-test figures of real vehicles of the kind: 0-100 km/h (s), 100-0 km/h (m),
    // skid pad (g).
    float zeroTo100Low, zeroTo100High;
    float brakingLow, brakingHigh;
    float lateralLow, lateralHigh;
};

const Kind kKinds[] = {
    {"Motorbikes/Kestrel125", "125 cc commuter motorbike", true, 9, 14, 38, 50, 0.75f, 1.0f},
    {"Cars/Wren16", "small front-drive hatchback", false, 8.5f, 11, 34, 42, 0.8f, 0.95f},
    {"Motorbikes/Tempest1000", "1000 cc superbike", true, 2.6f, 3.4f, 33, 40, 1.0f, 1.25f},
    {"Cars/SolanoGT", "rear-drive sports coupe", false, 4.5f, 6.5f, 31, 38, 0.95f, 1.2f},
};
// Under the sanitizers one motorbike and one car (the first two) are enough to run
// every line of the measurement; the release build judges all four.
#ifdef VELRUN_SANITIZE
constexpr std::size_t kKindsJudged = 2;
#else
constexpr std::size_t kKindsJudged = std::size(kKinds);
#endif

void Report(const Kind& k, const char* what, float value, const char* unit) {
    std::printf("[ figure   ] %-24s %-16s %7.2f %s\n", k.path, what, value, unit);
    ::testing::Test::RecordProperty(std::string(k.path) + " " + what, std::to_string(value) + " " + unit);
}

TEST(TemplateFigures, EachTemplateAcceleratesBrakesAndCornersLikeARealVehicleOfItsKind) {
    RegisterRacerContent();
    for (std::size_t i = 0; i < kKindsJudged; ++i) {
        const Kind& k = kKinds[i];
        SCOPED_TRACE(std::string(k.path) + ", a " + k.kind);
        const DriveFigures f =
            k.motorbike ? MeasureDriveFigures<Motorbike_Controller>(k.path) : MeasureDriveFigures<Car_Controller>(k.path);
        Report(k, "0-100 km/h", f.zeroTo100, "s");
        Report(k, "0 to top speed", f.toTopSpeed, "s");
        Report(k, "100-0 km/h", f.brake100, "m");
        Report(k, "skid pad r 50 m", f.skidPad, "g");
        EXPECT_GE(f.zeroTo100, k.zeroTo100Low);
        EXPECT_LE(f.zeroTo100, k.zeroTo100High);
        EXPECT_GT(f.toTopSpeed, 0) << "reaches its top speed";
        EXPECT_GE(f.brake100, k.brakingLow);
        EXPECT_LE(f.brake100, k.brakingHigh);
        EXPECT_GE(f.skidPad, k.lateralLow);
        EXPECT_LE(f.skidPad, k.lateralHigh);
    }
}

}  // namespace
}  // namespace Velrun::test
