/*
 * Sessions files of any bytes: decoding returns an archive or throws one ProfileError, nothing
 * else, and the file an archive writes reads back to an archive that writes the same file.
 */
#include "kit/base/profile_error.h"
#include "kit/records/session_archive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

using namespace kit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    std::string written;
    try {
        const auto archive =
            SessionArchive::decode(std::string_view(reinterpret_cast<const char *>(bytes), size));
        written = archive.encoded(); // refused only above 10 MB
    } catch (const ProfileError &) {
        return 0;
    }
    if (SessionArchive::decode(written).encoded() != written)
        std::abort();
    return 0;
}
