/*
 * BareTerminal: an engine terminal of its own with no child, and its screen view: bytes fed to
 * it are shown as if a program had written them. It stands behind the canvases that show text
 * without a session (previews, tests of the canvas: canvas/engine_grid_source.h).
 */
#pragma once

#include "app/session/terminal_screen_view.h"

#include "kit/records/terminal_options.h"

#include <memory>
#include <string_view>

namespace app {

class BareTerminal {
public:
    BareTerminal(int columns, int rows);
    ~BareTerminal();
    BareTerminal(const BareTerminal &) = delete;
    BareTerminal &operator=(const BareTerminal &) = delete;

    TerminalScreenView &screen() const { return *screen_; }
    // The engine terminal itself, for tests that look below the screen view.
    kx_terminal *engine() const { return engine_; }

    // Parsed at once; the change counts as output.
    void feed(std::string_view bytes);
    // Into the engine's output queue; nothing reads it unless the caller does.
    void input(std::string_view utf8);
    // The options' palette; the engine keeps its own defaults for everything else. Not
    // announced: the caller says what changed.
    void applyColours(const kit::TerminalOptions &options);
    void resize(int columns, int rows);

private:
    kx_terminal *engine_;
    std::unique_ptr<TerminalScreenView> screen_;
};

} // namespace app
