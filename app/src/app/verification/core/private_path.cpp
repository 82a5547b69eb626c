/*
 * The private-path rule (private_path.h), over kit's private-folder check.
 */
#include "app/verification/core/private_path.h"

#include "kit/files/posix_file.h"

#include <tidewell/agent_folder.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace app::verification {

namespace {

constexpr std::string_view root = tidewell::kTemporaryRoot;

bool isControl(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

// True when the folder exists and passes, or is missing; false for anything else.
bool isPrivateOrMissing(const std::filesystem::path &folder)
{
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0)
        return errno == ENOENT;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    kit::posix::Descriptor descriptor(fd);
    return kit::posix::isPrivateFolder(descriptor.get());
}

} // namespace

PathVerdict privatePathVerdict(std::string_view path)
{
    for (const char c : path)
        if (isControl(c))
            return PathVerdict::controlCharacter;
    if (path.size() <= root.size() + 1 || !path.starts_with(root) || path[root.size()] != '/')
        return PathVerdict::outsideRoot;
    std::string_view rest = path.substr(root.size() + 1);
    for (;;) {
        const std::size_t slash = rest.find('/');
        const std::string_view component = rest.substr(0, slash);
        if (component.empty())
            return PathVerdict::emptyComponent;
        if (component == "." || component == "..")
            return PathVerdict::dotComponent;
        if (slash == std::string_view::npos)
            return PathVerdict::accepted;
        rest.remove_prefix(slash + 1);
    }
}

bool isPrivateDataFolder(const std::filesystem::path &folder)
{
    // The shared root itself is no private folder, and nothing outside it is.
    if (!isPrivatePath(folder.native()))
        return false;
    std::filesystem::path prefix(root);
    for (const auto &component : folder.lexically_relative(prefix)) {
        prefix /= component;
        if (!isPrivateOrMissing(prefix))
            return false;
    }
    return true;
}

} // namespace app::verification
