/*
 * Names of the SFTP status codes and of the reasons a session ends (see sftp_error.h).
 */
#include "ssh/sftp/sftp_error.h"

#include <array>

namespace ssh::sftp {
namespace {

constexpr std::array<std::string_view, 9> kStatusNames{
    "ok",          "end of file",   "no such file",    "permission denied",     "failure",
    "bad message", "no connection", "connection lost", "operation unsupported",
};

struct ErrorRow {
    SftpError code;
    std::string_view name;
};

constexpr std::array<ErrorRow, 10> kErrors{{
    {SftpError::None, "no error"},
    {SftpError::ConnectionLost, "connection lost"},
    {SftpError::SubsystemRefused, "the server refused the SFTP subsystem"},
    {SftpError::MessageTooLarge, "message too large"},
    {SftpError::Malformed, "malformed message"},
    {SftpError::UnknownId, "reply to no outstanding request"},
    {SftpError::WrongReply, "reply of the wrong type"},
    {SftpError::DataTooLong, "more data than asked for"},
    {SftpError::UnsupportedVersion, "unsupported SFTP version"},
    {SftpError::ByApplication, "closed by the application"},
}};

} // namespace

StatusCode statusCode(uint32_t wire)
{
    return wire < kStatusNames.size() ? static_cast<StatusCode>(wire) : StatusCode::Failure;
}

std::string_view statusName(StatusCode code) { return kStatusNames[static_cast<uint32_t>(code)]; }

std::string_view errorName(SftpError e)
{
    for (const auto &r : kErrors)
        if (r.code == e)
            return r.name;
    return kErrors[0].name;
}

} // namespace ssh::sftp
