#include "game/app/launch_options.h"

namespace Velrun {

engine::CommandLine MakeCommandLine() {
    using Kind = engine::CommandLine::Kind;
    return engine::CommandLine({
        {"help", Kind::Switch, "", "show this text"},
        {"list-scenes", Kind::Switch, "", "print the build list, one scene name a line"},
        {"headless", Kind::Switch, "", "run without window or sound, as fast as the CPU allows"},
        {"scene", Kind::Text, "NAME", "scene to run (default: the demo scene)"},
        {"seconds", Kind::Number, "S", "simulated seconds of a headless run (default 10)"},
        {"frame-time", Kind::Number, "S", "seconds per frame of a headless run (default 1/60)"},
        {"seed", Kind::Integer, "N", "random seed, for repeatable runs"},
        {"data-dir", Kind::Text, "DIR", "directory of the preference store (default: in memory when headless)"},
        {"validate-track", Kind::Text, "FILE", "check a track description and report what is wrong"},
    });
}

bool ReadLaunchOptions(int argc, const char* const* argv, LaunchOptions& out, std::string& error) {
    engine::CommandLine cl = MakeCommandLine();
    if (!cl.Parse(argc, argv)) {
        error = cl.error();
        return false;
    }
    if (cl.Has("help")) out.mode = LaunchMode::Help;
    else if (cl.Has("list-scenes")) out.mode = LaunchMode::ListScenes;
    else if (auto track = cl.Text("validate-track")) {
        out.mode = LaunchMode::ValidateTrack;
        out.trackFile = *track;
    } else out.mode = LaunchMode::Headless;

    if (auto s = cl.Text("scene")) out.scene = *s;
    if (auto s = cl.Number("seconds")) {
        if (*s <= 0) {
            error = "option '--seconds' needs a time above 0";
            return false;
        }
        out.seconds = static_cast<float>(*s);
    }
    if (auto f = cl.Number("frame-time")) {
        if (*f <= 0 || *f > 1) {
            error = "option '--frame-time' needs a frame time above 0 and at most 1 second";
            return false;
        }
        out.frameTime = static_cast<float>(*f);
    }
    if (auto n = cl.Integer("seed")) out.seed = *n;
    if (auto d = cl.Text("data-dir")) out.dataDir = *d;
    return true;
}

}  // namespace Velrun
