/*
 * Local echo and line editing (line_discipline.h).
 */
#include "trelk/line_discipline.h"

#include "bytes/secret_bytes.h"

#include <cassert>
#include <cstring>

namespace trelk {

namespace {

constexpr unsigned char eraseKeys[] = {0x7F, 0x08};
constexpr unsigned char killLine = 0x15; // Control-U
constexpr unsigned char eraseWord = 0x17; // Control-W
constexpr unsigned char literal = 0x16; // Control-V
constexpr unsigned char endOfFile = 0x04; // Control-D
constexpr unsigned char signalKeys[] = {0x03, 0x1A, 0x1C}; // Control-C, -Z, -backslash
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

// A typed byte as echo shows it: control characters as caret text (ESC is "^[", DEL "^?").
void appendEchoed(std::string &shown, unsigned char byte)
{
    if (isEchoedAsCaret(byte)) {
        shown += '^';
        shown += static_cast<char>(byte ^ 0x40);
    } else {
        shown += static_cast<char>(byte);
    }
}

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Where a full line is cut before `next` is kept: at its end, or, when `next` goes on the
// line's last character, before that character, so that erasing it still takes it whole.
std::size_t cutBefore(std::string_view line, unsigned char next)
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
    assert(lineEnd.size() <= longestLineEnd);
    echoing_ = echo;
    lineEnd_ = lineEnd;
    if (editing_ && !edit && length_ > 0) {
        send_(held()); // what was being edited is not lost when editing stops
        shortenTo(0);
    }
    editing_ = edit;
}

void LineDiscipline::shortenTo(std::size_t length)
{
    common::secureZero(line_.data() + length, length_ - length);
    length_ = length;
}

void LineDiscipline::show(std::string_view bytes)
{
    if (echoing_)
        echo_(bytes);
}

void LineDiscipline::showTyped(unsigned char byte)
{
    if (!echoing_)
        return; // no copy of a byte typed unseen
    std::string shown;
    appendEchoed(shown, byte);
    echo_(shown);
}

// Not editing, nothing typed asks the discipline to act: what one read brought goes on as one
// run, echoed as one.
void LineDiscipline::input(std::string_view bytes)
{
    if (editing_) {
        for (char c : bytes)
            edit(static_cast<unsigned char>(c));
        return;
    }
    if (echoing_) {
        std::string shown;
        for (char c : bytes) {
            if (c == '\r')
                shown += "\r\n";
            else
                appendEchoed(shown, static_cast<unsigned char>(c));
        }
        echo_(shown);
    }
    send_(bytes);
}

void LineDiscipline::eraseCharacter()
{
    // One whole UTF-8 character: continuation bytes first.
    std::size_t length = length_;
    while (length > 0 && isContinuation(static_cast<unsigned char>(line_[length - 1])))
        --length;
    if (length > 0) {
        const bool caret = isEchoedAsCaret(static_cast<unsigned char>(line_[length - 1]));
        --length;
        show(caret ? "\b \b\b \b" : "\b \b");
    }
    shortenTo(length);
}

// Nothing typed is lost to the bound: what the line holds goes as typed, without a line end,
// and editing goes on in a fresh line (the replies of a chatty peer's requests fill one fast).
void LineDiscipline::sendFullLine(unsigned char next)
{
    const std::size_t cut = cutBefore(held(), next);
    send_(held().substr(0, cut));
    // What stays moves to the front; the bytes it leaves behind are wiped.
    std::memmove(line_.data(), line_.data() + cut, length_ - cut);
    shortenTo(length_ - cut);
}

// The line and the line end go as one piece, from the buffer, so no copy of the line is made.
void LineDiscipline::sendLineAndEnd()
{
    std::memcpy(line_.data() + length_, lineEnd_.data(), lineEnd_.size());
    length_ += lineEnd_.size();
    send_(held());
    shortenTo(0);
}

void LineDiscipline::edit(unsigned char byte)
{
    char c = static_cast<char>(byte);
    if (literalNext_ || !isEditingKey(byte)) {
        literalNext_ = false;
        if (length_ == maximumLine)
            sendFullLine(byte);
        line_[length_++] = c;
        showTyped(byte);
    } else if (isOneOf(byte, eraseKeys)) {
        eraseCharacter();
    } else if (byte == killLine) {
        while (length_ > 0)
            eraseCharacter();
    } else if (byte == eraseWord) {
        while (length_ > 0 && line_[length_ - 1] == ' ')
            eraseCharacter();
        while (length_ > 0 && line_[length_ - 1] != ' ')
            eraseCharacter();
    } else if (byte == literal) {
        literalNext_ = true;
    } else if (byte == '\r' || byte == '\n') {
        show("\r\n");
        sendLineAndEnd();
    } else if (byte == endOfFile) {
        if (length_ > 0)
            send_(held());
        shortenTo(0);
    } else {
        shortenTo(0); // a signal key abandons the line and goes to the peer at once
        send_(std::string_view(&c, 1));
    }
}

} // namespace trelk
