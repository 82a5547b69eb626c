/*
 * Sessions files of any bytes, through the archive's reader and through the import review: each
 * returns or throws one ProfileError, nothing else, and the file the archive it makes writes is
 * read back by the same reader to an archive that writes the same file (an import of it skips no
 * session). The import says of each session it skips that it was skipped, and of no other.
 */
#include "kit/base/profile_error.h"
#include "kit/records/session_archive.h"
#include "kit/records/sessions_file_import.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace kit;

namespace {

// `read` takes a file and returns the file its archive writes.
template <typename Read>
void readsBack(std::string_view bytes, Read read)
{
    std::string written;
    try {
        written = read(bytes); // an archive's own file is refused only above 10 MB
    } catch (const ProfileError &) {
        return;
    }
    if (read(written) != written)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    const std::string_view file(reinterpret_cast<const char *>(bytes), size);
    readsBack(file, [](std::string_view b) { return SessionArchive::decode(b).encoded(); });
    readsBack(file, [](std::string_view b) {
        const auto imported = SessionsFileImport::decode(b);
        const auto skips =
            std::count_if(imported.notices.begin(), imported.notices.end(),
                          [](const auto &notice) { return notice.message.starts_with("Session skipped: "); });
        if (std::size_t(skips) != imported.skippedCount)
            std::abort();
        return imported.archive.encoded();
    });
    return 0;
}
