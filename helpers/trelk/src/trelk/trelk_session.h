/*
 * TrelkSession: one connection of trelk from start to end. It owns the terminal side (raw modes,
 * the queued output to standard output, standard input through the line discipline), starts the
 * protocol backend and serves as its BackendHost, passes window-size changes on, and ends the
 * event loop when the peer closes, once everything received has reached the terminal. Once the
 * backend has started, the helper's own lines for the terminal (a server's displayed message,
 * the fatal line) join the same queue behind what was received before them.
 */
#pragma once

#include "helper/event_client.h"
#include "helper/event_loop.h"
#include "helper/output_queue.h"
#include "helper/terminal_sink.h"
#include "helper/terminal_io.h"
#include "trelk/backend.h"
#include "trelk/line_discipline.h"
#include "route/session_settings.h"

#include <memory>

namespace trelk {

class TrelkSession : public BackendHost, public helper::TerminalSink {
public:
    TrelkSession(helper::EventLoop &loop, helper::EventClient &events,
                 const route::SessionSettings &settings);
    ~TrelkSession() override;

    void setBackend(std::unique_ptr<Backend> backend) { backend_ = std::move(backend); }

    // Starts the backend and runs until the end; returns the exit status. Throws FatalError and
    // HelperExit.
    int run();

    // Writes what the terminal still has queued, waiting at most two seconds.
    void drainTerminal();
    // Shows the fatal line behind everything queued, waiting as drainTerminal does.
    void endWithFatalError(const std::string &sentence);

    void show(std::string_view text) override;
    bool full() const override;

    void deliver(std::string_view bytes) override;
    bool terminalFull() const override { return output_.full(); }
    void ended(int status) override;
    void lineModesChanged() override;
    void backendWritable() override;

private:
    void readInput();
    void flushOutput();
    void updateOutputInterest();

    helper::EventLoop &loop_;
    helper::EventClient &events_;
    const route::SessionSettings &settings_;
    helper::TerminalModes modes_;
    helper::OutputQueue output_;
    LineDiscipline discipline_;
    std::unique_ptr<Backend> backend_;
    std::size_t shownPastBound_ = 0; // bytes of shown lines queued while the queue was full
    bool ending_ = false;
    int endStatus_ = 0;
};

} // namespace trelk
