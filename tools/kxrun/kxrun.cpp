/*
 * kxrun: runs a command on a pseudo-terminal through the engine's public kx_ interface alone,
 * the way the application's session loop does (read, feed, tick, serve window requests, write
 * queued output), follows a small script of typed input and waits, and prints the visible grid
 * as text, optionally with each row's colour and style runs. A wait for quiet is a wait for the
 * program's answer to settle: it starts once the program has written more than the terminal's
 * echo of what it was sent. A wait that is not met fails the run. Options may be staged first,
 * as a session stages its terminal options. The engine's end-to-end driver.
 *
 * KXRUN_STALL_AFTER_READ_MS, set by a test alone, holds kxrun that long after each read that
 * brought output, as a loaded machine may, so that the quiet wait's check for output waiting
 * unread is tested. It is not passed on to the program.
 */
#include <tidewell/kx.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int TICK_MS = 16;
constexpr size_t READ_LIMIT = 256 * 1024;

struct Options {
    int cols = 80, rows = 24;
    bool attrs = false;
    int quiet_ms = 300;     /* drawn output has settled after this long without more */
    int timeout_ms = 10000; /* longest wait for one script step */
    std::string term = "xterm";
    std::vector<std::pair<std::string, int>> options; /* engine options staged at the start */
    std::vector<std::string> script;                  /* script lines */
    std::vector<std::string> command;
};

struct Session {
    kx_terminal *t = nullptr;
    int master = -1, slave = -1, pid = -1;
    bool exited = false;
    int status = 0;
    Clock::time_point last_output = Clock::now();
    /* the program has written, beyond the echo of what it was sent, since it started or was
     * last sent input (typed, a key, a resize): only then can its output be settled */
    bool drawn = false;
    /* what the terminal is still to echo of the bytes written to the program */
    std::string echo_due;
    /* how long a test holds kxrun after each read that brought output */
    std::chrono::milliseconds stall_after_read{0};
};

constexpr const char *STALL_VARIABLE = "KXRUN_STALL_AFTER_READ_MS";

void usage()
{
    fprintf(stderr, "usage: kxrun [--cols N] [--rows N] [--attrs] [--term NAME] [--quiet MS]\n"
                    "             [--timeout MS] [--option NAME=VALUE]... [--script FILE]\n"
                    "             [--step LINE]... -- command [args...]\n"
                    "script lines: type TEXT (escapes \\r \\n \\t \\e \\\\ \\xHH), key CODE,\n"
                    "              wait MS, quiet, until TEXT, until-screen FILE,\n"
                    "              resize COLS ROWS, screen, run SHELL-COMMAND\n"
                    "the start and quiet wait for the program to write (after its start or the\n"
                    "last input; the terminal's own echo of what was typed, line ends and control\n"
                    "characters as ^X included, is not the program writing), then until it writes\n"
                    "nothing for the --quiet time, in all at most the --timeout time; until waits\n"
                    "at most the --timeout time for the text, then as long again for quiet, and\n"
                    "until-screen at most the --timeout time for the screen. A wait not met in its\n"
                    "time, or a screen waited for when the program has ended, fails the run:\n"
                    "kxrun names the line on standard error, prints the screen as it is and exits\n"
                    "with status 1\n");
    exit(2);
}

std::string unescape(const std::string &s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        switch (c) {
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'e': out += '\x1b'; break;
        case 'x':
            if (i + 2 < s.size() && isxdigit(uint8_t(s[i + 1])) && isxdigit(uint8_t(s[i + 2]))) {
                out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                out += "\\x";
            }
            break;
        default: out += c; break;
        }
    }
    return out;
}

std::string findProgram(const std::string &name)
{
    if (name.find('/') != std::string::npos)
        return name;
    const char *path = getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + name;
        struct stat st;
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return name;
}

/* What the line discipline echoes of bytes sent to the program under the terminal's modes:
 * nothing without echo; a line end as the input and output settings turn it; a control
 * character as ^X under echoctl; any other byte as it is. Line editing (erase, kill) is not
 * followed: an echo that differs from this is taken for the program's own output. */
std::string echoOf(std::string_view bytes, const termios &modes)
{
    std::string echo;
    if (!(modes.c_lflag & ECHO))
        return echo;
    const bool post = modes.c_oflag & OPOST;
    for (unsigned char c : bytes) {
        if (modes.c_iflag & ISTRIP)
            c &= 0x7f;
        if (c == '\r' && (modes.c_iflag & IGNCR))
            continue;
        if (c == '\r' && (modes.c_iflag & ICRNL))
            c = '\n';
        else if (c == '\n' && (modes.c_iflag & INLCR))
            c = '\r';
        if (c == '\n')
            echo += post && (modes.c_oflag & ONLCR) ? "\r\n" : "\n";
        else if ((c < 0x20 || c == 0x7f) && c != '\t' && (modes.c_lflag & ECHOCTL))
            echo += {'^', char(c ^ 0x40)};
        else
            echo += char(c);
    }
    return echo;
}

/* Whether output holds more than the echo still due: the echo is matched off its front, and
 * at the first byte that is not the echo the rest is the program's. */
bool beyondEcho(Session &s, std::string_view output)
{
    size_t n = 0;
    while (n < output.size() && n < s.echo_due.size() && output[n] == s.echo_due[n])
        n++;
    if (n == output.size()) {
        s.echo_due.erase(0, n);
        return false;
    }
    s.echo_due.clear();
    return true;
}

/* Everything the child wrote since the last step goes through the engine. */
void readChild(Session &s)
{
    static char buf[READ_LIMIT];
    size_t total = 0;
    while (total < READ_LIMIT) {
        ssize_t n = read(s.master, buf, sizeof(buf) - total);
        if (n <= 0)
            break;
        kx_terminal_feed(s.t, buf, size_t(n));
        total += size_t(n);
        s.last_output = Clock::now();
        if (beyondEcho(s, std::string_view(buf, size_t(n))))
            s.drawn = true;
    }
    if (total > 0)
        std::this_thread::sleep_for(s.stall_after_read);
}

/* Bytes to the program, and the echo they will have under its terminal's present modes. */
void writeAll(Session &s, const char *data, size_t n)
{
    termios modes;
    if (tcgetattr(s.slave, &modes) == 0)
        s.echo_due += echoOf(std::string_view(data, n), modes);
    for (size_t off = 0; off < n;) {
        ssize_t w = write(s.master, data + off, n - off);
        if (w < 0) {
            if (errno != EAGAIN && errno != EINTR)
                return;
            struct pollfd p = {s.master, POLLOUT, 0};
            poll(&p, 1, TICK_MS);
            continue;
        }
        off += size_t(w);
    }
}

/* Typed input and the engine's replies, to the child. */
void writeOutput(Session &s)
{
    char buf[64 * 1024];
    while (kx_terminal_pending_output(s.t) > 0) {
        size_t n = kx_terminal_take_output(s.t, buf, sizeof(buf));
        writeAll(s, buf, n);
    }
    if (kx_terminal_output_overflow(s.t)) {
        fprintf(stderr, "kxrun: the output queue overflowed; input was dropped\n");
        kx_terminal_discard_input(s.t);
    }
}

void resize(Session &s, int cols, int rows)
{
    kx_terminal_resize(s.t, cols, rows);
    kx_pty_resize(s.master, cols, rows);
}

void serveWindowRequests(Session &s)
{
    int w = 0, h = 0;
    switch (kx_terminal_get_window_request(s.t, &w, &h)) {
    case 0:
        return;
    case 1:
        resize(s, w, h);
        break;
    case 3:
        kx_terminal_report_window_geometry(s.t, 0, 0);
        break;
    case 4:
        kx_terminal_report_window_geometry(s.t, 8 * 80, 16 * 24);
        break;
    default:
        break; /* pixel resizes are refused: the request is still completed */
    }
    kx_terminal_complete_window_request(s.t);
}

/* One pass of the session loop. */
void step(Session &s)
{
    struct pollfd p = {s.master, POLLIN, 0};
    poll(&p, 1, TICK_MS);
    readChild(s);
    kx_terminal_tick();
    serveWindowRequests(s);
    writeOutput(s);
    if (!s.exited && kx_process_poll(s.pid, &s.status) == 1)
        s.exited = true;
}

void runFor(Session &s, int ms)
{
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end)
        step(s);
}

/* Input the program answers: what it wrote before is not its answer. */
void sendInput(Session &s)
{
    s.drawn = false;
    writeOutput(s);
}

enum class Wait { met, timed_out, ended };

/* Passes of the loop until `met` holds, at most until `end`. A child that has gone is read to
 * the end of what it wrote and asked once more. */
template <class Met> Wait runUntil(Session &s, Clock::time_point end, const Met &met)
{
    for (;;) {
        step(s);
        if (met())
            return Wait::met;
        if (s.exited) {
            step(s);
            return met() ? Wait::met : Wait::ended;
        }
        if (Clock::now() >= end)
            return Wait::timed_out;
    }
}

Clock::time_point timeoutFromNow(const Options &o)
{
    return Clock::now() + std::chrono::milliseconds(o.timeout_ms);
}

/* Output has come that the loop has not read yet. */
bool outputWaiting(const Session &s)
{
    struct pollfd p = {s.master, POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

/* Until no output has come for quiet_ms (or the child has gone), at most until `end`; why it
 * failed, or nothing. Output waiting unread is not quiet: kxrun itself held up after its last
 * read would otherwise take the time for a pause. */
std::string runUntilSettled(Session &s, const Options &o, Clock::time_point end)
{
    const auto settled = [&] {
        return Clock::now() - s.last_output >= std::chrono::milliseconds(o.quiet_ms) && !outputWaiting(s);
    };
    if (runUntil(s, end, settled) != Wait::timed_out)
        return "";
    return "the output did not pause for " + std::to_string(o.quiet_ms) + " ms within " +
           std::to_string(o.timeout_ms) + " ms";
}

/* Until the program has written since its start or the last input (or has gone), then until
 * that output settles; at most timeout_ms in all. A slow first screen is waited for, not taken
 * as quiet. Why it failed, or nothing. */
std::string runUntilQuiet(Session &s, const Options &o)
{
    auto end = timeoutFromNow(o);
    if (runUntil(s, end, [&] { return s.drawn; }) == Wait::timed_out)
        return "the program wrote nothing within " + std::to_string(o.timeout_ms) + " ms";
    return runUntilSettled(s, o, end);
}

std::string hex(uint32_t c)
{
    char buf[8];
    snprintf(buf, sizeof(buf), "%06x", c);
    return buf;
}

std::string styleOf(const kx_cell *c)
{
    std::string s = "fg=" + hex(c->fg) + " bg=" + hex(c->bg);
    if (c->bold)
        s += " bold";
    if (c->underline)
        s += " underline";
    if (c->strikethrough)
        s += " strike";
    if (c->dim)
        s += " dim";
    return s;
}

/* The visible grid as text, one line per row without trailing spaces, painted afresh. */
std::vector<std::string> gridLines(Session &s, int &cols)
{
    kx_terminal_render(s.t);
    int rows = 0;
    cols = 0;
    while (kx_terminal_cell(s.t, cols, 0))
        cols++;
    while (kx_terminal_cell(s.t, 0, rows))
        rows++;
    std::vector<std::string> lines;
    for (int y = 0; y < rows; y++) {
        std::string line;
        for (int x = 0; x < cols; x++) {
            const kx_cell *c = kx_terminal_cell(s.t, x, y);
            if (c->width == 0)
                continue; /* the right half of a wide character */
            line += c->text[0] ? c->text : " ";
        }
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(line);
    }
    return lines;
}

/* Why a wait for the screen to `what` was not met, or nothing. */
std::string screenWaitFailure(Wait wait, const Options &o, const std::string &what)
{
    if (wait == Wait::met)
        return "";
    return "the screen did not " + what +
           (wait == Wait::ended ? ", and the program has ended"
                                : " within " + std::to_string(o.timeout_ms) + " ms");
}

/* Until the screen shows text, at most timeout_ms; then until no output has come for
 * quiet_ms, at most timeout_ms more. Why it failed, or nothing. */
std::string runUntilShown(Session &s, const Options &o, const std::string &text)
{
    const auto shown = [&] {
        int cols = 0;
        for (const std::string &line : gridLines(s, cols))
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    };
    std::string failure = screenWaitFailure(runUntil(s, timeoutFromNow(o), shown), o, "show the text");
    return failure.empty() ? runUntilSettled(s, o, timeoutFromNow(o)) : failure;
}

/* Text lines without the empty ones at the end, as a screen is compared. */
std::vector<std::string> withoutTrailingEmptyLines(std::vector<std::string> lines)
{
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

/* Until the screen's text is the lines of `file` (trailing spaces and empty lines aside, as
 * gridLines gives them), at most timeout_ms. Why it failed, or nothing. */
std::string runUntilScreen(Session &s, const Options &o, const std::string &file)
{
    std::ifstream f(file);
    if (!f) {
        fprintf(stderr, "kxrun: cannot read the screen file %s\n", file.c_str());
        exit(2);
    }
    std::vector<std::string> wanted;
    for (std::string line; std::getline(f, line);) {
        line.erase(line.find_last_not_of(' ') + 1);
        wanted.push_back(line);
    }
    wanted = withoutTrailingEmptyLines(wanted);
    const auto shown = [&] {
        int cols = 0;
        return withoutTrailingEmptyLines(gridLines(s, cols)) == wanted;
    };
    return screenWaitFailure(runUntil(s, timeoutFromNow(o), shown), o, "show the file's lines");
}

void printScreen(Session &s, const Options &o)
{
    /* let the last update's cooldown pass, then paint every cell */
    runFor(s, 50);
    int cols = 0;
    std::vector<std::string> lines = gridLines(s, cols);
    const int rows = int(lines.size());
    for (const std::string &line : lines)
        printf("%s\n", line.c_str());
    if (!o.attrs)
        return;
    printf("-- attributes\n");
    for (int y = 0; y < rows; y++) {
        int start = 0;
        for (int x = 1; x <= cols; x++) {
            if (x < cols &&
                styleOf(kx_terminal_cell(s.t, x, y)) == styleOf(kx_terminal_cell(s.t, start, y)))
                continue;
            printf("%d %d-%d %s\n", y, start, x - 1,
                   styleOf(kx_terminal_cell(s.t, start, y)).c_str());
            start = x;
        }
    }
}

Options parseArgs(int argc, char **argv)
{
    Options o;
    int i = 1;
    auto value = [&](const char *name) -> std::string {
        if (i + 1 >= argc) {
            fprintf(stderr, "kxrun: %s needs a value\n", name);
            usage();
        }
        return argv[++i];
    };
    for (; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--") {
            i++;
            break;
        } else if (a == "--cols") {
            o.cols = atoi(value("--cols").c_str());
        } else if (a == "--rows") {
            o.rows = atoi(value("--rows").c_str());
        } else if (a == "--attrs") {
            o.attrs = true;
        } else if (a == "--term") {
            o.term = value("--term");
        } else if (a == "--quiet") {
            o.quiet_ms = atoi(value("--quiet").c_str());
        } else if (a == "--timeout") {
            o.timeout_ms = atoi(value("--timeout").c_str());
        } else if (a == "--option") {
            std::string v = value("--option");
            size_t eq = v.find('=');
            if (eq == std::string::npos)
                usage();
            o.options.emplace_back(v.substr(0, eq), atoi(v.c_str() + eq + 1));
        } else if (a == "--step") {
            o.script.push_back(value("--step"));
        } else if (a == "--script") {
            std::ifstream f(value("--script"));
            if (!f) {
                fprintf(stderr, "kxrun: cannot read the script\n");
                exit(2);
            }
            for (std::string line; std::getline(f, line);)
                o.script.push_back(line);
        } else {
            usage();
        }
    }
    for (; i < argc; i++)
        o.command.push_back(argv[i]);
    if (o.command.empty())
        usage();
    return o;
}

/* Runs one script line, with why its wait failed in `failure`; false on a line it does not
 * know. */
bool runScriptLine(Session &s, const Options &o, const std::string &line, std::string &failure)
{
    std::string word = line.substr(0, line.find(' '));
    std::string rest = line.size() > word.size() ? line.substr(word.size() + 1) : "";
    if (word.empty() || word[0] == '#') {
        return true;
    } else if (word == "type") {
        std::string bytes = unescape(rest);
        kx_terminal_input(s.t, bytes.data(), bytes.size());
        sendInput(s);
    } else if (word == "key") {
        /* a special key by its kx_terminal_key code, for example 5 Home and 6 End */
        kx_terminal_key(s.t, atoi(rest.c_str()), 0, 0, 0);
        sendInput(s);
    } else if (word == "wait") {
        runFor(s, atoi(rest.c_str()));
    } else if (word == "quiet") {
        failure = runUntilQuiet(s, o);
    } else if (word == "until") {
        failure = runUntilShown(s, o, unescape(rest));
    } else if (word == "until-screen") {
        failure = runUntilScreen(s, o, rest);
    } else if (word == "resize") {
        int cols = 0, rows = 0;
        if (sscanf(rest.c_str(), "%d %d", &cols, &rows) != 2)
            return false;
        resize(s, cols, rows);
        sendInput(s);
    } else if (word == "screen") {
        printScreen(s, o);
        printf("--\n");
    } else if (word == "run") {
        /* a shell command at this point of the session, for example to read another view of
         * the same program */
        fflush(stdout);
        if (system(rest.c_str()) != 0)
            fprintf(stderr, "kxrun: the command failed: %s\n", rest.c_str());
    } else {
        return false;
    }
    return true;
}

/* The start and the script, up to a wait that fails: which one and why, or nothing. A line
 * it does not know ends kxrun. */
std::string runScript(Session &s, const Options &o)
{
    if (std::string failure = runUntilQuiet(s, o); !failure.empty())
        return "the start: " + failure;
    for (size_t i = 0; i < o.script.size(); i++) {
        std::string failure;
        if (!runScriptLine(s, o, o.script[i], failure)) {
            fprintf(stderr, "kxrun: unknown script line: %s\n", o.script[i].c_str());
            exit(2);
        }
        if (!failure.empty())
            return "script line " + std::to_string(i + 1) + " (" + o.script[i] + "): " + failure;
    }
    return "";
}

} // namespace

int main(int argc, char **argv)
{
    Options o = parseArgs(argc, argv);
    std::vector<std::string> env;
    const std::string stall = std::string(STALL_VARIABLE) + "=";
    for (char **e = environ; *e; e++) {
        if (strncmp(*e, "TERM=", 5) && strncmp(*e, "COLUMNS=", 8) && strncmp(*e, "LINES=", 6) &&
            strncmp(*e, stall.c_str(), stall.size()))
            env.push_back(*e);
    }
    env.push_back("TERM=" + o.term);
    std::vector<char *> envp, args;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    for (std::string &a : o.command)
        args.push_back(a.data());
    args.push_back(nullptr);

    Session s;
    if (const char *stall_ms = getenv(STALL_VARIABLE))
        s.stall_after_read = std::chrono::milliseconds(atoi(stall_ms));
    s.t = kx_terminal_new(o.cols, o.rows);
    for (const auto &[name, value] : o.options) {
        if (!kx_terminal_set_option(s.t, name.c_str(), value)) {
            fprintf(stderr, "kxrun: the engine refuses %s=%d\n", name.c_str(), value);
            return 2;
        }
    }
    kx_terminal_apply_options(s.t, 0);
    std::string path = findProgram(o.command[0]);
    s.master = kx_pty_spawn_retained_modes(path.c_str(), args.data(), envp.data(), o.cols,
                                           o.rows, &s.pid, -1, -1, &s.slave, 2, 2);
    if (s.master < 0) {
        fprintf(stderr, "kxrun: cannot start %s: %s\n", path.c_str(), strerror(errno));
        return 1;
    }
    const std::string failure = runScript(s, o);
    if (!failure.empty())
        fprintf(stderr, "kxrun: %s\n", failure.c_str());
    printScreen(s, o);
    kx_process_stop(s.pid);
    for (int i = 0; i < 100 && !s.exited; i++) {
        usleep(10000);
        s.exited = kx_process_poll(s.pid, &s.status) == 1;
    }
    close(s.master);
    close(s.slave);
    kx_terminal_free(s.t);
    return failure.empty() ? 0 : 1;
}
