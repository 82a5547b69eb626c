/*
 * Console: the SFTP console on its terminal, for the one connection target of its command
 * line. The terminal is in canonical mode with echo, and a CR ends a line like an LF; lines
 * typed together run in order, each after the prompt "lurne> ". Commands: cd, close, get, help,
 * lcd, lpwd, ls, mkdir, open, put, pwd, quit (also bye, exit), rename, rm, rmdir. Paths are
 * absolute or relative to the remote or local directory. A failing or malformed command prints
 * one line and returns to the prompt; after close only open of the same target connects again.
 * Its lines go through the helper's terminal output; while that is full, no more lines are read,
 * and a listing waits before each batch of names. A failed get or put is also in the Event Log.
 * The console ends at quit or at the end of its input; a lost connection, at the prompt or in a
 * command, ends it with a FatalError. Ctrl-C cancels the command under way, wherever it waits (an
 * open's connect, key exchange or login question too): what a get wrote goes, a put's remote
 * partial stays, a listing's names not yet written go, and what was typed ahead is dropped, as
 * the terminal drops its own line; at the prompt it drops the line. Once the cancel is done the
 * console ends with status 1 instead where going on is unsafe: its input is no terminal (a
 * script's next lines may act on what the cancelled command never did), or the application
 * still shows the question the cancel left (it takes no other meanwhile, and only the helper's
 * end withdraws it). The cancel waits for the replies on their way, however slow; a server that
 * sends nothing for the cancel's bound is given up, which ends the console as a lost connection
 * does. SIGTERM, a hang-up, or Ctrl-C before the first prompt end the console with status 1,
 * saying the connection was cancelled; a command they cut short says it was cancelled. Its lines
 * end as the terminal's echo of a typed line ends.
 */
#pragma once

#include "helper/event_client.h"
#include "helper/event_loop.h"
#include "helper/terminal_output.h"
#include "route/session_settings.h"
#include "vosk/sftp_connection.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lurne {

class Console {
public:
    Console(helper::EventLoop &loop, helper::EventClient &events, helper::TerminalOutput &terminal,
            const route::SessionSettings &settings);

    // Connects, then runs commands until quit or the end of input; the exit status.
    int run();

private:
    using Words = std::vector<std::string>;
    struct Command;
    static const std::vector<Command> &commands();

    // The first connection: a signal that ends the console before its prompt says so.
    void firstConnect();
    // After an interrupt's cancel: on a terminal, unless a question the application still shows
    // would refuse the next.
    bool goesOnAfterInterrupt() const;
    std::optional<std::string> readLine();
    // Until what was said so far leaves room in the terminal's queue.
    void waitForTerminal();
    // Runs one line; the exit status when it ends the console.
    std::optional<int> execute(const std::string &line);
    static bool isCopy(const Command &command);
    // What the command cut short says.
    void tellCancelled(const Command &command);
    // A failed get or put, on a line of its own and in the Event Log.
    void sayCopyFailed(const std::string &sentence);
    // Forgets the interrupt and the lines typed ahead.
    void dropTypedAhead();
    void connect();
    vosk::RemoteFiles &files();
    std::string remotePath(const std::string &path) const;

    void help(const Words &);
    void pwd(const Words &);
    void cd(const Words &words);
    void ls(const Words &words);
    void lpwd(const Words &);
    void lcd(const Words &words);
    void mkdir(const Words &words);
    void rm(const Words &words);
    void rmdir(const Words &words);
    void rename(const Words &words);
    void put(const Words &words);
    void get(const Words &words);
    void close(const Words &);
    void open(const Words &words);

    helper::EventLoop &loop_;
    helper::EventClient &events_;
    helper::TerminalOutput &terminal_;
    const route::SessionSettings &settings_;
    std::unique_ptr<vosk::SftpConnection> connection_;
    std::string directory_; // the remote one, absolute
    std::string input_; // typed bytes not yet a whole line
    bool inputEnded_ = false;
    bool typed_ = false; // standard input is a terminal, not a script
};

} // namespace lurne
