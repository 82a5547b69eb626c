/*
 * A fake helper's script run without the application: python3 with its standard streams on a
 * pseudo-terminal and the helper's end of a socket pair at TIDEWELL_EVENT_FD, as a session starts
 * it, so a test types into it, reads its terminal and plays the application's end of the event
 * channel.
 */
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>

namespace app_test {

class PythonFakeHelper {
public:
    // Runs /usr/bin/python3 -u -c <script> <argument>.
    PythonFakeHelper(const std::string &script, const std::string &argument);
    ~PythonFakeHelper();
    PythonFakeHelper(const PythonFakeHelper &) = delete;
    PythonFakeHelper &operator=(const PythonFakeHelper &) = delete;

    // Everything its terminal showed until `text` (or 5 s went by).
    std::string terminalUntil(const std::string &text);
    void type(char byte);

    // One read of the channel once something arrives; nothing when the timeout passes first.
    std::optional<std::string> readChannel(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // The helper closed its end: the next read finds the end, within the timeout.
    bool channelEnds(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    void send(const std::string &bytes);
    // Something sent is still waiting for the helper to read it.
    bool sentIsUnread() const;

    // What it printed to its end, and its exit status.
    std::pair<std::string, int> finish();
    // The reply sent (none: nothing), the channel closed, then finish().
    std::pair<std::string, int> answerAndFinish(const std::optional<std::string> &reply);

private:
    void closeChannel();

    int master_ = -1;
    int channel_ = -1;
    pid_t pid_ = -1;
};

} // namespace app_test
