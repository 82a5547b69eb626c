/*
 * TerminalGridSource: what a terminal canvas needs of the thing it shows: the engine terminal
 * whose grid it reads, the terminal options, the grid size and the revision counter, the change
 * hook, resizing and typed text. A TerminalSession is one; EngineGridSource is a bare engine terminal.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

struct kx_terminal;

namespace kit {
struct TerminalOptions;
}

namespace app {

class TerminalSession;

class TerminalGridSource {
public:
    virtual ~TerminalGridSource() = default;

    virtual kx_terminal *engine() const = 0;
    virtual const kit::TerminalOptions &options() const = 0;
    virtual int columns() const = 0;
    virtual int rows() const = 0;
    // Rises with every change the canvas must show.
    virtual std::uint64_t revision() const = 0;
    // The engine paint revision of the canvas's own render, so it is not taken for output.
    virtual void notePaintRevision(std::uint64_t paintRevision) = 0;
    // Clamped to the engine's limits; nothing happens when the size is unchanged.
    virtual void resize(int columns, int rows) = 0;
    // Replaces any earlier hook. The flag is true for a change that came with child output.
    virtual void setChangeHook(std::function<void(bool outputArrived)> hook) = 0;
    // A change the canvas made itself (scrolling): raises the revision, calls the hook with false.
    virtual void notifyChange() = 0;
    // Typed or committed text, as UTF-8, for the child.
    virtual void input(std::string_view utf8) = 0;
    // The session behind the grid, whose keys, clipboards and menu actions the canvas drives;
    // none for a bare engine terminal.
    virtual TerminalSession *session() const { return nullptr; }
};

} // namespace app
