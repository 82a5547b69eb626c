/*
 * EngineGridSource: a TerminalGridSource over a bare engine terminal with no child
 * (session/bare_terminal.h): bytes fed to it are shown as if a program had written them. For
 * canvases that show text without a session (previews, tests of the canvas).
 */
#pragma once

#include "app/canvas/terminal_grid_source.h"
#include "app/session/bare_terminal.h"

#include "kit/records/terminal_options.h"

#include <string_view>

namespace app {

class EngineGridSource : public TerminalGridSource {
public:
    EngineGridSource(int columns, int rows, kit::TerminalOptions options = {});

    TerminalScreenView &screen() const override { return terminal_.screen(); }
    const kit::TerminalOptions &options() const override { return options_; }
    void resize(int columns, int rows) override { terminal_.resize(columns, rows); }
    // Into the engine's output queue; nothing reads it unless the caller does.
    void input(std::string_view utf8) override { terminal_.input(utf8); }

    // Parsed at once; the change counts as output.
    void feed(std::string_view bytes) { terminal_.feed(bytes); }
    // The canvas's layout and drawing choices and the palette; the engine keeps its own
    // defaults for everything else.
    void setOptions(kit::TerminalOptions options);
    std::uint64_t lastPaintRevision() const { return screen().notedPaintRevision(); }
    kx_terminal *engine() const { return terminal_.engine(); }

private:
    BareTerminal terminal_;
    kit::TerminalOptions options_;
};

} // namespace app
