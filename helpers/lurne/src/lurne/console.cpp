/*
 * The SFTP console (console.h).
 */
#include "lurne/console.h"

#include "helper/helper_exit.h"
#include "helper/terminal_output.h"
#include "lurne/command_words.h"
#include "route/ssh_link.h"
#include "vosk/copy_cancel.h"
#include "vosk/copy_request.h"
#include "vosk/download.h"
#include "vosk/local_files.h"
#include "vosk/shown_text.h"
#include "vosk/upload.h"

#include "ssh/sftp/folder_listing.h"

#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

namespace lurne {

namespace {

constexpr std::size_t kMaxLine = 65536;
constexpr std::size_t kMaxListing = 100000;
constexpr std::size_t kListingBatch = 100;
constexpr std::string_view kCommandCancelled = "The command was cancelled.";
constexpr std::string_view kConnectionCancelled = "The connection was cancelled.";

// A command that cannot run: its line is printed and the prompt comes back.
struct CommandError {
    std::string sentence;
};

void say(const std::string &line) { helper::writeToTerminal(line + "\r\n"); }

// A failed command's line: its sentence may name what the server listed or resolved.
void sayError(const std::string &sentence) { say("Error: " + vosk::shownText(sentence)); }

// What the server or the user named, safe to show on the terminal.
std::string shown(const std::string &name) { return vosk::shownText(name); }

// Lines typed on the console's own terminal: edited by the terminal, echoed, a CR taken as an LF.
// False when standard input is no terminal: its lines come as they are.
bool canonicalTerminal()
{
    termios modes{};
    if (::tcgetattr(STDIN_FILENO, &modes) != 0)
        return false;
    modes.c_lflag |= ICANON | ECHO | ECHOE | ECHOK | ISIG;
    modes.c_iflag |= ICRNL;
    modes.c_iflag &= ~(INLCR | IGNCR);
    modes.c_oflag |= OPOST | ONLCR;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    return true;
}

std::string localPath(const std::string &path)
{
    if (path.starts_with('/'))
        return path;
    char here[PATH_MAX];
    if (!::getcwd(here, sizeof here))
        throw CommandError{std::string("Cannot read the local directory: ") + std::strerror(errno) + "."};
    return vosk::joined(here, path);
}

void check(const vosk::Status &status, const std::string &what)
{
    if (!status.ok())
        throw CommandError{what + ": " + status.message};
}

bool isFolder(const std::optional<vosk::Attrs> &attrs)
{
    return attrs && attrs->permissions && S_ISDIR(*attrs->permissions);
}

} // namespace

struct Console::Command {
    std::string_view name;
    std::size_t least, most; // operands
    void (Console::*run)(const Words &);
    std::string_view usage;
};

const std::vector<Console::Command> &Console::commands()
{
    static const std::vector<Command> table{
        {"cd", 1, 1, &Console::cd, "cd DIR: change the remote directory"},
        {"close", 0, 0, &Console::close, "close: close the connection"},
        {"get", 1, 2, &Console::get, "get REMOTE [LOCAL]: download a file"},
        {"help", 0, 0, &Console::help, "help: list the commands"},
        {"lcd", 1, 1, &Console::lcd, "lcd DIR: change the local directory"},
        {"lpwd", 0, 0, &Console::lpwd, "lpwd: show the local directory"},
        {"ls", 0, 1, &Console::ls, "ls [DIR]: list a remote directory"},
        {"mkdir", 1, 1, &Console::mkdir, "mkdir DIR: make a remote directory"},
        {"open", 0, 1, &Console::open, "open [HOST]: connect again to this console's host"},
        {"put", 1, 2, &Console::put, "put LOCAL [REMOTE]: upload a file"},
        {"pwd", 0, 0, &Console::pwd, "pwd: show the remote directory"},
        {"rename", 2, 2, &Console::rename, "rename FROM TO: rename a remote file"},
        {"rm", 1, 1, &Console::rm, "rm FILE: remove a remote file"},
        {"rmdir", 1, 1, &Console::rmdir, "rmdir DIR: remove a remote directory"},
        {"quit", 0, 0, nullptr, "quit (bye, exit): end the console"},
    };
    return table;
}

Console::Console(helper::EventLoop &loop, helper::EventClient &events, helper::TerminalOutput &terminal,
                 const route::SessionSettings &settings)
    : loop_(loop), events_(events), terminal_(terminal), settings_(settings)
{
}

int Console::run()
{
    typed_ = canonicalTerminal();
    terminal_.modesChanged();
    firstConnect();
    const helper::Registration interruptKey = loop_.interruptOn(SIGINT, [this] {
        if (typed_)
            terminal_.echoed(false);
    });
    for (;;) {
        helper::writeToTerminal("lurne> ");
        std::optional<std::string> line;
        try {
            line = readLine();
        } catch (const helper::Interrupted &) {
            // Ctrl-C at the prompt, or after the last request of the command before it.
            say("");
            if (!goesOnAfterInterrupt())
                return 1;
            dropTypedAhead();
            continue;
        }
        if (!line) {
            say("");
            return 0;
        }
        if (const std::optional<int> status = execute(*line))
            return *status;
    }
}

void Console::firstConnect()
{
    try {
        connect();
    } catch (const helper::HelperExit &) {
        if (loop_.stopped()) // a signal, not a question the user cancelled
            vosk::tellCancelled(events_, kConnectionCancelled);
        throw;
    }
}

bool Console::goesOnAfterInterrupt() const { return typed_ && !events_.questionLeftOpen(); }

std::optional<std::string> Console::readLine()
{
    waitForTerminal();
    for (;;) {
        std::size_t end = input_.find_first_of("\r\n");
        if (end != std::string::npos) {
            std::string line = input_.substr(0, end);
            bool pair = input_[end] == '\r' && end + 1 < input_.size() && input_[end + 1] == '\n';
            input_.erase(0, end + (pair ? 2 : 1));
            if (typed_)
                terminal_.echoed(true);
            return line;
        }
        if (inputEnded_) {
            if (input_.empty())
                return std::nullopt;
            return std::exchange(input_, {});
        }
        loop_.waitFor(STDIN_FILENO, POLLIN, [] { return false; });
        char buffer[4096];
        ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            inputEnded_ = true;
        else
            input_.append(buffer, static_cast<std::size_t>(n));
        if (input_.size() > kMaxLine && input_.find_first_of("\r\n") == std::string::npos) {
            input_.clear();
            say("Error: the line is too long.");
        }
    }
}

void Console::waitForTerminal()
{
    loop_.runUntilRoom([this] { return !terminal_.full() || terminal_.failed(); });
}

std::optional<int> Console::execute(const std::string &line)
{
    std::optional<Words> words = commandWords(line);
    if (!words) {
        say("Error: a double quote is not closed.");
        return std::nullopt;
    }
    if (words->empty())
        return std::nullopt;
    std::string name = words->front();
    if (name == "bye" || name == "exit")
        name = "quit";
    auto command =
        std::find_if(commands().begin(), commands().end(), [&](const Command &c) { return c.name == name; });
    if (command == commands().end()) {
        say("Error: unknown command \"" + shown(words->front()) + "\"; help lists the commands.");
        return std::nullopt;
    }
    std::size_t operands = words->size() - 1;
    if (operands < command->least || operands > command->most) {
        say("Error: usage: " + std::string(command->usage));
        return std::nullopt;
    }
    if (!command->run)
        return 0;
    try {
        (this->*command->run)(*words);
    } catch (const CommandError &error) {
        sayError(error.sentence);
    } catch (const helper::Interrupted &) {
        tellCancelled(*command);
        if (!goesOnAfterInterrupt())
            return 1;
        dropTypedAhead();
    } catch (const helper::HelperExit &) {
        if (loop_.stopped()) // SIGTERM or a hang-up, not a prompt the user cancelled
            tellCancelled(*command);
        throw;
    } catch (const route::ConnectionEnded &) {
        // A connection that ended, or one a cancel gave up, ends the console as at the prompt.
        if (loop_.interrupted())
            tellCancelled(*command);
        throw;
    } catch (const helper::FatalError &error) {
        // A refused copy leaves the console running; one its ended session failed does not.
        if (connection_ && !connection_->files().alive())
            throw;
        if (isCopy(*command))
            sayCopyFailed(error.what());
        else
            sayError(error.what());
    }
    return std::nullopt;
}

bool Console::isCopy(const Command &command)
{
    return command.run == &Console::get || command.run == &Console::put;
}

void Console::sayCopyFailed(const std::string &sentence)
{
    events_.reportOnItsOwnLine("Error: " + vosk::shownText(sentence));
}

void Console::tellCancelled(const Command &command)
{
    vosk::tellCancelled(events_, isCopy(command) ? vosk::copyCancelled : kCommandCancelled);
}

void Console::dropTypedAhead()
{
    loop_.clearInterrupt();
    input_.clear();
}

void Console::connect()
{
    connection_ = std::make_unique<vosk::SftpConnection>(loop_, events_, settings_);
    if (directory_.empty()) {
        check(connection_->files().realpath(".", directory_), "Cannot find the remote directory");
        if (!directory_.starts_with('/'))
            directory_ = "/";
    }
    say("Connected to " + shown(settings_.host) + ".");
}

vosk::RemoteFiles &Console::files()
{
    if (!connection_)
        throw CommandError{"not connected; open connects again to " + shown(settings_.host) + "."};
    return connection_->files();
}

std::string Console::remotePath(const std::string &path) const
{
    return path.starts_with('/') ? path : vosk::joined(directory_, path);
}

void Console::help(const Words &)
{
    for (const Command &command : commands())
        say(std::string(command.usage));
}

void Console::pwd(const Words &) { say("Remote directory is " + shown(directory_)); }

void Console::cd(const Words &words)
{
    std::string resolved;
    check(files().realpath(remotePath(words[1]), resolved), "Cannot change to " + shown(words[1]));
    if (!resolved.starts_with('/') || !isFolder(files().stat(resolved)))
        throw CommandError{shown(words[1]) + " is not a remote directory."};
    directory_ = resolved;
}

void Console::ls(const Words &words)
{
    std::string path = words.size() > 1 ? remotePath(words[1]) : directory_;
    std::vector<vosk::NameEntry> entries;
    vosk::Status listed = files().list(path, kMaxListing, entries);
    if (!listed.ok() && listed.message == ssh::sftp::listingTooLong)
        throw CommandError{"Cannot list " + shown(path) + ": a listing holds at most " +
                           std::to_string(kMaxListing) + " entries."};
    check(listed, "Cannot list " + shown(path));
    std::sort(entries.begin(), entries.end(),
              [](const vosk::NameEntry &a, const vosk::NameEntry &b) { return a.name < b.name; });
    // A batch at a time, each once the terminal has room, so Ctrl-C stops a long listing; the
    // names it queued and the terminal has not taken go with it.
    const helper::TerminalOutput::Mark start = terminal_.mark();
    try {
        for (std::size_t i = 0; i < entries.size(); i++) {
            if (i % kListingBatch == 0)
                waitForTerminal();
            const vosk::NameEntry &entry = entries[i];
            if (entry.name != "." && entry.name != "..")
                say(entry.longName.empty() ? shown(entry.name) : entry.longName);
        }
    } catch (const helper::Interrupted &) {
        terminal_.dropSince(start);
        throw;
    }
}

void Console::lpwd(const Words &) { say("Local directory is " + shown(localPath("."))); }

void Console::lcd(const Words &words)
{
    if (::chdir(localPath(words[1]).c_str()) != 0)
        throw CommandError{"Cannot change to local " + shown(words[1]) + ": " + std::strerror(errno) + "."};
}

void Console::mkdir(const Words &words)
{
    check(files().mkdir(remotePath(words[1]), {}), "Cannot make " + shown(words[1]));
}

void Console::rm(const Words &words)
{
    check(files().remove(remotePath(words[1])), "Cannot remove " + shown(words[1]));
}

void Console::rmdir(const Words &words)
{
    check(files().rmdir(remotePath(words[1])), "Cannot remove " + shown(words[1]));
}

void Console::rename(const Words &words)
{
    check(files().rename(remotePath(words[1]), remotePath(words[2])), "Cannot rename " + shown(words[1]));
}

void Console::put(const Words &words)
{
    std::string local = localPath(words[1]);
    std::string target = remotePath(words.size() > 2 ? words[2] : vosk::lastComponent(local));
    vosk::upload(files(), {vosk::Direction::upload, settings_.host, {local}, target}, {});
}

void Console::get(const Words &words)
{
    std::string source = remotePath(words[1]);
    std::string target = localPath(words.size() > 2 ? words[2] : vosk::lastComponent(source));
    vosk::download(files(), {vosk::Direction::download, settings_.host, {source}, target}, {});
}

void Console::close(const Words &)
{
    if (!connection_)
        throw CommandError{"not connected."};
    connection_.reset();
    say("Connection to " + shown(settings_.host) + " closed.");
}

void Console::open(const Words &words)
{
    if (words.size() > 1 && words[1] != settings_.host)
        throw CommandError{"refused: this console must keep one connection target, " + shown(settings_.host) +
                           "; open a new console for " + shown(words[1]) + "."};
    if (connection_)
        throw CommandError{"already connected to " + shown(settings_.host) + "."};
    connect();
}

} // namespace lurne
