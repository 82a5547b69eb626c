/*
 * TrelkSession: one connection of trelk from start to end. It takes standard input through the
 * line discipline, starts the protocol backend and serves as its BackendHost, delivering what it
 * receives to the helper's terminal output (where the helper's own lines join it in order),
 * passes window-size changes on (from before the backend starts, which reads the size as it sets
 * up), and ends the event loop when the peer closes, once everything received has reached the
 * terminal.
 */
#pragma once

#include "helper/event_loop.h"
#include "helper/terminal_io.h"
#include "helper/terminal_output.h"
#include "trelk/backend.h"
#include "trelk/line_discipline.h"
#include "route/session_settings.h"

#include <memory>

namespace trelk {

class TrelkSession : public BackendHost {
public:
    TrelkSession(helper::EventLoop &loop, helper::TerminalOutput &terminal,
                 const route::SessionSettings &settings);

    void setBackend(std::unique_ptr<Backend> backend) { backend_ = std::move(backend); }

    // Starts the backend and runs until the end; returns the exit status. Throws FatalError and
    // HelperExit.
    int run();

    void deliver(std::string_view bytes) override { terminal_.deliver(bytes); }
    bool terminalFull() const override { return terminal_.full(); }
    void ended(int status) override;
    void lineModesChanged() override;
    void backendWritable() override;

private:
    void readInput();
    void outputWritten();

    helper::EventLoop &loop_;
    helper::TerminalOutput &terminal_;
    const route::SessionSettings &settings_;
    LineDiscipline discipline_;
    std::unique_ptr<Backend> backend_;
    bool ending_ = false;
    bool finished_ = false; // ended and its output written
    int endStatus_ = 0;
    // Last, so they go first: the helper's end runs the loop on after the session has gone.
    helper::Registration written_;
    helper::Registration input_;
    helper::Registration resized_;
};

} // namespace trelk
