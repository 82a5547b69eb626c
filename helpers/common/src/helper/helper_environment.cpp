/*
 * Reading and removing the helper-interface variables (helper_environment.h).
 */
#include "helper/helper_environment.h"

#include "helper/helper_exit.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/socket.h>
#include <sys/stat.h>

namespace helper {

namespace {

constexpr std::array<const char *, 7> interfaceVariables{
    "TIDEWELL_EVENT_FD",         "TIDEWELL_NATIVE_SERIAL", "TIDEWELL_NATIVE_REKEY",
    "TIDEWELL_NATIVE_HOSTKEYS",  "TIDEWELL_NATIVE_AUTH",   "TIDEWELL_NATIVE_WARNINGS",
    "TIDEWELL_TRANSPORT_OPTIONS"};

std::optional<std::string> variable(const char *name)
{
    const char *value = std::getenv(name);
    if (!value)
        return std::nullopt;
    return std::string(value);
}

bool flag(const char *name) { return variable(name) == "1"; }

// A decimal descriptor number naming an open stream socket; anything else means no channel.
std::optional<int> readEventDescriptor()
{
    auto text = variable("TIDEWELL_EVENT_FD");
    if (!text || text->empty())
        return std::nullopt;
    int fd = -1;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), fd);
    if (error != std::errc() || end != text->data() + text->size() || fd < 0)
        return std::nullopt;
    if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0)
        return std::nullopt;
    struct stat st {};
    int type = 0;
    socklen_t length = sizeof type;
    if (::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode) ||
        ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM)
        return std::nullopt;
    return fd;
}

} // namespace

HelperEnvironment HelperEnvironment::take()
{
    HelperEnvironment env;
    env.eventDescriptor = readEventDescriptor();
    env.native = NativeFlags{flag("TIDEWELL_NATIVE_SERIAL"), flag("TIDEWELL_NATIVE_REKEY"),
                             flag("TIDEWELL_NATIVE_HOSTKEYS"), flag("TIDEWELL_NATIVE_AUTH"),
                             flag("TIDEWELL_NATIVE_WARNINGS")};
    auto line = variable(kit::TransportOverrides::environmentKey.data());
    env.storageFolder = variable("ZIVADURO").value_or("");
    for (const char *name : interfaceVariables)
        ::unsetenv(name);
    if (line) {
        env.transport = kit::TransportOverrides::decode(*line);
        if (!env.transport)
            throw FatalError("The transport options from the application cannot be read.");
    }
    return env;
}

} // namespace helper
