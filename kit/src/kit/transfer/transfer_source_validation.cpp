/*
 * The upload source walk (transfer_source_validation.h): a stack of (path, depth) pairs, items
 * examined with lstat and listed through a descriptor opened without following a link.
 */
#include "kit/transfer/transfer_source_validation.h"

#include "kit/files/posix_file.h"
#include "kit/base/profile_error.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kit::TransferSourceValidation {

namespace {

const char *const unsupported = "Upload sources must be readable regular files or folders. Symbolic "
                                "links and special files are not supported.";

[[noreturn]] void tooMany(std::size_t entries, const std::string &more)
{
    throw ProfileError("Use at most " + std::to_string(entries) + " folder entries" + more + " per upload.");
}

std::vector<std::string> childrenOf(const std::string &folder)
{
    posix::Descriptor fd = posix::openFolderAt(AT_FDCWD, folder.c_str());
    if (!fd.valid())
        posix::throwErrno(errno, folder);
    return posix::folderNames(fd.get(), folder);
}

} // namespace

void validateSources(const FileTransferRequest &request, std::size_t maximumEntries, std::size_t maximumDepth)
{
    std::vector<std::pair<std::string, std::size_t>> stack;
    for (const auto &file : request.localFiles())
        stack.emplace_back(file.native(), 0);
    std::size_t count = 0;
    while (!stack.empty()) {
        auto [path, depth] = std::move(stack.back());
        stack.pop_back();
        if (++count > maximumEntries || depth > maximumDepth)
            tooMany(maximumEntries, " and " + std::to_string(maximumDepth) + " directory levels");

        struct stat st;
        if (::lstat(path.c_str(), &st) != 0)
            posix::throwErrno(errno, path);
        if (::access(path.c_str(), R_OK) != 0)
            throw ProfileError(unsupported);
        if (S_ISREG(st.st_mode)) {
            if (request.recursive && depth == 0 && request.additionalLocalFiles.empty())
                throw ProfileError("Choose a folder for recursive upload.");
            continue;
        }
        if (!request.recursive || !S_ISDIR(st.st_mode))
            throw ProfileError(unsupported);

        const std::vector<std::string> children = childrenOf(path);
        if (count + stack.size() + children.size() > maximumEntries)
            tooMany(maximumEntries, "");
        const std::string prefix = path.ends_with('/') ? path : path + "/";
        for (const std::string &child : children)
            stack.emplace_back(prefix + child, depth + 1);
    }
}

void validate(const FileTransferRequest &request)
{
    request.validate();
    if (request.direction == TransferDirection::upload)
        validateSources(request, entryLimit, depthLimit);
}

} // namespace kit::TransferSourceValidation
