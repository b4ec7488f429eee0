/*
 * Turns the program's arguments into a LaunchOptions: one launch mode plus the values that mode
 * needs. ReadLaunchOptions parses against the option table, picks a first mode, reads the race
 * flags, which can turn Headless into HeadlessRace, and ends with the picture flags, which can
 * replace the mode again. The steps must keep this order, because each one builds on the mode left
 * by the one before. The first bad value stops the reading with a message in error.
 */
#include "game/app/launch_options.h"

#include <algorithm>
#include <array>
#include <span>

#include "game/race/race_manager.h"

namespace Velrun {

// The reading functions below look options up by these names and by kind: Text, Number and Integer
// through the accessor of the same name, switches through Has. A name or kind changed here must
// change there too. Defaults appear here only as help text; the values come from LaunchOptions.
engine::CommandLine MakeCommandLine() {
    using Kind = engine::CommandLine::Kind;
    return engine::CommandLine({
        {"help", Kind::Switch, "", "show this text"},
        {"list-scenes", Kind::Switch, "", "print the build list, one scene name a line"},
        {"headless", Kind::Switch, "", "run without window or sound, as fast as the CPU allows"},
        {"scene", Kind::Text, "NAME", "scene to run (default: the default track; the demo scene with --seconds)"},
        {"seconds", Kind::Number, "S", "step the scene for S simulated seconds instead of running a race"},
        {"race-type", Kind::Text, "TYPE", "race mode of a headless race (default Circuit)"},
        {"vehicle", Kind::Text, "NAME", "the player's vehicle template under PlayerVehicles/"},
        {"laps", Kind::Integer, "N", "laps of the race (default: the scene's)"},
        {"opponents", Kind::Integer, "N", "AI opponents (default: the scene's)"},
        {"difficulty", Kind::Text, "NAME", "AI difficulty: Easy, Meduim or Hard"},
        {"max-seconds", Kind::Number, "S", "simulated seconds after which a race is given up (default 1800)"},
        {"json", Kind::Switch, "", "print the race results as one JSON object"},
        {"bench", Kind::Switch, "", "run the standard benchmark race and print its costs"},
        {"frame-time", Kind::Number, "S", "seconds per frame of a headless run (default 1/60)"},
        {"seed", Kind::Integer, "N", "random seed, for repeatable runs"},
        {"data-dir", Kind::Text, "DIR", "directory of the preference store (default: in memory when headless)"},
        {"validate-track", Kind::Text, "FILE", "check a track description and report what is wrong"},
        {"screenshot", Kind::Text, "FILE", "draw the race offscreen (the AI drives the player) and write frame N as a PNG"},
        {"frames", Kind::Integer, "N", "the frame --screenshot writes, from 1 (default 600: 10 s in)"},
        {"width", Kind::Integer, "W", "picture width in pixels for --screenshot and --bench-render (default 1280)"},
        {"height", Kind::Integer, "H", "picture height in pixels (default 720)"},
        {"bench-render", Kind::Switch, "", "draw the standard race offscreen and report frame rate and CPU time per frame"},
    });
}

namespace {

std::string JoinNames(std::span<const std::string_view> names) {
    std::string out;
    // The separator goes before each name but the first, while out is still empty: "Easy, Meduim,
    // Hard".
    for (std::string_view n : names) out += (out.empty() ? "" : ", ") + std::string(n);
    return out;
}

// Sets any when at least one race flag was given, even --json, so that the caller can tell a race
// from plain scene stepping. Fields without a flag keep the value they had.
bool ReadRaceChoice(const engine::CommandLine& cl, RaceChoice& race, bool& any, std::string& error) {
    any = false;
    if (auto t = cl.Text("race-type")) {
        any = true;
        // The argument only selects the overload. Taking the names from the enum keeps the check
        // and the error text in step with what EnumNames lists.
        constexpr auto names = EnumNames(RaceManager::RaceType{});
        if (std::find(names.begin(), names.end(), *t) == names.end()) {
            error = "unknown race type '" + *t + "' for option '--race-type' (valid: " + JoinNames(names) + ")";
            return false;
        }
        race.raceType = *t;
    }
    if (auto d = cl.Text("difficulty")) {
        any = true;
        // Written out by hand because not every AiDifficulty value may be asked for: Custom is
        // refused. The match is exact, including case and the spelling "Meduim".
        constexpr std::array<std::string_view, 3> names{"Easy", "Meduim", "Hard"};
        if (std::find(names.begin(), names.end(), *d) == names.end()) {
            error = "unknown difficulty '" + *d + "' for option '--difficulty' (valid: " + JoinNames(names) + ")";
            return false;
        }
        race.difficulty = *d;
    }
    if (auto v = cl.Text("vehicle")) {
        any = true;
        race.vehicle = *v;
    }
    // Checked before the casts to int, so no large number is cut down to a valid one. The messages
    // below repeat the limit as text and must change with it.
    constexpr long kMaxCount = 1000;
    if (auto n = cl.Integer("laps")) {
        any = true;
        if (*n < 1 || *n > kMaxCount) {
            error = "option '--laps' needs a number from 1 to 1000";
            return false;
        }
        race.laps = static_cast<int>(*n);
    }
    if (auto n = cl.Integer("opponents")) {
        any = true;
        // Zero is allowed here, unlike for laps: the player can race alone.
        if (*n < 0 || *n > kMaxCount) {
            error = "option '--opponents' needs a number from 0 to 1000";
            return false;
        }
        race.opponents = static_cast<int>(*n);
    }
    if (auto s = cl.Number("max-seconds")) {
        any = true;
        if (*s <= 0) {
            error = "option '--max-seconds' needs a time above 0";
            return false;
        }
        race.maxSeconds = static_cast<float>(*s);
    }
    if (cl.Has("json")) {
        any = true;
        race.json = true;
    }
    return true;
}

// The picture flags; a first mode of Headless becomes Windowed, Screenshot or BenchRender.
bool ReadViewChoice(const engine::CommandLine& cl, LaunchOptions& out, std::string& error) {
    ViewChoice& view = out.view;
    if (auto n = cl.Integer("frames")) {
        if (*n < 1) {
            error = "option '--frames' needs a frame number of 1 or more";
            return false;
        }
        view.frames = *n;
    }
    constexpr long kMaxPixels = 8192;
    // Each name is paired with a pointer to its field, so one loop checks and stores both sizes;
    // 16 and 8192 pass, 15 and 8193 do not.
    for (auto [name, field] : {std::pair{"width", &view.width}, std::pair{"height", &view.height}})
        if (auto n = cl.Integer(name)) {
            if (*n < 16 || *n > kMaxPixels) {
                error = std::string("option '--") + name + "' needs a size from 16 to 8192 pixels";
                return false;
            }
            *field = static_cast<int>(*n);
        }
    // These flags ask for a job that opens no window, so the mode chosen earlier stays. Without
    // them the mode becomes Windowed even if race flags were given: "--laps 3" alone is Windowed,
    // "--headless --laps 3" stays HeadlessRace.
    const bool headlessJob = cl.Has("headless") || cl.Number("seconds") || cl.Has("bench") || cl.Has("list-scenes") ||
                             cl.Has("validate-track") || cl.Has("help");
    // Tested first, so --screenshot wins when --bench-render is given as well.
    if (auto file = cl.Text("screenshot")) {
        view.file = *file;
        out.mode = LaunchMode::Screenshot;
    } else if (cl.Has("bench-render")) {
        out.mode = LaunchMode::BenchRender;
    } else if (!headlessJob) {
        out.mode = LaunchMode::Windowed;
    }
    if (headlessJob && (cl.Text("screenshot") || cl.Has("bench-render"))) {
        error = "options '--screenshot' and '--bench-render' draw a race and do not go with '--headless', '--seconds' or '--bench'";
        return false;
    }
    return true;
}

}  // namespace

// On false, out may already hold values read before the error, so the caller should use only
// error.
bool ReadLaunchOptions(int argc, const char* const* argv, LaunchOptions& out, std::string& error) {
    engine::CommandLine cl = MakeCommandLine();
    if (!cl.Parse(argc, argv)) {
        error = cl.error();
        return false;
    }
    // The first match wins, so --help beats every other job in this chain. Headless is only
    // provisional and is settled once the race flags are known.
    if (cl.Has("help")) out.mode = LaunchMode::Help;
    else if (cl.Has("list-scenes")) out.mode = LaunchMode::ListScenes;
    else if (auto track = cl.Text("validate-track")) {
        out.mode = LaunchMode::ValidateTrack;
        out.trackFile = *track;
    } else if (cl.Has("bench")) out.mode = LaunchMode::Bench;
    else out.mode = LaunchMode::Headless;

    bool raceFlags = false;
    if (!ReadRaceChoice(cl, out.race, raceFlags, error)) return false;
    // Stepping a scene for a while is the older job; any race flag, or no --seconds, asks for a race.
    if (out.mode == LaunchMode::Headless && (raceFlags || !cl.Number("seconds"))) out.mode = LaunchMode::HeadlessRace;
    // Tests that --seconds was given, not its value, and applies in every mode: "--seconds 5
    // --json" is refused, since --json counts as a race flag.
    if (raceFlags && cl.Number("seconds")) {
        error = "option '--seconds' steps a scene and does not go with race options; use '--max-seconds' to limit a race";
        return false;
    }

    if (auto s = cl.Text("scene")) out.scene = *s;
    if (auto s = cl.Number("seconds")) {
        if (*s <= 0) {
            error = "option '--seconds' needs a time above 0";
            return false;
        }
        out.seconds = static_cast<float>(*s);
    }
    if (auto f = cl.Number("frame-time")) {
        // One second is still accepted; 0 is not, as a frame must move simulated time forward.
        if (*f <= 0 || *f > 1) {
            error = "option '--frame-time' needs a frame time above 0 and at most 1 second";
            return false;
        }
        out.frameTime = static_cast<float>(*f);
    }
    if (auto n = cl.Integer("seed")) out.seed = *n;
    if (auto d = cl.Text("data-dir")) out.dataDir = *d;
    // Comes last because the mode chain above would overwrite the Windowed, Screenshot or
    // BenchRender set here.
    return ReadViewChoice(cl, out, error);
}

}  // namespace Velrun
