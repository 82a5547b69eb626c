/*
 * Test support for the helper programs: PeerServer runs one mode of fixtures/trelk_peer.py on
 * 127.0.0.1 and reads its JSON report; HelperProcess runs a built helper on a pseudo-terminal,
 * as the application does, with a chosen environment, an optional real event channel (kit's
 * application end) and a private storage folder, and collects its terminal output and frames;
 * TrelkProcess is that for trelk; whether a helper sleeps, and a client run on its own thread
 * while a helper is served; a paste to type.
 * Also the stored defaults a storage folder starts with, and a scoped environment variable.
 */
#pragma once

#include "kit/channel/helper_event_channel.h"

#include <nlohmann/json.hpp>
#include <sys/types.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trelktest {

class PeerServer {
public:
    // `script`: a fixture of tests/helpers/fixtures with the same command line and report.
    PeerServer(const std::string &mode, const std::vector<std::string> &arguments = {},
               const std::string &script = "trelk_peer.py");
    ~PeerServer();
    int port() const { return port_; }
    // Waits for the server to finish and returns what it observed.
    nlohmann::json report(int timeoutMs = 15000);
    // What the server has reported so far, without waiting (empty before its first report).
    nlohmann::json peek() const;

private:
    // The server writes its report beside it first, then renames it.
    std::string reportPath() const { return folder_ + "/report"; }

    std::string folder_;
    pid_t pid_ = -1;
    int port_ = 0;
};

class HelperProcess {
public:
    using Environment = std::map<std::string, std::string>;
    // `program`: the built helper's path. `onMessage` answers the helper's frames on the channel
    // (when `withChannel`).
    HelperProcess(const std::string &program, const std::vector<std::string> &arguments,
                  const Environment &environment = {}, bool withChannel = false);
    ~HelperProcess();
    HelperProcess(const HelperProcess &) = delete;
    HelperProcess &operator=(const HelperProcess &) = delete;

    // Writes all of `bytes` to the terminal, waiting while it is full (a minute at most).
    void type(const std::string &bytes);
    // Bytes typed that the helper has not read from its terminal yet, as its line discipline
    // counts them: what waits before it is not counted.
    std::size_t unreadInput() const;
    // Reads back, from the helper's side of its terminal, what was typed and the helper has not
    // read, until none has come for 100 ms: all the terminal holds, what waits before its line
    // discipline too. For a helper holding its input back, which reads none meanwhile.
    std::string takeBackUnreadInput();
    // Types filler until the helper holds its terminal's input back or `limit` bytes went in;
    // returns how many bytes went in, or nothing when neither came within a minute. Held back:
    // the terminal stays full while the helper sleeps, so a loaded machine's stall (the helper
    // runnable but waiting for a processor) is never taken for it.
    std::optional<std::size_t> typeUntilRefused(std::size_t limit);
    // Bytes the helper wrote to its terminal that have not been read from it yet.
    std::size_t unreadOutput() const;
    // Off: pumping serves the frames only and leaves the terminal unread, as a busy application does.
    void readTerminal(bool on) { readingTerminal_ = on; }
    // While held, pumping reads the terminal only: the application does not read the event
    // channel, as a busy one does not.
    void holdEvents(bool held) { eventsHeld_ = held; }
    // Pumps output and frames until `done` holds; false on timeout.
    bool waitUntil(const std::function<bool()> &done, int timeoutMs = 10000);
    // Pumps until `needle` shows in the output; false on timeout.
    bool waitForOutput(const std::string &needle, int timeoutMs = 10000);
    // Pumps until the helper exits; its exit status, or nothing on timeout (it is then killed).
    std::optional<int> waitExit(int timeoutMs = 15000);
    // Whether the helper has ended (its status is then kept for waitExit), without waiting.
    bool exited();
    void hangUp(); // SIGHUP, as the application stops a session
    // Closes the terminal's master: the helper's writes fail from then on, nothing more is read.
    void closeTerminal();
    // Sets the terminal's size, which signals the helper as a window change does.
    void resize(int columns, int rows);

    const std::string &output() const { return output_; }
    const std::vector<kit::HelperMessage> &messages() const { return messages_; }
    kit::HelperEventChannel &channel() { return *channel_; }
    const std::string &storage() const { return storage_; }
    pid_t pid() const { return pid_; }
    // The most memory the helper held resident over its whole run, in KiB, once it has ended.
    long peakResidentKiB() const { return peakResidentKiB_; }
    std::function<void(const kit::HelperMessage &, kit::HelperEventChannel &)> onMessage;

private:
    void pump(int timeoutMs);
    // The helper's side of the terminal, opened anew with `flags` beside O_RDWR; -1 on failure.
    int openHelperSide(int flags) const;
    // The full terminal stays full for a while, the helper asleep all along.
    bool holdsInputBack() const;

    std::string storage_;
    pid_t pid_ = -1;
    int master_ = -1;
    std::optional<int> status_;
    bool eventsHeld_ = false;
    long peakResidentKiB_ = 0;
    std::unique_ptr<kit::HelperEventChannel> channel_;
    std::string output_;
    bool readingTerminal_ = true;
    std::vector<kit::HelperMessage> messages_;
};

// Whether every thread of the process sleeps: waits for something, rather than for a processor.
bool asleep(pid_t pid);
// The processor time (user and system) process `pid` has used, in clock ticks.
long processorTicks(pid_t pid);
// Runs `client` on its own thread while the helper's output and frames are served; what it
// returns, or "<never finished>" after a minute.
std::string whileServing(HelperProcess &helper, std::function<std::string()> client);

// The path of a built helper ("trelk", "vosk", ...) in libexec/kestrune/.
std::string helperPath(const std::string &name);
std::string trelkPath();

class TrelkProcess : public HelperProcess {
public:
    TrelkProcess(const std::vector<std::string> &arguments, const Environment &environment = {},
                 bool withChannel = false)
        : HelperProcess(trelkPath(), arguments, environment, withChannel)
    {
    }
};

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const std::optional<std::string> &value) : name_(name)
    {
        if (const char *old = std::getenv(name))
            old_ = old;
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    const char *name_;
    std::optional<std::string> old_;
};
// A 16 KiB paste as a terminal brings it: 256 lines of 63 characters, each ended by Return.
std::string pastedLines();
// A storage folder's "Default Settings" file with these key=value lines.
void writeDefaultSettings(const std::string &storage, const std::vector<std::string> &lines);

} // namespace trelktest
