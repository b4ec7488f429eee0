/*
 * Turns a parsed JSON document into a TrackDescription and gathers problems as it goes instead of
 * stopping at the first, so one load reports them together. A small reader wraps each JSON object,
 * checks type and range, and writes a field only when its value passes; otherwise the default
 * stays. Issues first carry a JSON pointer, and a last pass turns the pointers into file
 * positions. The description can be partly filled when there are issues, so callers must look at
 * those before using it.
 */
#include "game/race/track/track_description_parser.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "engine/content/json_position.h"
#include "engine/content/json_values.h"

namespace Velrun {
namespace {

using json = nlohmann::json;
using Kind = TrackIssue::Kind;

// These two lists decide what a description may name and also supply the names shown in error
// messages. "Barrier" has a physic material but is in neither list, so a description cannot ask
// for it.
constexpr std::array<std::string_view, 1> kOnRoadSurfaces{"Asphalt"};
constexpr std::array<std::string_view, 2> kOffRoadSurfaces{"Grass", "Dirt"};

template <std::size_t N>
std::string JoinNames(const std::array<std::string_view, N>& names) {
    std::string out;
    for (std::string_view n : names) out += (out.empty() ? "" : ", ") + std::string(n);
    return out;
}

// Trims the six decimals of to_string: 7.500000 becomes "7.5" and 12.000000 becomes "12". The
// decimal point stops the trimming, so the zero of 30 survives.
std::string FormatNumber(double v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// Reads the members of one JSON object, reporting each problem against the member's
// own pointer and a readable field name ("points[3].width").
class ObjectReader {
public:
    // Keeps references to the object and the issue list, so both must outlive the reader. The root
    // reader has an empty pointer and an empty field name.
    ObjectReader(const json& object, std::string pointer, std::string field, std::vector<TrackIssue>& issues)
        : object_(object), pointer_(std::move(pointer)), field_(std::move(field)), issues_(issues) {}

    // Each reader leaves out unchanged when the member is absent (optional) or wrong.
    void Number(std::string_view key, float& out, double lo, double hi, bool required = false) {
        const json* v = Member(key, required);
        if (v == nullptr) return;
        if (!v->is_number()) return Report(Kind::WrongType, key, "expected a number, found " + engine::DescribeJson(*v));
        const double d = v->get<double>();
        // Both bounds are allowed. NaN would slip through the two comparisons, hence the separate
        // finite check, and the range is tested in double before the value is narrowed to float.
        if (!std::isfinite(d) || d < lo || d > hi)
            return Report(Kind::BadValue, key, FormatNumber(d) + " is outside " + FormatNumber(lo) + ".." + FormatNumber(hi));
        out = static_cast<float>(d);
    }

    void Integer(std::string_view key, int& out, int lo, int hi) {
        const json* v = Member(key, false);
        if (v == nullptr) return;
        // A number written with a decimal point, such as 8.0, is not an integer to the JSON
        // library and is reported.
        if (!v->is_number_integer())
            return Report(Kind::WrongType, key, "expected a whole number, found " + engine::DescribeJson(*v));
        const auto n = v->get<long long>();
        // Compared as long long, before narrowing: 4294967304 is reported here, where a cast to
        // int first would wrap it to 8.
        if (n < lo || n > hi)
            return Report(Kind::BadValue, key, std::to_string(n) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
        out = static_cast<int>(n);
    }

    // Goes through a signed int, so the upper limit of 2^30 keeps the value inside int's range. A
    // missing or wrong seed leaves the copy untouched, which writes the old seed back.
    void Seed(std::string_view key, std::uint32_t& out) {
        int value = static_cast<int>(out);
        Integer(key, value, 0, 1 << 30);
        out = static_cast<std::uint32_t>(value);
    }

    void Text(std::string_view key, std::string& out, bool required = false) {
        const json* v = Member(key, required);
        if (v == nullptr) return;
        if (!v->is_string()) return Report(Kind::WrongType, key, "expected a text, found " + engine::DescribeJson(*v));
        std::string s = v->get<std::string>();
        if (s.empty()) return Report(Kind::BadValue, key, "must not be empty");
        out = std::move(s);
    }

    // The value starts as the current one, so an absent, mistyped or unchanged name returns before
    // the list is searched; the default must therefore itself be an allowed name. With verge at
    // "Grass", a file giving "Asphalt" is reported and "Grass" stays.
    template <std::size_t N>
    void Surface(std::string_view key, std::string& out, const std::array<std::string_view, N>& allowed, std::string_view kind) {
        std::string value = out;
        Text(key, value);
        if (value == out) return;
        if (std::find(allowed.begin(), allowed.end(), value) == allowed.end())
            return Report(Kind::BadValue, key, "unknown " + std::string(kind) + " surface \"" + value + "\"; use one of " + JoinNames(allowed));
        out = std::move(value);
    }

    // A nested object, or nullptr (reported) when the member is there but not an object.
    const json* Object(std::string_view key) {
        // An explicit null counts as present, so it is reported as a wrong type rather than
        // treated as absent.
        const json* v = Member(key, false);
        if (v == nullptr) return nullptr;
        if (!v->is_object()) {
            Report(Kind::WrongType, key, "expected an object, found " + engine::DescribeJson(*v));
            return nullptr;
        }
        return v;
    }

    // Returns nullptr both for an absent member and for a wrong one; the caller skips the block
    // either way, and the issue list tells the two apart.
    const json* Array(std::string_view key, bool required) {
        const json* v = Member(key, required);
        if (v == nullptr) return nullptr;
        if (!v->is_array()) {
            Report(Kind::WrongType, key, "expected a list, found " + engine::DescribeJson(*v));
            return nullptr;
        }
        return v;
    }

    // Catches misspelt optional members, which would otherwise silently leave the default in
    // place. The list has to match the members the caller reads: a new field missing from it is
    // reported as unknown even though it was read.
    void RejectUnknown(std::initializer_list<std::string_view> known) {
        std::string list;
        for (std::string_view k : known) list += (list.empty() ? "" : ", ") + std::string(k);
        for (auto it = object_.begin(); it != object_.end(); ++it)
            if (std::find(known.begin(), known.end(), it.key()) == known.end())
                Report(Kind::UnknownField, it.key(), "unknown field; known fields here are " + list);
    }

    // Escaping keeps a key that contains a slash as one pointer token, which matters because
    // unknown keys can hold arbitrary characters.
    std::string ChildPointer(std::string_view key) const { return pointer_ + "/" + engine::EscapePointerToken(key); }
    // Under the root the key stands alone, as in "grid"; deeper down it is joined with a dot, as
    // in "grid.slots".
    std::string ChildField(std::string_view key) const { return field_.empty() ? std::string(key) : field_ + "." + std::string(key); }

    void Report(Kind kind, std::string_view key, std::string message) {
        issues_.push_back(TrackIssue{kind, ChildField(key), ChildPointer(key), std::move(message), {}, 0, 0});
    }

private:
    const json* Member(std::string_view key, bool required) {
        auto it = object_.find(key);
        if (it == object_.end()) {
            // A missing member has no place in the file, so the issue points at the enclosing
            // object while the field name still tells which member is wanted.
            if (required)
                issues_.push_back(TrackIssue{Kind::MissingField, ChildField(key), pointer_,
                                             "required field is missing", {}, 0, 0});
            return nullptr;
        }
        return &*it;
    }

    const json& object_;
    std::string pointer_;
    std::string field_;
    std::vector<TrackIssue>& issues_;
};

// Expects d.points to be sized already and fills entry index in place. An entry that is not an
// object is reported and keeps its initial values.
void ReadPoint(const json& j, std::size_t index, TrackDescription& d, std::vector<TrackIssue>& issues) {
    const std::string pointer = "/points/" + std::to_string(index);
    const std::string field = "points[" + std::to_string(index) + "]";
    if (!j.is_object()) {
        issues.push_back(TrackIssue{Kind::WrongType, field, pointer,
                                    "expected a point {\"x\", \"z\", \"elevation\", \"banking\", \"width\"}, found " +
                                        engine::DescribeJson(j), {}, 0, 0});
        return;
    }
    ObjectReader r(j, pointer, field, issues);
    using namespace TrackLimits;
    TrackControlPoint& p = d.points[index];
    p.width = -1;  // marks "not given" until defaultWidth is known
    r.Number("x", p.x, -kMaxCoordinate, kMaxCoordinate, true);
    r.Number("z", p.z, -kMaxCoordinate, kMaxCoordinate, true);
    r.Number("elevation", p.elevation, -1000, 1000);
    r.Number("banking", p.banking, -kMaxBanking, kMaxBanking);
    // Accepted widths start at kMinWidth, so a file cannot produce the -1 marker itself. A
    // rejected width leaves the marker too and later gets defaultWidth.
    r.Number("width", p.width, kMinWidth, kMaxWidth);
    r.RejectUnknown({"x", "z", "elevation", "banking", "width"});
}

}  // namespace

bool IsOnRoadSurface(const std::string& name) {
    return std::find(kOnRoadSurfaces.begin(), kOnRoadSurfaces.end(), name) != kOnRoadSurfaces.end();
}

bool IsOffRoadSurface(const std::string& name) {
    return std::find(kOffRoadSurfaces.begin(), kOffRoadSurfaces.end(), name) != kOffRoadSurfaces.end();
}

TrackDescriptionParse ParseTrackDescription(const engine::JsonDocument& document) {
    using namespace TrackLimits;
    TrackDescriptionParse out;
    TrackDescription& d = out.description;
    std::vector<TrackIssue>& issues = out.issues;
    const json& root = document.root;
    // The only early return: without an object at the root there are no members to read. The
    // issue's empty pointer stands for the whole document.
    if (!root.is_object()) {
        issues.push_back(TrackIssue{Kind::WrongType, "", "", "a track description is a JSON object, found " +
                                                              engine::DescribeJson(root), {}, 0, 0});
        LocateIssues(document, issues);
        return out;
    }

    ObjectReader r(root, "", "", issues);
    r.Text("name", d.name, true);
    r.Number("defaultWidth", d.defaultWidth, kMinWidth, kMaxWidth, true);
    r.Number("runoff", d.runoff, kMinRunoff, kMaxRunoff);

    if (const json* s = r.Object("surfaces")) {
        ObjectReader sr(*s, "/surfaces", "surfaces", issues);
        sr.Surface("road", d.surfaces.road, kOnRoadSurfaces, "on-road");
        sr.Surface("verge", d.surfaces.verge, kOffRoadSurfaces, "off-road");
        sr.Surface("bendRunoff", d.surfaces.bendRunoff, kOffRoadSurfaces, "off-road");
        if (const json* layers = sr.Array("terrain", false)) {
            std::vector<std::string> names;
            for (std::size_t i = 0; i < layers->size(); ++i) {
                const json& v = (*layers)[i];
                const std::string key = std::to_string(i);
                // Wraps an array rather than an object and serves only to report, with the index
                // as key, giving "/surfaces/terrain/1" for the second layer.
                ObjectReader lr(*layers, "/surfaces/terrain", "surfaces.terrain", issues);
                if (!v.is_string()) {
                    lr.Report(Kind::WrongType, key, "expected a surface name, found " + engine::DescribeJson(v));
                } else if (!IsOffRoadSurface(v.get<std::string>())) {
                    lr.Report(Kind::BadValue, key, "unknown off-road surface \"" + v.get<std::string>() +
                                                       "\"; use one of " + JoinNames(kOffRoadSurfaces));
                } else {
                    names.push_back(v.get<std::string>());
                }
            }
            if (layers->empty()) sr.Report(Kind::BadValue, "terrain", "needs at least one layer");
            // All or nothing: ["Grass", "Mud"] yields one good name for two entries, so the
            // default layers stay. Keeping just the good names would shift the later layers, whose
            // order has meaning.
            if (names.size() == layers->size() && !names.empty()) d.surfaces.terrain = std::move(names);
        }
        sr.RejectUnknown({"road", "verge", "bendRunoff", "terrain"});
    }

    if (const json* t = r.Object("terrain")) {
        ObjectReader tr(*t, "/terrain", "terrain", issues);
        tr.Number("hills", d.hills, 0, 50);
        tr.RejectUnknown({"hills"});
    }

    if (const json* g = r.Object("grid")) {
        // Set once the block is an object, even if its slots value is then rejected, because
        // messages only need to know that the block exists.
        d.hasGrid = true;
        ObjectReader gr(*g, "/grid", "grid", issues);
        gr.Integer("slots", d.gridSlots, kMinGridSlots, kMaxGridSlots);
        gr.RejectUnknown({"slots"});
    }

    if (const json* route = r.Object("route")) {
        d.hasRoute = true;
        ObjectReader rr(*route, "/route", "route", issues);
        rr.Number("nodeSpacing", d.nodeSpacing, 10, kMaxLapLength);
        rr.RejectUnknown({"nodeSpacing"});
    }

    if (const json* dec = r.Object("decoration")) {
        ObjectReader dr(*dec, "/decoration", "decoration", issues);
        dr.Number("treesPerHectare", d.decoration.treesPerHectare, 0, 200);
        // Read as a number, not an integer, so fractions such as 2.5 are accepted for the
        // densities.
        dr.Number("conesPerBend", d.decoration.conesPerBend, 0, 20);
        dr.Number("standsPerKm", d.decoration.standsPerKm, 0, 20);
        dr.Seed("seed", d.decoration.seed);
        dr.RejectUnknown({"treesPerHectare", "conesPerBend", "standsPerKm", "seed"});
    }

    if (const json* points = r.Array("points", true)) {
        // Sized up front so that a bad point still takes its place, and index i here, in the
        // messages and in the file stay the same.
        d.points.resize(points->size());
        for (std::size_t i = 0; i < points->size(); ++i) ReadPoint((*points)[i], i, d, issues);
        // Replaces the -1 markers, so code after the parser does not meet them. If defaultWidth
        // was itself missing or wrong, its initial value is used.
        for (TrackControlPoint& p : d.points)
            if (p.width < 0) p.width = d.defaultWidth;
    }

    r.RejectUnknown({"name", "defaultWidth", "runoff", "surfaces", "terrain", "grid", "route", "decoration", "points"});
    // Has to come after the last report, since issues added later would have no file or line.
    LocateIssues(document, issues);
    return out;
}

// Fills in only file, line and column, leaving kind, field and message alone. The empty text
// passed to ErrorAt is of no interest; just the position is taken from the result.
void LocateIssues(const engine::JsonDocument& document, std::vector<TrackIssue>& issues) {
    for (TrackIssue& issue : issues) {
        const engine::LoadError at = document.ErrorAt(issue.pointer, "");
        issue.file = document.file;
        issue.line = at.line;
        issue.column = at.column;
    }
}

}  // namespace Velrun
