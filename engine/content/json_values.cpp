/*
 * Converts vectors, rotations and colours between JSON and the engine's types. The ReadJsonValue
 * overloads gather numbers in a local value, mostly through ReadNumbers, and assign out only once
 * the whole value has passed, so a failed read leaves the caller's value untouched. An empty
 * string means success, and any other result is message text. WriteJsonValue picks forms that
 * these readers take back.
 */
#include "engine/content/json_values.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "engine/math/rotation.h"

namespace engine {
namespace {

using nlohmann::json;

// In component order: ReadNumbers uses the first N names, so a 2-vector looks for x and y only.
constexpr std::array<const char*, 4> kAxes{"x", "y", "z", "w"};

// N numbers from [..] or {"x",..}; the message names the expected form.
template <int N>
std::string ReadNumbers(const json& j, std::array<float, N>& out, const std::string& form) {
    if (j.is_array()) {
        if (j.size() != N) return "expected " + form + ", got a list of " + std::to_string(j.size());
        for (int i = 0; i < N; ++i) {
            if (!j[static_cast<std::size_t>(i)].is_number()) return "expected " + form + ", got " + DescribeJson(j[static_cast<std::size_t>(i)]) + " in the list";
            // Elements are stored as they pass, so a bad third element leaves the first two
            // already written. Callers therefore hand in a scratch array and use it only when the
            // result is empty.
            out[static_cast<std::size_t>(i)] = j[static_cast<std::size_t>(i)].get<float>();
        }
        return {};
    }
    if (j.is_object()) {
        // The exact count together with the lookups below rules out stray members: for N = 2,
        // {"x": 1, "z": 2} has the right count but fails on "y".
        if (j.size() != N) return "expected " + form + ", got an object with " + std::to_string(j.size()) + " members";
        for (int i = 0; i < N; ++i) {
            auto it = j.find(kAxes[static_cast<std::size_t>(i)]);
            if (it == j.end() || !it->is_number()) return "expected " + form + " with a number \"" + kAxes[static_cast<std::size_t>(i)] + "\"";
            out[static_cast<std::size_t>(i)] = it->get<float>();
        }
        return {};
    }
    return "expected " + form + ", got " + DescribeJson(j);
}

// Returns 0 to 15 for either letter case, or -1 for anything else, which the colour reader tests
// for.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string DescribeJson(const json& j) {
    if (j.is_object()) return "an object";
    if (j.is_array()) return "a list";
    if (j.is_null()) return "null";
    std::string text = j.dump();
    // Cuts long values to 37 bytes plus three dots, 40 in all, so a message stays readable
    // whatever the file holds.
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

std::string ReadJsonValue(const json& j, Vec2& out) {
    std::array<float, 2> n{};
    std::string problem = ReadNumbers<2>(j, n, "a 2-vector [x, y]");
    if (problem.empty()) out = {n[0], n[1]};
    return problem;
}

std::string ReadJsonValue(const json& j, Vec3& out) {
    std::array<float, 3> n{};
    std::string problem = ReadNumbers<3>(j, n, "a 3-vector [x, y, z]");
    if (problem.empty()) out = {n[0], n[1], n[2]};
    return problem;
}

std::string ReadJsonValue(const json& j, Vec4& out) {
    std::array<float, 4> n{};
    std::string problem = ReadNumbers<4>(j, n, "a 4-vector [x, y, z, w]");
    if (problem.empty()) out = {n[0], n[1], n[2], n[3]};
    return problem;
}

std::string ReadJsonValue(const json& j, Quat& out) {
    const std::string form = "a rotation: Euler angles [pitch, yaw, roll], {\"euler\": [...]} or {\"x\", \"y\", \"z\", \"w\"}";
    const json* euler = nullptr;
    // A list is taken as Euler angles whatever its length, so [0, 0, 0, 1] is refused by the size
    // test below and not read as a quaternion.
    if (j.is_array()) euler = &j;
    else if (j.is_object() && j.size() == 1 && j.contains("euler")) euler = &j["euler"];
    if (euler != nullptr) {
        Vec3 degrees{};
        // The list test is needed because the Vec3 reader would also accept {"x", "y", "z"}, which
        // is not a form of Euler angles.
        if (!euler->is_array() || euler->size() != 3 || !ReadJsonValue(*euler, degrees).empty())
            return "expected " + form + "; Euler angles are three numbers in degrees";
        out = Euler(degrees);
        return {};
    }
    if (!j.is_object()) return "expected " + form + ", got " + DescribeJson(j);
    std::array<float, 4> n{};
    if (std::string problem = ReadNumbers<4>(j, n, form); !problem.empty()) return problem;
    // The Quat constructor takes w first, while n is in x, y, z, w order.
    const Quat q(n[3], n[0], n[1], n[2]);
    const float length = glm::length(q);
    // Written as a negated comparison so that NaN is refused as well. The second test stops
    // components so large, about 1e30, that their squares overflow to an infinite length.
    if (!(length > 1e-6f) || !std::isfinite(length)) return "a rotation {x, y, z, w} must not be all zero";
    // Rotations written from unit quaternions read back bit for bit; only ones that are
    // visibly off unit length are normalised.
    out = std::abs(length - 1) > 1e-5f ? q / length : q;
    return {};
}

std::string ReadJsonValue(const json& j, Color& out) {
    const std::string form = "a colour {\"r\", \"g\", \"b\", \"a\"} or \"#RRGGBB[AA]\"";
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return "expected " + form + ", got " + DescribeJson(j);
        // Alpha starts at 1, so "#RRGGBB" gives an opaque colour.
        std::array<float, 4> c{0, 0, 0, 1};
        // Each pass reads the digit pair after i. "#FF8000" gives 255/255 = 1 at i = 0, 128/255 at
        // i = 2 and 0 at i = 4, then stops because i + 1 reaches the size of 7.
        for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
            const int hi = HexDigit(s[i + 1]);
            const int lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
            if (hi < 0 || lo < 0) return "expected " + form + ", got " + DescribeJson(j);
            c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = {c[0], c[1], c[2], c[3]};
        return {};
    }
    if (!j.is_object()) return "expected " + form + ", got " + DescribeJson(j);
    Color c;
    float* parts[] = {&c.r, &c.g, &c.b, &c.a};
    const char* names[] = {"r", "g", "b", "a"};
    std::size_t found = 0;
    for (int i = 0; i < 4; ++i) {
        auto it = j.find(names[i]);
        if (it == j.end()) {
            if (i < 3) return "expected " + form + " with a number \"" + names[i] + "\"";
            continue;
        }
        if (!it->is_number()) return "expected " + form + "; \"" + names[i] + "\" is " + DescribeJson(*it);
        *parts[i] = it->get<float>();
        ++found;
    }
    // Comparing counts finds members the loop did not look for: {"r", "g", "b", "x"} has found = 3
    // but size 4.
    if (found != j.size()) return "expected " + form + "; only \"r\", \"g\", \"b\" and \"a\" belong in a colour";
    out = c;
    return {};
}

json WriteJsonValue(Vec2 v) { return json::array({v.x, v.y}); }
json WriteJsonValue(Vec3 v) { return json::array({v.x, v.y, v.z}); }
json WriteJsonValue(Vec4 v) { return json::array({v.x, v.y, v.z, v.w}); }
json WriteJsonValue(Quat q) { return json{{"x", q.x}, {"y", q.y}, {"z", q.z}, {"w", q.w}}; }

json WriteJsonValue(Color c) {
    const float parts[] = {c.r, c.g, c.b, c.a};
    std::string hex = "#";
    for (float p : parts) {
        const float steps = p * 255.0f;
        const long whole = std::lround(steps);
        // Repeats the division the reader does, so hex is used only when it reads back as the same
        // float. 0.2 becomes 51 and 51/255 matches, but 0.5 rounds to 128 and 128/255 does not.
        // One component that fails turns the whole colour into an object.
        if (whole < 0 || whole > 255 || static_cast<float>(whole) / 255.0f != p) return json{{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}};
        // Two digits and the terminator; the range test above keeps the number from needing more.
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned>(whole));
        hex += digits;
    }
    return hex;
}

}  // namespace engine
