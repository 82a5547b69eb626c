/*
 * HostKeyTrustStore (host_key_trust_store.h): the lock on "sshhostkeys.lock", the checked read of
 * the trust file and its replacement through a staged private file (private_session_file.h),
 * all relative to the storage folder's descriptor (posix_file.h).
 */
#include "kit/trust/host_key_trust_store.h"

#include "kit/files/posix_file.h"
#include "kit/files/private_session_file.h"
#include "kit/base/profile_error.h"
#include "kit/text/text_checks.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace kit {

namespace {

using posix::Descriptor;

const char *const unsafe = "Unable to access host-key trust safely. Check permissions and review again.";

[[noreturn]] void refuseUnsafe() { throw ProfileError(unsafe); }

bool ownedByUser(const struct stat &st) { return st.st_uid == ::getuid(); }

// The storage folder, checked: ours and writable by nobody else.
Descriptor openStorageFolder(const std::filesystem::path &directory)
{
    Descriptor folder(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid() || !posix::isPrivateFolder(folder.get()))
        refuseUnsafe();
    return folder;
}

// The lock file, locked; the lock goes with the descriptor.
Descriptor takeLock(int folder)
{
    Descriptor lock(::openat(folder, std::string(HostKeyTrustStore::lockFileName).c_str(),
                             O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    struct stat st;
    if (!lock.valid() || ::fstat(lock.get(), &st) != 0 || !S_ISREG(st.st_mode) || !ownedByUser(st) ||
        st.st_nlink != 1)
        refuseUnsafe();
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            throw ProfileError("Host-key trust is busy. Wait for the other operation, then review again.");
        refuseUnsafe();
    }
    return lock;
}

// Runs body(folder descriptor) under the lock; closing the descriptors releases it.
template <typename Body>
auto locked(const std::filesystem::path &directory, Body body)
{
    posix::createFolders(directory);
    Descriptor folder = openStorageFolder(directory);
    Descriptor lock = takeLock(folder.get());
    return body(folder.get());
}

TrustFileContents readTrustFile(int folder)
{
    Descriptor file(::openat(folder, std::string(HostKeyTrustStore::trustFileName).c_str(),
                             O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!file.valid()) {
        if (errno == ENOENT)
            return std::nullopt;
        refuseUnsafe();
    }
    struct stat st;
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) || !ownedByUser(st) || st.st_nlink != 1 ||
        static_cast<std::uintmax_t>(st.st_size) > HostKeyTrustStore::maximumFileBytes)
        refuseUnsafe();
    std::optional<std::string> bytes;
    try {
        bytes = posix::readAtMost(file.get(), HostKeyTrustStore::maximumFileBytes,
                                  "read"); // it may grow after fstat
    } catch (const std::system_error &) {
        refuseUnsafe();
    }
    if (!bytes)
        refuseUnsafe();
    return bytes;
}

void replaceTrustFile(int folder, const TrustFileContents &contents)
{
    const std::string name(HostKeyTrustStore::trustFileName);
    if (!contents) {
        if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT)
            refuseUnsafe();
        return;
    }
    try {
        PrivateSessionFile::write(*contents, folder, name, HostKeyTrustStore::stagingPrefix);
    } catch (const std::system_error &) {
        refuseUnsafe();
    }
}

// Each identity's stored keys, in file order: the text before a line's first space names the
// identity (lines without a space, or with a non-ASCII identity, name none).
std::map<std::string, std::vector<std::string_view>, std::less<>> indexLines(std::string_view file)
{
    std::map<std::string, std::vector<std::string_view>, std::less<>> index;
    while (!file.empty()) {
        std::size_t end = std::min(file.find('\n'), file.size());
        std::string_view line = file.substr(0, end);
        file.remove_prefix(std::min(end + 1, file.size()));
        std::size_t space = line.find(' ');
        if (space == std::string_view::npos)
            continue;
        std::string_view identity = line.substr(0, space);
        if (text::allBytes(identity, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            index[std::string(identity)].push_back(line.substr(space + 1));
    }
    return index;
}

HostKeyTrustReview::Status statusOf(const ImportedHostKey &key, const std::vector<std::string_view> *stored)
{
    using Status = HostKeyTrustReview::Status;
    if (!stored)
        return Status::newKey;
    for (std::string_view value : *stored)
        if (value != key.cache)
            return Status::conflict;
    return Status::identical;
}

bool inAlphabet(std::string_view value, std::string_view punctuation)
{
    return !value.empty() && text::allBytes(value, [&](char c) {
        return text::isAsciiAlphanumeric(c) || punctuation.find(c) != std::string_view::npos;
    });
}

// A line the helpers' lookup reads as this key alone: a forged type, host or cache text could
// otherwise end the line early or start another identity.
bool writesOneLine(const ImportedHostKey &key)
{
    return inAlphabet(key.type, "-") && inAlphabet(key.host, "-._:") &&
           key.cache.find_first_of(" \r\n") == std::string::npos;
}

} // namespace

std::vector<ImportedHostKey> HostKeyTrustReview::additions() const
{
    std::vector<ImportedHostKey> keys;
    for (const Row &row : rows)
        if (row.status == Status::newKey)
            keys.push_back(row.key);
    return keys;
}

HostKeyTrustReview HostKeyTrustStore::review(const std::vector<ImportedHostKey> &keys) const
{
    return locked(directory_, [&](int folder) {
        HostKeyTrustReview result{{}, readTrustFile(folder)};
        auto index = indexLines(result.snapshot ? *result.snapshot : std::string_view());
        for (const ImportedHostKey &key : keys) {
            auto found = index.find(key.id());
            result.rows.push_back({key, statusOf(key, found == index.end() ? nullptr : &found->second)});
        }
        return result;
    });
}

HostKeyTrustChange HostKeyTrustStore::apply(const HostKeyTrustReview &review, bool approved,
                                            bool approvedLegacyDSA) const
{
    std::vector<ImportedHostKey> additions = review.additions();
    if (!approved || additions.empty())
        throw ProfileError("Verify the fingerprints and explicitly approve importing new trust first.");
    if (!approvedLegacyDSA && std::any_of(additions.begin(), additions.end(),
                                          [](const ImportedHostKey &k) { return k.usesLegacyDSA(); }))
        throw ProfileError("Explicitly approve adding the legacy DSA keys in this review.");
    if (!std::all_of(additions.begin(), additions.end(), writesOneLine))
        throw ProfileError("Unsupported host-key identity or key data.");
    return locked(directory_, [&](int folder) {
        if (readTrustFile(folder) != review.snapshot)
            throw ProfileError("Host-key trust changed after review. Cancel and review the file "
                               "again; nothing was imported.");
        std::string contents = review.snapshot.value_or("");
        if (!contents.empty() && contents.back() != '\n')
            contents += '\n';
        for (const ImportedHostKey &key : additions)
            contents += key.line();
        if (contents.size() > maximumFileBytes)
            throw ProfileError("The combined trust file exceeds 10 MB; nothing was imported.");
        replaceTrustFile(folder, contents);
        return HostKeyTrustChange{review.snapshot, contents};
    });
}

HostKeyTrustChange HostKeyTrustStore::restore(const HostKeyTrustChange &change) const
{
    return locked(directory_, [&](int folder) {
        if (readTrustFile(folder) != change.after)
            throw ProfileError("Unable to undo trust import after later trust changes. Current "
                               "trust has been preserved.");
        replaceTrustFile(folder, change.before);
        return HostKeyTrustChange{change.after, change.before};
    });
}

} // namespace kit
