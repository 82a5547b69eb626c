/*
 * Names of the SFTP status codes and of the reasons a session ends (see sftp_error.h).
 */
#include "ssh/sftp/sftp_error.h"

#include <array>

namespace ssh::sftp {
namespace {

constexpr std::array<std::string_view, 9> statusNames{
    "ok",          "end of file",   "no such file",    "permission denied",     "failure",
    "bad message", "no connection", "connection lost", "operation unsupported",
};

struct ErrorRow {
    SftpError code;
    std::string_view name;
};

constexpr std::array<ErrorRow, 10> errors{{
    {SftpError::none, "no error"},
    {SftpError::connectionLost, "connection lost"},
    {SftpError::subsystemRefused, "the server refused the SFTP subsystem"},
    {SftpError::messageTooLarge, "message too large"},
    {SftpError::malformed, "malformed message"},
    {SftpError::unknownId, "reply to no outstanding request"},
    {SftpError::wrongReply, "reply of the wrong type"},
    {SftpError::dataTooLong, "more data than asked for"},
    {SftpError::unsupportedVersion, "unsupported SFTP version"},
    {SftpError::byApplication, "closed by the application"},
}};

} // namespace

StatusCode statusCode(uint32_t wire)
{
    return wire < statusNames.size() ? static_cast<StatusCode>(wire) : StatusCode::failure;
}

std::string_view statusName(StatusCode code) { return statusNames[static_cast<uint32_t>(code)]; }

std::string_view errorName(SftpError e)
{
    for (const auto &r : errors)
        if (r.code == e)
            return r.name;
    return errors[0].name;
}

} // namespace ssh::sftp
