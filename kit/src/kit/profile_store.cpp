/*
 * Reading and writing connections.json (profile_store.h): the document is one object with
 * "version" and "connections", written pretty-printed with sorted keys (json_coding.h), versioned
 * by session_archive.h and replaced through private_session_file.h.
 */
#include "kit/profile_store.h"

#include "kit/posix_file.h"
#include "kit/private_session_file.h"
#include "kit/profile_error.h"
#include "kit/session_archive.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace kit {

namespace {

// The whole file, or nothing when there is no file at the path.
std::optional<std::string> readWholeFile(const std::filesystem::path &path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        posix::throwErrno(errno, "Cannot open " + path.string());
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int error = errno;
            ::close(fd);
            posix::throwErrno(error, "Cannot read " + path.string());
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

} // namespace

std::vector<ConnectionProfile> ProfileStore::load() const
{
    auto bytes = readWholeFile(url_);
    if (!bytes)
        return {}; // a first start
    Json document = Json::parse(*bytes);
    JsonObject o(document, "");
    // The version first: a newer file may hold values this version cannot decode.
    auto version = o.required<std::int64_t>("version");
    if (version < SessionArchive::oldestReadableVersion || version > SessionArchive::newestVersion)
        throw ProfileError("This connection file was created by a newer version of Kestrune.");
    return o.required<std::vector<ConnectionProfile>>("connections");
}

void ProfileStore::save(const std::vector<ConnectionProfile> &profiles) const
{
    posix::createFolders(url_.parent_path());
    Json document = {
        {"version", SessionArchive::formatVersion(profiles)},
        {"connections", encodeJson(profiles)},
    };
    PrivateSessionFile::write(prettyJsonText(document), url_);
}

} // namespace kit
