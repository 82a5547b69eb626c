/*
 * Reading and writing connections.json (profile_store.h): the document is one object with
 * "version" and "connections", written pretty-printed with sorted keys (json_coding.h), versioned
 * by session_archive.h and replaced through private_session_file.h. Both open the folder first and
 * go on only when it is private (posix::isPrivateFolder); the file is opened relative to it. The
 * full load with its refusals is loaded_profiles.h.
 */
#include "kit/records/profile_store.h"

#include "kit/records/loaded_profiles.h"

#include "kit/files/posix_file.h"
#include "kit/files/private_session_file.h"
#include "kit/base/profile_error.h"
#include "kit/records/session_admission.h"
#include "kit/records/session_archive.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace kit {

namespace {

using posix::Descriptor;

const char *const unsafeFolder =
    "The folder that holds the connection file must belong to you and be writable by you alone.";
const char *const unsafeFile =
    "The connection file must be a regular file of at most 10 MB, not a symbolic link.";

std::filesystem::path folderOf(const std::filesystem::path &file)
{
    auto folder = file.parent_path();
    return folder.empty() ? "." : folder;
}

// The file's folder, checked; nothing when it does not exist.
std::optional<Descriptor> openDataFolder(const std::filesystem::path &path)
{
    Descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid()) {
        if (errno == ENOENT)
            return std::nullopt;
        if (errno != ELOOP && errno != ENOTDIR)
            posix::throwErrno(errno, "Cannot open the folder " + path.string());
    }
    if (!folder.valid() || !posix::isPrivateFolder(folder.get()))
        throw ProfileError(unsafeFolder);
    return folder;
}

// The whole file, or nothing when there is no file; never through a link, never past the cap.
std::optional<std::string> readFile(int folder, const std::filesystem::path &path)
{
    Descriptor file(
        ::openat(folder, path.filename().c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!file.valid()) {
        if (errno == ENOENT)
            return std::nullopt;
        if (errno == ELOOP)
            throw ProfileError(unsafeFile);
        posix::throwErrno(errno, "Cannot open " + path.string());
    }
    struct stat st;
    if (::fstat(file.get(), &st) != 0)
        posix::throwErrno(errno, "Cannot read " + path.string());
    if (S_ISDIR(st.st_mode)) // reading it fails as reading always has
        posix::throwErrno(EISDIR, "Cannot read " + path.string());
    if (!S_ISREG(st.st_mode) || static_cast<std::uintmax_t>(st.st_size) > ProfileStore::maximumFileBytes)
        throw ProfileError(unsafeFile);
    auto bytes =
        posix::readAtMost(file.get(), ProfileStore::maximumFileBytes, "Cannot read " + path.string());
    if (!bytes)
        throw ProfileError(unsafeFile); // it grew after fstat
    return bytes;
}

// The file's own sentence for text that is not a stored document (json_coding.h), never the
// parser's: the parser counts the bytes it read up to where it stopped (one past the end at an
// early end), and the line and column are counted from them; a bound passed names no place.
[[noreturn]] void throwNotJson(std::string_view text, std::size_t bytesRead)
{
    if (bytesRead == 0 || bytesRead > text.size() + 1)
        throw ProfileError("The connection file is not valid JSON.");
    const std::string_view before = text.substr(0, bytesRead - 1);
    const auto line = std::ranges::count(before, '\n') + 1;
    const auto lineStart = before.rfind('\n');
    const auto column = before.size() - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    throw ProfileError("The connection file is not valid JSON at line " + std::to_string(line) + ", column " +
                       std::to_string(column) + ".");
}

LoadedProfiles decodeDocument(const Json &document)
{
    JsonObject o(document, "");
    // The version first: a newer file may hold values this version cannot decode.
    auto version = o.required<std::int64_t>("version");
    if (version < SessionArchive::oldestReadableVersion)
        throw ProfileError("This connection file is not a Kestrune sessions file of a known version.");
    if (version > SessionArchive::newestVersion)
        throw ProfileError("This connection file was created by a newer version of Kestrune.");
    LoadedProfiles loaded;
    SessionAdmission admission;
    for (auto &profile : o.required<std::vector<ConnectionProfile>>("connections")) {
        if (auto refusal = admission.refusal(profile))
            loaded.refusals.push_back("The saved session \u201c" + SessionAdmission::shownName(profile) +
                                      "\u201d was not loaded: " + *refusal);
        else
            loaded.profiles.push_back(std::move(profile));
    }
    return loaded;
}

} // namespace

std::vector<ConnectionProfile> ProfileStore::load() const { return loadProfiles(*this).profiles; }

LoadedProfiles loadProfiles(const ProfileStore &store)
{
    const auto &url = store.url();
    auto folder = openDataFolder(folderOf(url));
    auto bytes = folder ? readFile(folder->get(), url) : std::nullopt;
    if (!bytes)
        return {}; // a first start
    return decodeProfiles(*bytes);
}

LoadedProfiles decodeProfiles(std::string_view text)
{
    try {
        return decodeDocument(readStoredJson(text));
    } catch (const UnreadableJson &error) {
        throwNotJson(text, error.byte());
    } catch (const Json::exception &) {
        throwNotJson(text, 0); // whatever else the JSON library refuses, in the file's own words
    }
}

void ProfileStore::save(const std::vector<ConnectionProfile> &profiles) const
{
    posix::createFolders(folderOf(url_));
    auto folder = openDataFolder(folderOf(url_));
    if (!folder)
        posix::throwErrno(ENOENT, "Cannot open the folder " + folderOf(url_).string());
    // Replacing a link would cut it off from the file the user keeps elsewhere.
    struct stat st;
    if (::fstatat(folder->get(), url_.filename().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(st.st_mode))
        throw ProfileError(unsafeFile);
    Json document = {
        {"version", SessionArchive::formatVersion(profiles)},
        {"connections", encodeJson(profiles)},
    };
    PrivateSessionFile::write(prettyJsonText(document), folder->get(), url_.filename().string());
}

} // namespace kit
