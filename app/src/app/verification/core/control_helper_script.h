/*
 * The python3 text of a fake helper for a native control (repeat key exchange, serial Break):
 * the common opening every such helper shares, in which it announces the control on the event
 * channel, prints its marker line and insists on exactly one request frame, followed by the
 * caller's own lines. Frames are given as bytes and written as Python byte literals, so the
 * script carries exactly the bytes the caller built.
 */
#pragma once

#include <string>
#include <string_view>

namespace app::verification {

// A Python bytes literal of exactly these bytes, every byte escaped: b'\x00\x04'.
std::string pythonBytes(std::string_view bytes);

// "time.sleep(<seconds>)" as a script line, the seconds in decimal.
std::string pythonSleep(double seconds);

// The channel descriptor taken from TIDEWELL_EVENT_FD as `fd`; `announce` written; `marker`
// printed on its own line and flushed; then reads until it holds as many bytes as `request`
// and ends with an error unless they are exactly those; then `then`, a newline-separated list
// of top-level statements that may use `os`, `time` and `fd`.
std::string controlHelperScript(std::string_view announce, std::string_view marker, std::string_view request,
                                std::string_view then);

} // namespace app::verification
