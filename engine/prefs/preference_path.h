#pragma once
// Where the preference database lives when nothing else is said.

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// "<dir>/preferences.db", where <dir> is the first of: `flagDir` (the --data-dir argument),
// $VELRUN_DATA_DIR, $XDG_DATA_HOME/velrun, $HOME/.local/share/velrun. Empty values count as
// unset, and so does a relative XDG_DATA_HOME (the XDG rules say to ignore it). With none of
// them, "velrun" under the working directory, with a warning. Only resolves: the directory is
// created by PreferenceStore::OpenFile.
std::filesystem::path DefaultPreferencePath(std::optional<std::string> flagDir);

}  // namespace engine
