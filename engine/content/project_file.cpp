/*
 * Turns a project JSON document into a ProjectFile, stopping at the first error. Reader first
 * checks the root for unknown and missing members, then reads the sections in a fixed order, with
 * the layers ahead of the collision rules that look layers up by name. LoadProjectFile fills a
 * local ProjectFile and returns it only after everything has passed, so a half-read one does not
 * reach the caller. LoadProjectSettings runs the same full load and keeps just the settings.
 */
#include "engine/content/project_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/content/json_document.h"
#include "engine/content/json_position.h"
#include "engine/content/json_values.h"

namespace engine {
namespace {

using nlohmann::json;

// A new member must be added here, or Read rejects it as unknown; it goes into kRequired too if
// Read is to index it without looking for it first.
constexpr std::array<std::string_view, 7> kMembers{"layers", "collidesOnlyWith", "tags", "executionOrder", "fixedTimestep", "queriesHitTriggers", "buildList"};
constexpr std::array<std::string_view, 5> kRequired{"layers", "tags", "fixedTimestep", "queriesHitTriggers", "buildList"};

// Reads one document into a ProjectFile. Each Read method returns nullopt on success or an error
// placed at the offending JSON pointer, and may leave its output partly filled when it fails.
class Reader {
public:
    explicit Reader(const JsonDocument& doc) : doc_(doc) {}

    std::optional<LoadError> Read(ProjectFile& out) {
        const json& root = doc_.root;
        if (!root.is_object()) return doc_.ErrorAt("", "expected an object with the project settings");
        for (auto it = root.begin(); it != root.end(); ++it)
            if (std::find(kMembers.begin(), kMembers.end(), it.key()) == kMembers.end())
                return doc_.ErrorAt("/" + EscapePointerToken(it.key()), "unknown member '" + it.key() + "'; the project file has " + Join(kMembers));
        // The plain root["..."] lookups below depend on this loop, because indexing a const json
        // object with an absent key is undefined behaviour.
        for (std::string_view key : kRequired)
            if (!root.contains(key)) return doc_.ErrorAt("", "the member \"" + std::string(key) + "\" is missing");
        ProjectSettings& s = out.settings;
        if (auto e = ReadLayers(root["layers"], s)) return e;
        if (auto it = root.find("collidesOnlyWith"); it != root.end())
            if (auto e = ReadCollisions(*it, s)) return e;
        if (auto e = ReadTags(root["tags"], s)) return e;
        // Cleared outside the condition, so a file without "executionOrder" ends with an empty
        // table and not with entries the settings already held.
        s.executionOrder.clear();
        if (auto it = root.find("executionOrder"); it != root.end())
            if (auto e = ReadExecutionOrder(*it, s)) return e;
        const json& step = root["fixedTimestep"];
        // The comparison is negated so that NaN fails too. The type test comes first because
        // get<double>() throws on a text or a list.
        if (!step.is_number() || !(step.get<double>() > 0) || !std::isfinite(step.get<double>()))
            return doc_.ErrorAt("/fixedTimestep", "\"fixedTimestep\" must be a number of seconds above 0, got " + DescribeJson(step));
        s.fixedTimestep = step.get<float>();
        const json& triggers = root["queriesHitTriggers"];
        if (!triggers.is_boolean()) return doc_.ErrorAt("/queriesHitTriggers", "\"queriesHitTriggers\" must be true or false");
        s.queriesHitTriggers = triggers.get<bool>();
        return ReadBuildList(root["buildList"], out.buildList);
    }

private:
    // Converting each name to std::string lets one template serve both the string_view arrays and
    // the vector of names built by LayerNames.
    template <class List>
    static std::string Join(const List& names) {
        std::string out;
        for (const auto& n : names) out += (out.empty() ? "" : ", ") + std::string(n);
        return out;
    }

    std::optional<LoadError> ReadLayers(const json& layers, ProjectSettings& s) const {
        if (!layers.is_object()) return doc_.ErrorAt("/layers", "\"layers\" must be an object of layer names and their slots 0..31");
        // An empty name marks a free slot. The test for shared slots below and LayerNames both
        // rely on that.
        s.layers.fill("");
        for (auto it = layers.begin(); it != layers.end(); ++it) {
            const std::string at = "/layers/" + EscapePointerToken(it.key());
            // An empty key would leave its slot looking free, so a second layer could take the
            // same slot unnoticed.
            if (it.key().empty()) return doc_.ErrorAt(at, "a layer needs a name");
            // The range is tested as int64_t before get<int>() is used, since that narrows without
            // a check: 4294967296 would turn into slot 0.
            if (!it->is_number_integer() || it->get<int64_t>() < 0 || it->get<int64_t>() >= ProjectSettings::kLayerCount)
                return doc_.ErrorAt(at, "layer '" + it.key() + "': the slot must be a whole number 0..31, got " + DescribeJson(*it));
            std::string& slot = s.layers[static_cast<std::size_t>(it->get<int>())];
            if (!slot.empty()) return doc_.ErrorAt(at, "layers '" + slot + "' and '" + it.key() + "' share slot " + std::to_string(it->get<int>()));
            slot = it.key();
        }
        return std::nullopt;
    }

    std::optional<LoadError> ReadCollisions(const json& rules, ProjectSettings& s) const {
        if (!rules.is_object()) return doc_.ErrorAt("/collidesOnlyWith", "\"collidesOnlyWith\" must be an object of layer names and lists of layer names");
        // allowed[a] has bit b when a's list (or the lack of one) lets it collide with b.
        std::array<uint32_t, ProjectSettings::kLayerCount> allowed;
        // All bits set means a layer without a list allows every other layer.
        allowed.fill(0xFFFFFFFFu);
        for (auto it = rules.begin(); it != rules.end(); ++it) {
            const std::string at = "/collidesOnlyWith/" + EscapePointerToken(it.key());
            const int layer = s.NameToLayer(it.key());
            if (layer < 0) return doc_.ErrorAt(at, "unknown layer '" + it.key() + "'; the layers are " + LayerNames(s));
            if (!it->is_array()) return doc_.ErrorAt(at, "layer '" + it.key() + "': expected a list of layer names");
            // Starts at zero, so a layer with an empty list collides with nothing, unlike a layer
            // that has no list.
            uint32_t mask = 0;
            for (std::size_t i = 0; i < it->size(); ++i) {
                const json& other = (*it)[i];
                // A value that is not a text becomes -1 and so shares the error for an unknown
                // layer name.
                const int b = other.is_string() ? s.NameToLayer(other.get<std::string>()) : -1;
                if (b < 0) return doc_.ErrorAt(at + "/" + std::to_string(i), "unknown layer " + DescribeJson(other) + "; the layers are " + LayerNames(s));
                // The shift is on an unsigned 1 because slot 31 uses the top bit. With Track in
                // slot 9, a list of just "Track" gives 0x200.
                mask |= 1u << b;
            }
            allowed[static_cast<std::size_t>(layer)] = mask;
        }
        // Visits each unordered pair once, including a layer with itself, and needs the consent of
        // both sides. If layer 8 lists only layer 9, the pair 8 and 9 collides as long as 9 has no
        // list. The pair 0 and 8 does not, because bit 0 is clear in allowed[8], and 8 does not
        // collide with itself either.
        for (int a = 0; a < ProjectSettings::kLayerCount; ++a)
            for (int b = a; b < ProjectSettings::kLayerCount; ++b)
                s.SetLayersCollide(a, b, ((allowed[static_cast<std::size_t>(a)] >> b) & 1u) && ((allowed[static_cast<std::size_t>(b)] >> a) & 1u));
        return std::nullopt;
    }

    std::optional<LoadError> ReadTags(const json& tags, ProjectSettings& s) const {
        if (!tags.is_array()) return doc_.ErrorAt("/tags", "\"tags\" must be a list of tag names");
        // Must come before the loop, which looks for duplicates with HasTag on this same list;
        // tags already present would be reported as listed twice.
        s.tags.clear();
        for (std::size_t i = 0; i < tags.size(); ++i) {
            const std::string at = "/tags/" + std::to_string(i);
            if (!tags[i].is_string() || tags[i].get<std::string>().empty()) return doc_.ErrorAt(at, "a tag is a non-empty text, got " + DescribeJson(tags[i]));
            const auto tag = tags[i].get<std::string>();
            if (s.HasTag(tag)) return doc_.ErrorAt(at, "the tag '" + tag + "' is listed twice");
            s.tags.push_back(tag);
        }
        if (!s.HasTag("Untagged")) return doc_.ErrorAt("/tags", "the tags must include \"Untagged\", the tag of every new object");
        return std::nullopt;
    }

    std::optional<LoadError> ReadExecutionOrder(const json& order, ProjectSettings& s) const {
        if (!order.is_object()) return doc_.ErrorAt("/executionOrder", "\"executionOrder\" must be an object of component type names and whole numbers");
        for (auto it = order.begin(); it != order.end(); ++it) {
            const std::string at = "/executionOrder/" + EscapePointerToken(it.key());
            // Compared as int64_t because get<int>() would silently narrow a number such as
            // 4294967296 to 0. Negative orders are allowed.
            if (!it->is_number_integer() || it->get<int64_t>() < std::numeric_limits<int>::min() || it->get<int64_t>() > std::numeric_limits<int>::max())
                return doc_.ErrorAt(at, "the execution order of " + it.key() + " must be a whole number (lower runs first), got " + DescribeJson(*it));
            // The type name is stored as written; it is not compared with the registered
            // components here.
            s.executionOrder[it.key()] = it->get<int>();
        }
        return std::nullopt;
    }

    std::optional<LoadError> ReadBuildList(const json& list, std::vector<std::string>& out) const {
        if (!list.is_array()) return doc_.ErrorAt("/buildList", "\"buildList\" must be a list of scene names");
        out.clear();
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string at = "/buildList/" + std::to_string(i);
            const json& name = list[i];
            // The type test must stay first, since get<std::string>() throws on any other kind of
            // value.
            if (!name.is_string() || name.get<std::string>().empty() || name.get<std::string>().find('/') != std::string::npos)
                return doc_.ErrorAt(at, "a scene name is a non-empty text without '/', got " + DescribeJson(name));
            if (std::find(out.begin(), out.end(), name.get<std::string>()) != out.end())
                return doc_.ErrorAt(at, "the scene '" + name.get<std::string>() + "' is listed twice");
            // Appended in file order, because the position in this list is the build index.
            out.push_back(name.get<std::string>());
        }
        return std::nullopt;
    }

    // Lists the named layers in slot order for error messages. It reads the table that ReadLayers
    // fills, so it is of use only after that.
    static std::string LayerNames(const ProjectSettings& s) {
        std::vector<std::string> names;
        for (const std::string& l : s.layers)
            if (!l.empty()) names.push_back("'" + l + "'");
        return Join(names);
    }

    // Held by reference, so the document must outlive the Reader; LoadProjectFile keeps it in a
    // local for the whole read.
    const JsonDocument& doc_;
};

}  // namespace

Result<ProjectFile> LoadProjectFile(const std::filesystem::path& file) {
    Result<JsonDocument> doc = ReadJsonFile(file);
    if (!doc) return *doc.error;
    ProjectFile project;
    if (auto e = Reader(doc.value).Read(project)) return *e;
    return project;
}

Result<> LoadProjectSettings(const std::filesystem::path& file, ProjectSettings& settings) {
    Result<ProjectFile> project = LoadProjectFile(file);
    if (!project) return *project.error;
    // Reached only when the entire file is valid, so an error in "buildList" also fails this call
    // even though the list itself is dropped here.
    settings = std::move(project.value.settings);
    return {};
}

}  // namespace engine
