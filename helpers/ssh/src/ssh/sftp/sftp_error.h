/*
 * The SFTP layer's failure values, carried up beside base/error.h's: StatusCode is what a request
 * answers (the server's STATUS codes, closed: an unknown code is a plain failure), SftpError is why
 * a whole SFTP session ended. SftpClient::end (sftp_client.cpp) is the one place that turns an
 * SftpError into an ended session and its event line.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ssh::sftp {

enum class StatusCode : uint32_t {
    ok = 0,
    eof = 1,
    noSuchFile = 2,
    permissionDenied = 3,
    failure = 4,
    badMessage = 5,
    noConnection = 6,
    connectionLost = 7, // also what every outstanding request hears when the session ends
    opUnsupported = 8,
};

// The server's code as one of ours: codes beyond the known ones are a plain failure.
StatusCode statusCode(uint32_t wire);
std::string_view statusName(StatusCode code);

// A request's answer: the code and the server's text, already sanitised.
struct Status {
    StatusCode code = StatusCode::ok;
    std::string message;
    bool ok() const { return code == StatusCode::ok; }
};

enum class SftpError : uint8_t {
    none,
    connectionLost, // the stream below closed or failed
    subsystemRefused, // the server would not start the subsystem
    messageTooLarge, // a length above our message cap
    malformed, // a field that does not fit, a bound broken, or trailing bytes
    unknownId, // a reply to no outstanding request
    wrongReply, // a reply of a type its request does not take
    dataTooLong, // more data than a READ asked for
    unsupportedVersion, // the server speaks another version than 3
    byApplication, // the caller closed the session
};

std::string_view errorName(SftpError e);

} // namespace ssh::sftp
