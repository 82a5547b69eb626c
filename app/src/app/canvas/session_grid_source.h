/*
 * SessionGridSource: a TerminalSession as the grid source of its canvas: the session's screen
 * view and options, its resize, and its input operation for committed text.
 */
#pragma once

#include "app/canvas/terminal_grid_source.h"

namespace app {

class TerminalSession;

class SessionGridSource : public TerminalGridSource {
public:
    explicit SessionGridSource(TerminalSession &session) : session_(session) {}

    TerminalSession *session() const override { return &session_; }

    TerminalScreenView &screen() const override;
    const kit::TerminalOptions &options() const override;
    void resize(int columns, int rows) override;
    void input(std::string_view utf8) override;

private:
    TerminalSession &session_;
};

} // namespace app
