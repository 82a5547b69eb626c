/*
 * The agent scenarios' fixture files (agent_fixture_files.h), over kit's POSIX pieces.
 */
#include "app/verification/agent/agent_fixture_files.h"

#include "kit/files/posix_file.h"

#include <cerrno>
#include <fcntl.h>

namespace app::verification {

namespace {

constexpr std::size_t keyFileLimit = 1'048'576;

const kit::posix::ChosenFileRefusals keyFileRefusals{
    .unopenable = std::nullopt,
    .notRegular = "A disposable key path is no regular file",
    .oversized = "A disposable key file is larger than 1 MiB",
    .tooLarge = "A disposable key file grew past 1 MiB",
};

} // namespace

void writeNewFile(const std::filesystem::path &path, std::string_view bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        kit::posix::throwErrno(errno, "Cannot create " + path.string());
    kit::posix::Descriptor file(fd);
    kit::posix::writeAll(file.get(), bytes, "Cannot write " + path.string());
    file.close("Cannot write " + path.string());
}

std::vector<std::string> readKeyFiles(const std::vector<std::filesystem::path> &paths)
{
    std::vector<std::string> contents;
    for (const std::filesystem::path &path : paths)
        contents.push_back(kit::posix::readChosenFile(path, keyFileLimit, keyFileRefusals));
    return contents;
}

void moveWithoutReplacing(const std::filesystem::path &from, const std::filesystem::path &to)
{
    const int error = kit::posix::renameExclusive(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str());
    if (error != 0)
        kit::posix::throwErrno(error, "Cannot move " + from.string() + " to " + to.string());
}

bool holdsOnlySocket(const std::filesystem::path &folder)
{
    const kit::posix::Descriptor opened = kit::posix::openFolderAt(AT_FDCWD, folder.c_str());
    if (!opened.valid())
        kit::posix::throwErrno(errno, "Cannot open " + folder.string());
    return kit::posix::folderNames(opened.get(), "Cannot list " + folder.string()) ==
           std::vector<std::string>{"agent.sock"};
}

} // namespace app::verification
