/*
 * The fake control helper's script (control_helper_script.h).
 */
#include "app/verification/core/control_helper_script.h"

#include <cstdio>

namespace app::verification {

std::string pythonBytes(std::string_view bytes)
{
    std::string literal = "b'";
    for (const char byte : bytes) {
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(byte));
        literal += escaped;
    }
    return literal + "'";
}

std::string pythonSleep(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return std::string("time.sleep(") + text + ")";
}

std::string controlHelperScript(std::string_view announce, std::string_view marker, std::string_view request,
                                std::string_view then)
{
    // A short read is normal on a socket: read on until the request's length, or its end.
    return "import os, sys, time\n"
           "fd = int(os.environ['TIDEWELL_EVENT_FD'])\n"
           "os.write(fd, " +
           pythonBytes(announce) +
           ")\n"
           "print('" +
           std::string(marker) +
           "', flush=True)\n"
           "expected = " +
           pythonBytes(request) +
           "\n"
           "got = b''\n"
           "while len(got) < len(expected):\n"
           "    chunk = os.read(fd, len(expected) - len(got))\n"
           "    if not chunk:\n"
           "        sys.exit('event channel closed before the request')\n"
           "    got += chunk\n"
           "if got != expected:\n"
           "    sys.exit('unexpected request ' + got.hex())\n" +
           std::string(then) + "\n";
}

} // namespace app::verification
