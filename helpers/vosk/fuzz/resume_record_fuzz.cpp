/*
 * The resume record as vosk reads it back from a file anyone with the folder's access may have
 * changed: refused whole with one FatalError, or a record whose committed bytes lie within the
 * source it names and which reads back the same once written out again.
 */
#include "helper/helper_exit.h"
#include "vosk/resume_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    if (size > vosk::kMaxResumeFile)
        return 0;
    vosk::ResumeRecord record;
    try {
        record = vosk::ResumeRecord::decode(std::string(reinterpret_cast<const char *>(bytes), size));
    } catch (const helper::FatalError &) {
        return 0;
    }
    const auto source = record.direction == vosk::Direction::upload ? record.localSize : record.remoteSize;
    require(record.committed <= source);
    const std::string written = record.encode();
    require(vosk::ResumeRecord::decode(written).encode() == written);
    return 0;
}
