/*
 * Reading a registry export (windows_registry.h): size, decoding, lines, then one walk over the
 * lines that joins continued binary values and reads each header, section and value line. Lines
 * are read as grapheme clusters (unicode_text.h), so a quote, backslash or bracket followed by a
 * combining mark is a different character, never syntax.
 */
#include "kit/windows/windows_registry.h"

#include "kit/base/profile_error.h"
#include "kit/text/unicode_text.h"
#include "text/peer_text.h"

#include <optional>
#include <unordered_set>

namespace kit {

namespace {

using Clusters = std::vector<std::string_view>;
using Section = WindowsRegistry::Section;
using Value = WindowsRegistry::Value;

constexpr std::string_view tooManySettings = "The Registry export contains too many settings.";

// The line error; lines are counted from 1.
ProfileError invalid(std::size_t lineIndex)
{
    return ProfileError("Invalid Registry export syntax at line " + std::to_string(lineIndex + 1) +
                        ". Existing sessions have been preserved.");
}

// Lines end at LF, CR LF or a lone CR; the text after the last break is a line too, even empty.
std::vector<std::string_view> exportLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    const auto add = [&](std::size_t end) {
        if (lines.size() == WindowsRegistry::maximumLines)
            throw ProfileError("The Registry export has too many lines.");
        lines.push_back(text.substr(start, end - start));
    };
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\n' && text[at] != '\r')
            continue;
        add(at);
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
            ++at;
        start = at + 1;
    }
    add(text.size());
    return lines;
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A cluster that is the one ASCII character `lower`, in either case.
bool isIgnoringCase(std::string_view cluster, char lower)
{
    return cluster.size() == 1 && asciiLower(cluster[0]) == lower;
}

bool startsWithIgnoringCase(const Clusters &clusters, std::size_t at, std::string_view lowerAscii)
{
    if (clusters.size() - at < lowerAscii.size())
        return false;
    for (std::size_t i = 0; i < lowerAscii.size(); ++i)
        if (!isIgnoringCase(clusters[at + i], lowerAscii[i]))
            return false;
    return true;
}

bool isHexDigit(std::string_view cluster)
{
    if (cluster.size() != 1)
        return false;
    const char c = asciiLower(cluster[0]);
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool isWhiteSpace(std::string_view cluster)
{
    return text::scalars(cluster).size() == 1 && text::containsWhiteSpace(cluster);
}

std::size_t skipWhiteSpace(const Clusters &clusters, std::size_t at)
{
    while (at < clusters.size() && isWhiteSpace(clusters[at]))
        ++at;
    return at;
}

// Reads the quoted string that starts at `cursor` and leaves the cursor after its closing quote.
// The only escapes are a doubled backslash and a backslash before a quote.
std::string quoted(const Clusters &line, std::size_t &cursor, std::size_t lineIndex)
{
    if (cursor >= line.size() || line[cursor] != "\"")
        throw invalid(lineIndex);
    std::string out;
    for (++cursor; cursor < line.size(); ++cursor) {
        if (line[cursor] == "\"") {
            ++cursor;
            return out;
        }
        if (line[cursor] == "\\") {
            ++cursor;
            if (cursor == line.size() || (line[cursor] != "\\" && line[cursor] != "\""))
                throw invalid(lineIndex);
        }
        out += line[cursor];
    }
    throw invalid(lineIndex);
}

// The digits of a dword: 1 to 8 hexadecimal digits, read as a signed 32-bit pattern.
std::optional<std::int64_t> dword(const Clusters &digits, std::size_t from)
{
    const std::size_t count = digits.size() - from;
    if (count < 1 || count > 8)
        return std::nullopt;
    std::uint32_t pattern = 0;
    for (std::size_t at = from; at < digits.size(); ++at) {
        if (!isHexDigit(digits[at]))
            return std::nullopt;
        const char c = asciiLower(digits[at][0]);
        pattern = pattern << 4 | static_cast<std::uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    return static_cast<std::int32_t>(pattern);
}

// hex:, or hex(<type>):, then nothing or two-digit bytes separated by commas, one final comma
// allowed; letter case ignored.
bool isBinaryValue(const Clusters &value)
{
    std::size_t at = 3;
    const auto is = [&](char c) { return at < value.size() && isIgnoringCase(value[at], c); };
    const auto isDigit = [&] { return at < value.size() && isHexDigit(value[at]); };
    if (!startsWithIgnoringCase(value, 0, "hex"))
        return false;
    if (is('(')) {
        const std::size_t first = ++at;
        while (isDigit())
            ++at;
        if (at == first || !is(')'))
            return false;
        ++at;
    }
    if (!is(':'))
        return false;
    for (++at; at < value.size();) {
        if (!isDigit() || (++at, !isDigit()))
            return false;
        if (++at == value.size())
            break;
        if (!is(','))
            return false;
        ++at;
    }
    return true;
}

// A binary value continued over several lines: its text and the starts of its grapheme clusters.
// Appending text can change only the last cluster, so each joined line is split from there on and
// costs its own length, not the whole value's.
class Continuation {
public:
    bool active() const { return !text_.empty(); }
    std::size_t size() const { return text_.size(); }

    // The first line of the value, which ends in its last cluster.
    void begin(std::string_view line, const Clusters &clusters)
    {
        text_ = line;
        starts_.clear();
        for (auto cluster : clusters)
            starts_.push_back(static_cast<std::size_t>(cluster.data() - line.data()));
        hexEnd_ = findHex(0);
    }

    void append(std::string_view line)
    {
        const std::size_t last = starts_.size() - 1;
        const std::size_t from = starts_.back();
        starts_.pop_back();
        text_ += line;
        for (auto cluster : text::graphemes(std::string_view(text_).substr(from)))
            starts_.push_back(static_cast<std::size_t>(cluster.data() - text_.data()));
        // An "=hex" that ended before the last cluster stays; one that ended on it may be gone.
        if (!hexEnd_ || *hexEnd_ >= last)
            hexEnd_ = findHex(last < 3 ? 0 : last - 3);
    }

    bool endsWithBackslash() const { return cluster(starts_.size() - 1) == "\\"; }
    bool holdsHex() const { return hexEnd_.has_value(); }

    // Held again for the next line, without its final backslash (a cluster of its own).
    void dropBackslash()
    {
        text_.pop_back();
        starts_.pop_back();
    }

    std::string take()
    {
        starts_.clear();
        hexEnd_.reset();
        return std::move(text_);
    }

private:
    std::string_view cluster(std::size_t i) const
    {
        const std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] : text_.size();
        return std::string_view(text_).substr(starts_[i], end - starts_[i]);
    }

    // The cluster index of the "x" of the first "=hex" (any case) from cluster `from` on.
    std::optional<std::size_t> findHex(std::size_t from) const
    {
        for (std::size_t i = from; i + 4 <= starts_.size(); ++i)
            if (isIgnoringCase(cluster(i), '=') && isIgnoringCase(cluster(i + 1), 'h') &&
                isIgnoringCase(cluster(i + 2), 'e') && isIgnoringCase(cluster(i + 3), 'x'))
                return i + 3;
        return std::nullopt;
    }

    std::string text_;
    std::vector<std::size_t> starts_;
    std::optional<std::size_t> hexEnd_;
};

// One pass over the lines: the header, then sections and their values; a line that ends in a
// backslash is held and joined to the next.
class ExportWalk {
public:
    explicit ExportWalk(const WindowsRegistry::MalformedDWORDRecovery &recover) : recover_(recover) {}

    void line(std::size_t index, std::string_view raw)
    {
        const std::string_view line = text::trimWhitespaceAndNewlines(raw);
        if (pending_.active()) {
            joined(index, line);
            return;
        }
        if (line.size() > WindowsRegistry::maximumLineBytes)
            throw invalid(index);
        const Clusters clusters = text::graphemes(line);
        if (clusters.empty() || clusters.front() == ";")
            return;
        if (!headerSeen_) {
            if (line != "Windows Registry Editor Version 5.00" && line != "REGEDIT4")
                throw ProfileError("This is not a supported Windows Registry export.");
            headerSeen_ = true;
            return;
        }
        if (clusters.back() == "\\") {
            pending_.begin(line, clusters);
            held(index);
            return;
        }
        entry(index, line, clusters);
    }

    std::vector<Section> finish() &&
    {
        if (!headerSeen_ || pending_.active())
            throw ProfileError("The Registry export is incomplete.");
        return std::move(sections_);
    }

private:
    // The next line of a continued value. The held text is a value line (never empty, a comment
    // or the header), so only its end decides.
    void joined(std::size_t index, std::string_view line)
    {
        if (pending_.size() + line.size() > WindowsRegistry::maximumLineBytes)
            throw invalid(index);
        pending_.append(line);
        if (pending_.endsWithBackslash()) {
            held(index);
            return;
        }
        const std::string text = pending_.take();
        entry(index, text, text::graphemes(text));
    }

    // Only binary values continue over several lines.
    void held(std::size_t index)
    {
        if (!pending_.holdsHex())
            throw invalid(index);
        pending_.dropBackslash();
    }

    void entry(std::size_t index, std::string_view line, const Clusters &clusters)
    {
        if (clusters.front() == "[")
            section(index, clusters);
        else
            value(index, line, clusters);
    }

    // A key deletion ("[-...") is refused like any other malformed section line.
    void section(std::size_t index, const Clusters &line)
    {
        if (line.size() < 3 || line.back() != "]" || line[1] == "-")
            throw invalid(index);
        const auto *begin = line[1].data();
        std::string path(begin, static_cast<std::size_t>(line.back().data() - begin));
        if (sections_.size() == WindowsRegistry::maximumSections ||
            !paths_.insert(text::lowercased(path)).second)
            throw ProfileError("The Registry export contains duplicate sections or too many sections.");
        sections_.push_back(Section{std::move(path), {}});
    }

    void value(std::size_t index, std::string_view lineText, const Clusters &line)
    {
        if (sections_.empty())
            throw invalid(index);
        std::size_t cursor = 0;
        std::string name;
        if (line.front() == "@") {
            name = "(Default)";
            cursor = 1;
        } else {
            name = quoted(line, cursor, index);
        }
        if (name.size() > WindowsRegistry::maximumNameBytes || common::containsUnsafeDisplayScalar(name))
            throw invalid(index);
        cursor = skipWhiteSpace(line, cursor);
        if (cursor == line.size() || line[cursor] != "=")
            throw invalid(index);
        const auto afterEquals = static_cast<std::size_t>(line[cursor].data() - lineText.data()) + 1;
        Value parsed = data(index, text::trimBlanks(lineText.substr(afterEquals)), name);

        Section &section = sections_.back();
        if (++settings_ > WindowsRegistry::maximumSettings ||
            section.entries.size() == WindowsRegistry::maximumSettingsPerSection)
            throw ProfileError(std::string(tooManySettings));
        auto key = text::lowercased(name);
        if (!section.entries
                 .emplace(std::move(key), WindowsRegistry::Entry{std::move(name), std::move(parsed)})
                 .second)
            throw ProfileError("The Registry export contains duplicate setting names.");
    }

    // The value after the "=": a quoted string, a dword or a binary value.
    Value data(std::size_t index, std::string_view valueText, const std::string &name)
    {
        if (valueText == "-")
            throw ProfileError("Choose an export of saved sessions, without Registry deletion records.");
        const Clusters value = text::graphemes(valueText);
        if (!value.empty() && value.front() == "\"") {
            std::size_t cursor = 0;
            std::string string = quoted(value, cursor, index);
            if (skipWhiteSpace(value, cursor) != value.size())
                throw invalid(index);
            return string;
        }
        if (startsWithIgnoringCase(value, 0, "dword:")) {
            if (auto number = dword(value, 6))
                return *number;
            if (recover_ && recover_(sections_.back().path, name))
                return WindowsRegistry::Unsupported{};
            throw invalid(index);
        }
        if (isBinaryValue(value))
            return WindowsRegistry::Unsupported{};
        throw invalid(index);
    }

    const WindowsRegistry::MalformedDWORDRecovery &recover_;
    Continuation pending_;
    bool headerSeen_ = false;
    std::size_t settings_ = 0;
    std::vector<Section> sections_;
    std::unordered_set<std::string> paths_; // lower case
};

} // namespace

WindowsRegistry::WindowsRegistry(std::string_view bytes, WindowsSessionEncoding encoding,
                                 const MalformedDWORDRecovery &recoverMalformedDWORD)
{
    if (bytes.size() > maximumBytes)
        throw ProfileError("Choose a Registry export smaller than 10 MB.");
    auto text = decodeExportText(bytes, encoding);
    if (!text || text->find('\0') != std::string::npos)
        throw ProfileError(
            "Choose the Windows legacy encoding used by this export, or use a Unicode Registry export.");
    const auto lines = exportLines(*text);
    ExportWalk walk(recoverMalformedDWORD);
    for (std::size_t i = 0; i < lines.size(); ++i)
        walk.line(i, lines[i]);
    sections_ = std::move(walk).finish();
}

} // namespace kit
