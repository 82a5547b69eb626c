/*
 * An X server of the test program's own: Xvfb on the first free display number (it picks and
 * reports the number itself), reachable only through a fresh cookie in a temporary authority
 * file, with openbox managing its windows (frames, placement and focus as on a desktop). Also
 * runs xdotool and xprop against it. Both stopped, by their process ids, when the object goes.
 */
#pragma once

#include "../kit/kit_test_support.h"

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace app_test {

class XDisplay {
public:
    // Throws std::runtime_error, with the server's own messages, when it does not come up.
    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay &) = delete;
    XDisplay &operator=(const XDisplay &) = delete;

    // ":N"
    const std::string &name() const { return name_; }
    const std::string &authorityFile() const { return authority_; }

    // Runs xdotool with these arguments on this display; answers whether it succeeded.
    bool xdotool(const std::vector<std::string> &arguments) const;
    // Runs xprop with these arguments on this display; answers what it printed, or nothing when
    // it failed.
    std::optional<std::string> xprop(const std::vector<std::string> &arguments) const;

private:
    void startWindowManager(const std::string &log);
    // Runs the client with its output (and errors) appended to `output`; whether it succeeded.
    bool runClient(const std::string &program, const std::vector<std::string> &arguments,
                   const std::string &output) const;

    kit_test::TemporaryFolder folder_;
    std::string authority_;
    std::string name_;
    pid_t server_ = -1;
    pid_t windowManager_ = -1;
};

} // namespace app_test
