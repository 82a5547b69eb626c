/*
 * TerminalGridSource: what a terminal canvas needs of the thing it shows: the screen view it
 * reads and scrolls (session/terminal_screen_view.h), whose signal asks for repaints, the
 * terminal options, resizing and typed text. A TerminalSession is one (SessionGridSource);
 * EngineGridSource is a bare engine terminal.
 */
#pragma once

#include "app/session/terminal_screen_view.h"

#include <cstdint>
#include <string_view>

namespace kit {
struct TerminalOptions;
}

namespace app {

class TerminalSession;

class TerminalGridSource {
public:
    virtual ~TerminalGridSource() = default;

    virtual TerminalScreenView &screen() const = 0;
    virtual const kit::TerminalOptions &options() const = 0;
    int columns() const { return screen().columns(); }
    int rows() const { return screen().rows(); }
    // Rises with every change the canvas must show.
    std::uint64_t revision() const { return screen().revision(); }
    // Clamped to the engine's limits; nothing happens when the size is unchanged.
    virtual void resize(int columns, int rows) = 0;
    // Typed or committed text, as UTF-8, for the child.
    virtual void input(std::string_view utf8) = 0;
    // The session behind the grid, whose keys, clipboards and menu actions the canvas drives;
    // none for a bare engine terminal.
    virtual TerminalSession *session() const { return nullptr; }
};

} // namespace app
