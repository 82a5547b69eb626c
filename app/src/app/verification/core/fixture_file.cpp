/*
 * FixtureFile::read (fixture_file.h): opened without following a link, checked to be a regular
 * file, read up to the limit, parsed by nlohmann-json and, for read(), required to be an object;
 * readPrivateFixture's road from the variable to the resolved file.
 */
#include "app/verification/core/fixture_file.h"

#include "app/verification/core/private_path.h"

#include "kit/base/profile_error.h"
#include "kit/files/posix_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace app::verification {

kit::Json FixtureFile::readValue(const std::filesystem::path &path, std::size_t sizeLimit)
{
    const std::string name = path.string();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP)
            throw FixtureFileError("The fixture file " + name + " is a link.");
        throw FixtureFileError("The fixture file " + name + " cannot be opened: " + std::strerror(errno) +
                               ".");
    }
    kit::posix::Descriptor file(fd);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        throw FixtureFileError("The fixture file " + name + " is not a regular file.",
                               FixtureFileError::Reason::notRegular);
    std::optional<std::string> text;
    try {
        text = kit::posix::readAtMost(file.get(), sizeLimit, "read " + name);
    } catch (const std::system_error &error) {
        throw FixtureFileError("The fixture file " + name + " cannot be read: " + error.what() + ".");
    }
    if (!text)
        throw FixtureFileError("The fixture file " + name + " is larger than " + std::to_string(sizeLimit) +
                                   " bytes.",
                               FixtureFileError::Reason::tooLarge);
    kit::Json document = kit::Json::parse(*text, nullptr, false);
    if (document.is_discarded())
        throw FixtureFileError("The fixture file " + name + " is not valid JSON.");
    return document;
}

FixtureFile FixtureFile::read(const std::filesystem::path &path, std::size_t sizeLimit)
{
    kit::Json document = readValue(path, sizeLimit);
    if (!document.is_object())
        throw FixtureFileError("The fixture file " + path.string() + " does not hold one JSON object.");
    return FixtureFile(std::move(document));
}

namespace {

// Resolved as far as it exists; a path that cannot be resolved is refused with `notPrivate`.
std::filesystem::path resolved(const char *value, const std::string &notPrivate)
{
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(value, error);
    if (!error)
        path = std::filesystem::weakly_canonical(path, error);
    if (error)
        throw kit::ProfileError(notPrivate);
    return path;
}

// The folder is one the driver made: the prefix and its own suffix, directly under the root.
bool inFixtureFolder(const std::filesystem::path &folder, std::string_view prefix)
{
    const std::string &text = folder.native();
    return text.size() > prefix.size() && hasFixturePrefix(text, prefix) &&
           text.find('/', prefix.size()) == std::string::npos;
}

} // namespace

PrivateFixture readPrivateFixture(const char *variable, std::string_view folderPrefix, std::size_t sizeLimit,
                                  const PrivateFixtureRefusals &refusals)
{
    const char *value = std::getenv(variable);
    if (!value)
        throw kit::ProfileError(refusals.missing);
    const std::filesystem::path path = resolved(value, refusals.notPrivate);
    const std::filesystem::path folder = path.parent_path();
    if (!isPrivatePath(path.native()) || !inFixtureFolder(folder, folderPrefix) ||
        !isPrivateDataFolder(folder))
        throw kit::ProfileError(refusals.notPrivate);
    try {
        return {FixtureFile::read(path, sizeLimit), folder};
    } catch (const FixtureFileError &error) {
        if (error.reason() == FixtureFileError::Reason::unusable)
            throw;
        throw kit::ProfileError(refusals.invalid);
    }
}

bool liesDirectlyIn(const std::string &path, const std::filesystem::path &folder)
{
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::absolute(path, error);
    if (!error)
        resolved = std::filesystem::weakly_canonical(resolved, error);
    return !error && resolved.parent_path() == folder;
}

} // namespace app::verification
