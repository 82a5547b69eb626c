/*
 * SessionGridSource: a TerminalSession as the grid source of its canvas: the session's engine,
 * options, size and revision, its change hook, and its input operation for committed text.
 */
#pragma once

#include "app/canvas/terminal_grid_source.h"

namespace app {

class TerminalSession;

class SessionGridSource : public TerminalGridSource {
public:
    explicit SessionGridSource(TerminalSession &session) : session_(session) {}

    TerminalSession *session() const override { return &session_; }

    kx_terminal *engine() const override;
    const kit::TerminalOptions &options() const override;
    int columns() const override;
    int rows() const override;
    std::uint64_t revision() const override;
    void notePaintRevision(std::uint64_t paintRevision) override;
    void resize(int columns, int rows) override;
    void setChangeHook(std::function<void(bool)> hook) override;
    void notifyChange() override;
    void input(std::string_view utf8) override;

private:
    TerminalSession &session_;
};

} // namespace app
