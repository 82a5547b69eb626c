/*
 * LineDiscipline: trelk's local echo and line editing of what the user types, as the transport
 * line or the backend's automatic choice asks. With editing on, a line is kept here (erase
 * character, erase line, erase word, literal next) until Return, then sent with the backend's
 * line end (a line that reaches its bound is sent as it stands and editing goes on in a fresh
 * one); with echo on, what is typed is shown on the terminal, control characters as caret text
 * ("^[" for ESC), so nothing echoed can drive the terminal. Used by trelk_session.h.
 */
#pragma once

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
    void edit(unsigned char byte);
    void eraseCharacter();
    void sendFullLine(unsigned char next);
    void show(std::string_view bytes);
    void showTyped(unsigned char byte);

    Sink send_;
    Sink echo_;
    bool echoing_ = false;
    bool editing_ = false;
    bool literalNext_ = false;
    std::string lineEnd_ = "\r";
    std::string line_;
};

} // namespace trelk
