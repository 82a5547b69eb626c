/*
 * The resume file (resume_file.h): one "name value" line per field in a fixed order, between a
 * version line and "end", so a file cut short anywhere is refused. The remote path is hex, so
 * no byte of it can break a line.
 */
#include "vosk/resume_file.h"

#include "helper/helper_exit.h"
#include "kit/files/private_session_file.h"
#include "vosk/local_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>
#include <vector>

namespace vosk {

namespace {

constexpr std::string_view kVersionLine = "kestrune-copy-resume 1";
constexpr std::string_view kEndLine = "end";
constexpr std::string_view kHexDigits = "0123456789abcdef";

[[noreturn]] void damaged(const std::string &why)
{
    throw helper::FatalError("The resume file cannot be used (" + why +
                             "); the partial data was left as it is.");
}

std::string hex(const std::string &bytes)
{
    std::string text;
    for (unsigned char c : bytes) {
        text += kHexDigits[c >> 4];
        text += kHexDigits[c & 15];
    }
    return text;
}

std::string unhex(std::string_view text)
{
    if (text.size() % 2 != 0 || text.size() > 2 * kMaxRemotePath)
        damaged("bad remote path");
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        std::size_t high = kHexDigits.find(text[i]), low = kHexDigits.find(text[i + 1]);
        if (high == std::string_view::npos || low == std::string_view::npos)
            damaged("bad remote path");
        bytes += static_cast<char>(high << 4 | low);
    }
    if (bytes.empty() || bytes[0] != '/' || bytes.find('\0') != std::string::npos)
        damaged("bad remote path");
    return bytes;
}

std::uint64_t number(std::string_view text)
{
    std::uint64_t value = 0;
    // Plain decimal digits only: no sign, no space, no leading zero but "0" itself.
    bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos &&
                  (text.size() == 1 || text[0] != '0');
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (!digits || error != std::errc() || end != text.data() + text.size())
        damaged("bad number");
    return value;
}

// The lines of text, each ended by "\n"; the last one must be ended too.
std::vector<std::string_view> lines(std::string_view text)
{
    std::vector<std::string_view> found;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        if (end == std::string_view::npos)
            damaged("cut short");
        found.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return found;
}

class FieldReader {
public:
    explicit FieldReader(std::vector<std::string_view> lines) : lines_(std::move(lines)) {}

    void expect(std::string_view line)
    {
        if (next() != line)
            damaged(line == kEndLine ? "cut short" : "unknown format");
    }
    std::string_view field(std::string_view name)
    {
        std::string_view line = next();
        if (line.size() <= name.size() || line.substr(0, name.size()) != name || line[name.size()] != ' ')
            damaged("missing " + std::string(name));
        return line.substr(name.size() + 1);
    }
    std::uint64_t numberField(std::string_view name) { return number(field(name)); }
    void finish()
    {
        if (at_ != lines_.size())
            damaged("unexpected lines after its end");
    }

private:
    std::string_view next()
    {
        if (at_ == lines_.size())
            damaged("cut short");
        return lines_[at_++];
    }

    std::vector<std::string_view> lines_;
    std::size_t at_ = 0;
};

} // namespace

std::string ResumeRecord::encode() const
{
    auto line = [](std::string_view name, const std::string &value) {
        return std::string(name) + " " + value + "\n";
    };
    return std::string(kVersionLine) + "\n" +
           line("direction", direction == Direction::upload ? "upload" : "download") +
           line("remote-path", hex(remotePath)) + line("remote-size", std::to_string(remoteSize)) +
           line("remote-mtime", std::to_string(remoteMtime)) +
           line("local-device", std::to_string(localDevice)) +
           line("local-inode", std::to_string(localInode)) + line("local-size", std::to_string(localSize)) +
           line("local-mtime", std::to_string(localMtime)) + line("committed", std::to_string(committed)) +
           std::string(kEndLine) + "\n";
}

ResumeRecord ResumeRecord::decode(const std::string &text)
{
    FieldReader reader(lines(text));
    reader.expect(kVersionLine);
    ResumeRecord record;
    std::string_view direction = reader.field("direction");
    if (direction != "upload" && direction != "download")
        damaged("bad direction");
    record.direction = direction == "upload" ? Direction::upload : Direction::download;
    record.remotePath = unhex(reader.field("remote-path"));
    record.remoteSize = reader.numberField("remote-size");
    record.remoteMtime = reader.numberField("remote-mtime");
    record.localDevice = reader.numberField("local-device");
    record.localInode = reader.numberField("local-inode");
    record.localSize = reader.numberField("local-size");
    record.localMtime = reader.numberField("local-mtime");
    record.committed = reader.numberField("committed");
    reader.expect(kEndLine);
    reader.finish();
    // What was committed can never lie past the end of the file it came from.
    std::uint64_t source = record.direction == Direction::upload ? record.localSize : record.remoteSize;
    if (record.committed > source)
        damaged("committed bytes past the end of the source");
    return record;
}

ResumeRecord ResumeRecord::load(const std::string &path)
{
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0)
        damaged(std::string("cannot be read: ") + std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        damaged("not a regular file");
    std::string text(kMaxResumeFile + 1, '\0');
    std::size_t filled = 0;
    while (filled < text.size()) {
        ssize_t n = ::read(file.get(), text.data() + filled, text.size() - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            damaged(std::string("cannot be read: ") + std::strerror(errno));
        if (n == 0)
            break;
        filled += static_cast<std::size_t>(n);
    }
    if (filled > kMaxResumeFile)
        damaged("too large");
    text.resize(filled);
    return decode(text);
}

void ResumeRecord::store(const std::string &path) const
{
    try {
        kit::PrivateSessionFile::write(encode(), path);
    } catch (const std::system_error &error) {
        throw helper::FatalError(std::string("Cannot record the partial transfer: ") + error.what() + ".");
    }
}

} // namespace vosk
