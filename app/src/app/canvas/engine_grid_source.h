/*
 * EngineGridSource: a TerminalGridSource over an engine terminal of its own with no child: bytes
 * fed to it are shown as if a program had written them. For canvases that show text without a
 * session (previews, tests of the canvas).
 */
#pragma once

#include "app/canvas/terminal_grid_source.h"

#include "kit/terminal_options.h"

#include <string_view>

namespace app {

class EngineGridSource : public TerminalGridSource {
public:
    EngineGridSource(int columns, int rows, kit::TerminalOptions options = {});
    ~EngineGridSource() override;
    EngineGridSource(const EngineGridSource &) = delete;
    EngineGridSource &operator=(const EngineGridSource &) = delete;

    kx_terminal *engine() const override { return engine_; }
    const kit::TerminalOptions &options() const override { return options_; }
    int columns() const override { return columns_; }
    int rows() const override { return rows_; }
    std::uint64_t revision() const override { return revision_; }
    void notePaintRevision(std::uint64_t paintRevision) override { lastPaintRevision_ = paintRevision; }
    void resize(int columns, int rows) override;
    void setChangeHook(std::function<void(bool)> hook) override { hook_ = std::move(hook); }
    void notifyChange() override { changed(false); }
    // Into the engine's output queue; nothing reads it unless the caller does.
    void input(std::string_view utf8) override;

    // Parsed at once; the change counts as output.
    void feed(std::string_view bytes);
    // The canvas's layout and drawing choices and the palette; the engine keeps its own
    // defaults for everything else.
    void setOptions(kit::TerminalOptions options);
    std::uint64_t lastPaintRevision() const { return lastPaintRevision_; }

private:
    void changed(bool outputArrived);
    void applyColours();
    void settle();

    kx_terminal *engine_;
    kit::TerminalOptions options_;
    int columns_;
    int rows_;
    std::uint64_t revision_ = 0;
    std::uint64_t lastPaintRevision_ = 0;
    std::function<void(bool)> hook_;
};

} // namespace app
