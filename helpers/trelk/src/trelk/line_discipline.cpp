/*
 * Local echo and line editing (line_discipline.h).
 */
#include "trelk/line_discipline.h"

#include "bytes/secret_bytes.h"

#include <algorithm>

namespace trelk {

namespace {

constexpr unsigned char eraseKeys[] = {0x7F, 0x08};
constexpr unsigned char killLine = 0x15; // Control-U
constexpr unsigned char eraseWord = 0x17; // Control-W
constexpr unsigned char literal = 0x16; // Control-V
constexpr unsigned char endOfFile = 0x04; // Control-D
constexpr unsigned char signalKeys[] = {0x03, 0x1A, 0x1C}; // Control-C, -Z, -backslash
constexpr std::size_t maximumLine = 4096; // as a terminal driver's line; a full one is sent as it stands
constexpr std::size_t longestCharacter = 4; // UTF-8 bytes

bool isOneOf(unsigned char byte, const auto &set)
{
    for (unsigned char c : set)
        if (c == byte)
            return true;
    return false;
}

// The keys that edit(), below, acts on rather than keeping in the line.
bool isEditingKey(unsigned char byte)
{
    return isOneOf(byte, eraseKeys) || isOneOf(byte, signalKeys) || byte == killLine || byte == eraseWord ||
           byte == literal || byte == '\r' || byte == '\n' || byte == endOfFile;
}

// Echoed as caret text: the terminal's replies reach us as if typed, and echoed raw they would
// be read again as requests. CR, LF, TAB and BS keep their own effect.
bool isEchoedAsCaret(unsigned char byte)
{
    constexpr unsigned char kept[] = {'\r', '\n', '\t', '\b'};
    return (byte < 0x20 && !isOneOf(byte, kept)) || byte == 0x7F;
}

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Where a full line is cut before `next` is kept: at its end, or, when `next` goes on the
// line's last character, before that character, so that erasing it still takes it whole.
std::size_t cutBefore(const std::string &line, unsigned char next)
{
    std::size_t cut = line.size();
    if (!isContinuation(next))
        return cut;
    while (cut > 0 && line.size() - cut < longestCharacter - 1 &&
           isContinuation(static_cast<unsigned char>(line[cut - 1])))
        --cut;
    return cut > 0 ? cut - 1 : cut;
}

} // namespace

LineDiscipline::~LineDiscipline() { common::secureZero(line_.data(), line_.size()); }

void LineDiscipline::setModes(bool echo, bool edit, std::string_view lineEnd)
{
    echoing_ = echo;
    lineEnd_ = lineEnd;
    if (editing_ && !edit && !line_.empty()) {
        send_(line_); // what was being edited is not lost when editing stops
        line_.clear();
    }
    editing_ = edit;
}

void LineDiscipline::show(std::string_view bytes)
{
    if (echoing_)
        echo_(bytes);
}

void LineDiscipline::showTyped(unsigned char byte)
{
    if (isEchoedAsCaret(byte)) {
        const char caret[] = {'^', static_cast<char>(byte ^ 0x40)}; // ESC is "^[", DEL "^?"
        show(std::string_view(caret, sizeof caret));
    } else {
        const char c = static_cast<char>(byte);
        show(std::string_view(&c, 1));
    }
}

void LineDiscipline::input(std::string_view bytes)
{
    for (char c : bytes) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (editing_) {
            edit(byte);
            continue;
        }
        if (byte == '\r')
            show("\r\n");
        else
            showTyped(byte);
        send_(std::string_view(&c, 1));
    }
}

void LineDiscipline::eraseCharacter()
{
    // One whole UTF-8 character: continuation bytes first.
    while (!line_.empty() && isContinuation(static_cast<unsigned char>(line_.back())))
        line_.pop_back();
    if (!line_.empty()) {
        const bool caret = isEchoedAsCaret(static_cast<unsigned char>(line_.back()));
        line_.pop_back();
        show(caret ? "\b \b\b \b" : "\b \b");
    }
}

// Nothing typed is lost to the bound: what the line holds goes as typed, without a line end,
// and editing goes on in a fresh line (the replies of a chatty peer's requests fill one fast).
void LineDiscipline::sendFullLine(unsigned char next)
{
    const std::size_t cut = cutBefore(line_, next);
    send_(std::string_view(line_).substr(0, cut));
    // The sent bytes go to the end and are wiped there, so no copy of them is left behind.
    std::rotate(line_.begin(), line_.begin() + std::ptrdiff_t(cut), line_.end());
    common::secureZero(line_.data() + line_.size() - cut, cut);
    line_.resize(line_.size() - cut);
}

void LineDiscipline::edit(unsigned char byte)
{
    char c = static_cast<char>(byte);
    if (literalNext_ || !isEditingKey(byte)) {
        literalNext_ = false;
        if (line_.size() == maximumLine)
            sendFullLine(byte);
        line_ += c;
        showTyped(byte);
    } else if (isOneOf(byte, eraseKeys)) {
        eraseCharacter();
    } else if (byte == killLine) {
        while (!line_.empty())
            eraseCharacter();
    } else if (byte == eraseWord) {
        while (!line_.empty() && line_.back() == ' ')
            eraseCharacter();
        while (!line_.empty() && line_.back() != ' ')
            eraseCharacter();
    } else if (byte == literal) {
        literalNext_ = true;
    } else if (byte == '\r' || byte == '\n') {
        show("\r\n");
        send_(line_ + lineEnd_);
        common::secureZero(line_.data(), line_.size());
        line_.clear();
    } else if (byte == endOfFile) {
        if (!line_.empty())
            send_(line_);
        line_.clear();
    } else {
        line_.clear(); // a signal key abandons the line and goes to the peer at once
        send_(std::string_view(&c, 1));
    }
}

} // namespace trelk
