#pragma once
// MenuManager: the main menu and garage. Only its class-wide day/night choice is here
// so far, which the race scene's level loader reads; the menu itself comes with the
// Application shell issue.

namespace Velrun {

class MenuManager {
public:
    static inline int daynighttime = 0;  // 0 = day, 1 = night; survives scene changes
};

}  // namespace Velrun
