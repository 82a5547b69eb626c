/*
 * LineDiscipline: trelk's local echo and line editing of what the user types, as the transport
 * line or the backend's automatic choice asks. With editing on, a line is kept here (erase
 * character, erase line, erase word, literal next) until Return, then sent with the backend's
 * line end (a line that reaches its bound is sent as it stands and editing goes on in a fresh
 * one); with editing off, what one read brings goes on as one run. With echo on, what is typed is
 * shown on the terminal, control characters as caret text ("^[" for ESC), so nothing echoed can
 * drive the terminal. The line may be a password: it is kept in a buffer of the object's own,
 * and every byte that leaves it (sent, erased, abandoned) is wiped there. Used by
 * trelk_session.h.
 */
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace trelk {

class LineDiscipline {
public:
    using Sink = std::function<void(std::string_view)>;

    LineDiscipline(Sink toBackend, Sink toTerminal)
        : send_(std::move(toBackend)), echo_(std::move(toTerminal))
    {
    }
    ~LineDiscipline();

    void setModes(bool echo, bool edit, std::string_view lineEnd);
    void input(std::string_view bytes);

private:
    // As a terminal driver's line; a full one is sent as it stands.
    static constexpr std::size_t maximumLine = 4096;
    // The longest line end a backend gives ("\r\n"), sent in one piece with its line.
    static constexpr std::size_t longestLineEnd = 2;

    void edit(unsigned char byte);
    void eraseCharacter();
    void sendFullLine(unsigned char next);
    void sendLineAndEnd();
    std::string_view held() const { return {line_.data(), length_}; }
    // Keeps only the first `length` bytes of the line, wiping the rest.
    void shortenTo(std::size_t length);
    void show(std::string_view bytes);
    void showTyped(unsigned char byte);

    Sink send_;
    Sink echo_;
    bool echoing_ = false;
    bool editing_ = false;
    bool literalNext_ = false;
    std::string lineEnd_ = "\r";
    std::array<char, maximumLine + longestLineEnd> line_{};
    std::size_t length_ = 0;
};

} // namespace trelk
