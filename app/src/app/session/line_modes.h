/*
 * LineModes: the terminal echo and line editing a child's pseudo-terminal is set to before the
 * child starts. The launch chooses them (launch_environment.h); the spawn applies them.
 */
#pragma once

namespace app {

// Each 0 force on, 1 force off, 2 leave the terminal driver's setting.
struct LineModes {
    int echo = 2;
    int edit = 2;
    friend bool operator==(const LineModes &, const LineModes &) = default;
};

} // namespace app
