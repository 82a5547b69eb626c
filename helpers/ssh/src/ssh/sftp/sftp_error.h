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
    Ok = 0,
    Eof = 1,
    NoSuchFile = 2,
    PermissionDenied = 3,
    Failure = 4,
    BadMessage = 5,
    NoConnection = 6,
    ConnectionLost = 7, // also what every outstanding request hears when the session ends
    OpUnsupported = 8,
};

// The server's code as one of ours: codes beyond the known ones are a plain failure.
StatusCode statusCode(uint32_t wire);
std::string_view statusName(StatusCode code);

// A request's answer: the code and the server's text, already sanitised.
struct Status {
    StatusCode code = StatusCode::Ok;
    std::string message;
    bool ok() const { return code == StatusCode::Ok; }
};

enum class SftpError : uint8_t {
    None,
    ConnectionLost, // the stream below closed or failed
    SubsystemRefused, // the server would not start the subsystem
    MessageTooLarge, // a length above our message cap
    Malformed, // a field that does not fit, a bound broken, or trailing bytes
    UnknownId, // a reply to no outstanding request
    WrongReply, // a reply of a type its request does not take
    DataTooLong, // more data than a READ asked for
    UnsupportedVersion, // the server speaks another version than 3
    ByApplication, // the caller closed the session
};

std::string_view errorName(SftpError e);

} // namespace ssh::sftp
