/*
 * Server text that would drive a terminal (ESC, CSI in both forms, OSC, a C1 control in UTF-8, a
 * bare CR) or reorder what the user reads (the bidirectional controls, zero-width formatting),
 * each with the form the SSH library's sanitiser shows, and the check that what a
 * helper wrote holds none of it. Shared by the helper tests that feed such text from a server.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_support {

struct HostileText {
    const char *what;
    std::string text; // as the server sends it
    std::string shown; // as a helper shows it
};

inline const std::vector<HostileText> &hostileTexts()
{
    static const std::vector<HostileText> texts{
        {"ESC clearing the screen", "\x1b[2Jclear", "?[2Jclear"},
        {"an 8-bit CSI setting a colour",
         "\x9b"
         "31mred",
         "?31mred"},
        {"an OSC setting the title", "\x1b]0;title\x07osc", "?]0;title?osc"},
        {"a C1 control in UTF-8",
         "\xc2\x9b"
         "31mc1",
         "?31mc1"},
        {"a bare CR", "over\rwrite", "over?write"},
        {"the bidirectional controls reordering what follows",
         "\u202Eevil\u2066i\u2067s\u2068o\u2069\u202A\u202B\u202C\u202D", "?evil?i?s?o?????"},
        {"zero-width and byte-order marks", "z\u200Bw\u200D\uFEFFj", "z?w??j"},
    };
    return texts;
}

// Everything a helper wrote, where the server's text is all ASCII once shown: printable
// characters, and CR and LF of its own lines; no ESC, bell or C1 control in any form.
inline void expectPlainText(const std::string &text)
{
    for (std::size_t i = 0; i < text.size(); i++) {
        const auto byte = static_cast<unsigned char>(text[i]);
        EXPECT_TRUE((byte >= 0x20 && byte < 0x7f) || byte == '\r' || byte == '\n')
            << "byte " << int(byte) << " at " << i << ": " << text;
    }
}

} // namespace test_support
