#pragma once
// LevelSelection: the menu's level ladder. Only the class-wide level index is here so
// far, which the race scene reads to pick its track and to unlock the next level; the
// selection screen itself (buttons, next-level jump, scene loading) comes with the main
// menu of the Application shell issue.

namespace Velrun {

class LevelSelection {
public:
    static inline int levelNo = 0;  // index of the level being played; survives scene changes
};

}  // namespace Velrun
