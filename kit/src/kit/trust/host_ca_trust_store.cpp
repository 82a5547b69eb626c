/*
 * HostCATrustStore (host_ca_trust_store.h) on Linux: folders are opened without following links
 * and checked by posix::isPrivateFolder (posix_file.h); the record is written by
 * private_session_file.h and moved in with posix::renameExclusive, or link and unlink where the
 * file system lacks that.
 */
#include "kit/trust/host_ca_trust_store.h"

#include "kit/files/posix_file.h"
#include "kit/files/private_session_file.h"
#include "kit/base/profile_error.h"
#include "kit/base/uuid.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

namespace {

using posix::Descriptor;

const char *const unsafe = "Unable to access host CA trust safely. Check permissions and review again.";
const char *const nameTaken = "An authority with that name already exists. The existing entry was kept.";

[[noreturn]] void refuseUnsafe() { throw ProfileError(unsafe); }

// Checks an opened folder (closing it when it fails): a directory of ours that nobody else
// may write to.
Descriptor checkedDirectory(Descriptor folder)
{
    if (!folder.valid() || !posix::isPrivateFolder(folder.get()))
        refuseUnsafe();
    return folder;
}

// The checked trust folder, or nothing when it (or, without `create`, the storage folder) is
// missing and `create` is off.
std::optional<Descriptor> openTrustDirectory(const std::filesystem::path &directory, bool create)
{
    if (create)
        posix::createFolders(directory);
    Descriptor storage = posix::openFolderAt(AT_FDCWD, directory.c_str());
    if (!storage.valid() && errno == ENOENT && !create)
        return std::nullopt;
    storage = checkedDirectory(std::move(storage));
    const std::string name(HostCATrustStore::trustFolderName);
    if (create && ::mkdirat(storage.get(), name.c_str(), 0700) != 0 && errno != EEXIST)
        refuseUnsafe();
    Descriptor trust = posix::openFolderAt(storage.get(), name.c_str());
    if (!trust.valid() && errno == ENOENT && !create)
        return std::nullopt;
    return checkedDirectory(std::move(trust));
}

// Any entry of that name, even a dangling link, takes it.
bool occupied(const std::string &name, int folder)
{
    struct stat st;
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return true;
    if (errno == ENOENT)
        return false;
    refuseUnsafe();
}

// Moves the staged record in under `name` without ever replacing an entry; false when the name
// is taken.
bool moveInExclusively(int staging, int trust, const std::string &name)
{
    const char *record = HostCATrustStore::stagedRecordName.data();
    const int error = posix::renameExclusive(staging, record, trust, name.c_str());
    if (error == 0)
        return true;
    if (error == EEXIST)
        return false;
    if (error != EINVAL && error != ENOSYS) // anything but a file system without the flag
        refuseUnsafe();
    if (::linkat(staging, record, trust, name.c_str(), 0) != 0) {
        if (errno == EEXIST)
            return false;
        refuseUnsafe();
    }
    ::unlinkat(staging, record, 0);
    return true;
}

// Steps 5 to 7 of an apply, inside the made staging folder.
void stageAndMove(const ImportedHostCA &authority, int trust, const std::string &stagingName)
{
    Descriptor staging = checkedDirectory(posix::openFolderAt(trust, stagingName.c_str()));
    const std::string record(HostCATrustStore::stagedRecordName);
    try {
        PrivateSessionFile::write(authority.fileContents(), staging.get(), record);
        if (!moveInExclusively(staging.get(), trust, HostCATrustStore::fileName(authority)))
            throw ProfileError(nameTaken);
    } catch (...) {
        ::unlinkat(staging.get(), record.c_str(), 0);
        throw;
    }
}

} // namespace

std::string HostCATrustStore::fileName(const ImportedHostCA &authority)
{
    std::string name;
    for (char c : authority.name)
        name += c == ' ' ? std::string("%20") : std::string(1, c);
    return name;
}

std::vector<HostCATrustRow> HostCATrustStore::review(const std::vector<ImportedHostCA> &authorities) const
{
    std::optional<Descriptor> trust = openTrustDirectory(directory_, false);
    std::vector<HostCATrustRow> rows;
    for (const ImportedHostCA &authority : authorities)
        rows.push_back({authority, trust && occupied(fileName(authority), trust->get())});
    return rows;
}

void HostCATrustStore::apply(const HostCATrustRow &row, bool approved,
                             const std::function<bool(const ImportedHostCA &)> &validate) const
{
    if (!approved || row.alreadyExists || !validate(row.authority))
        throw ProfileError("Verify the selected authority and explicitly approve adding trust.");
    Descriptor trust = std::move(*openTrustDirectory(directory_, true));
    if (occupied(fileName(row.authority), trust.get()))
        throw ProfileError(nameTaken);
    const std::string stagingName = std::string(stagingPrefix) + Uuid::random().text();
    if (::mkdirat(trust.get(), stagingName.c_str(), 0700) != 0)
        refuseUnsafe();
    try {
        stageAndMove(row.authority, trust.get(), stagingName);
    } catch (...) {
        ::unlinkat(trust.get(), stagingName.c_str(), AT_REMOVEDIR);
        throw;
    }
    ::unlinkat(trust.get(), stagingName.c_str(), AT_REMOVEDIR);
}

} // namespace kit
