/*
 * What the remote application asks of its window: a new size (in cells or pixels) and the two
 * geometry queries. The session's tick takes them from the engine and hands them to the window
 * controller's callbacks on the session, which apply or ignore them.
 */
#pragma once

#include "kit/records/terminal_dimensions.h"

#include <variant>

namespace app {

struct ApplicationResizeRequest {
    // A grid the engine and TerminalDimensions both accept (2-1000 x 2-500).
    struct Grid {
        kit::TerminalDimensions dimensions;
        friend bool operator==(const Grid &, const Grid &) = default;
    };
    // The text area in pixels, as the application gave it.
    struct Pixels {
        int width = 0;
        int height = 0;
        friend bool operator==(const Pixels &, const Pixels &) = default;
    };
    std::variant<Grid, Pixels> value;
    friend bool operator==(const ApplicationResizeRequest &, const ApplicationResizeRequest &) = default;
};

enum class ApplicationGeometryQuery { position, pixels };

} // namespace app
