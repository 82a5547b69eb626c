/*
 * FixtureFile::read (fixture_file.h): opened without following a link, checked to be a regular
 * file, read up to the limit, parsed by nlohmann-json and, for read(), required to be an object.
 */
#include "app/verification/core/fixture_file.h"

#include "kit/files/posix_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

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
        throw FixtureFileError("The fixture file " + name + " is not a regular file.");
    std::optional<std::string> text;
    try {
        text = kit::posix::readAtMost(file.get(), sizeLimit, "read " + name);
    } catch (const std::system_error &error) {
        throw FixtureFileError("The fixture file " + name + " cannot be read: " + error.what() + ".");
    }
    if (!text)
        throw FixtureFileError("The fixture file " + name + " is larger than " + std::to_string(sizeLimit) +
                               " bytes.");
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

} // namespace app::verification
