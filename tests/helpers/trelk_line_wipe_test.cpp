/*
 * What trelk's line discipline leaves of a line typed under local editing (it may be a
 * password): the discipline lives in storage the test reads, which holds none of the line's
 * bytes once they are sent, erased or abandoned, on every path, nor after the discipline is gone;
 * and what it sends of the line is sent from that storage, so no copy is left elsewhere unwiped.
 */
#include "trelk/line_discipline.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <string_view>

namespace {

const std::string secret = "hunter2-pass";

// Any four bytes of the secret in a row: a string cleared in place keeps all but its first byte.
bool containsSecret(std::string_view bytes)
{
    for (std::size_t at = 0; at + 4 <= secret.size(); ++at)
        if (bytes.find(std::string_view(secret).substr(at, 4)) != std::string_view::npos)
            return true;
    return false;
}

// A line discipline, editing without echo, built in storage of the test's own, which can be
// read while the discipline lives and after its destructor ran.
class HeldDiscipline {
public:
    HeldDiscipline()
    {
        storage_.fill(0);
        line_ = new (storage_.data())
            trelk::LineDiscipline([this](std::string_view bytes) { take(bytes); }, [](std::string_view) {});
        line_->setModes(false, true, "\r");
    }
    ~HeldDiscipline() { destroy(); }
    HeldDiscipline(const HeldDiscipline &) = delete;
    HeldDiscipline &operator=(const HeldDiscipline &) = delete;

    trelk::LineDiscipline &line() { return *line_; }
    void destroy()
    {
        if (line_)
            line_->~LineDiscipline();
        line_ = nullptr;
    }
    // Anywhere in the discipline's storage.
    bool holdsSecret() const { return containsSecret({storage_.data(), storage_.size()}); }

    std::string sent;
    // What was sent from anywhere but the discipline's storage: a copy there outlives the wipe.
    std::string sentFromElsewhere;

private:
    void take(std::string_view bytes)
    {
        sent += bytes;
        const auto begin = reinterpret_cast<std::uintptr_t>(storage_.data());
        const auto at = reinterpret_cast<std::uintptr_t>(bytes.data());
        if (at < begin || at + bytes.size() > begin + storage_.size())
            sentFromElsewhere += bytes;
    }

    alignas(trelk::LineDiscipline) std::array<char, sizeof(trelk::LineDiscipline)> storage_;
    trelk::LineDiscipline *line_ = nullptr;
};

std::string repeated(const std::string &text, std::size_t bytes)
{
    std::string out;
    while (out.size() < bytes)
        out += text;
    out.resize(bytes);
    return out;
}

TEST(TrelkLineWipe, NoPathLeavesTheLineInTheDisciplinesMemory)
{
    // Each way the typed secret leaves the line, and what reaches the peer.
    const std::string fullLine = repeated(secret, 4096);
    struct Case {
        const char *what;
        std::function<void(trelk::LineDiscipline &)> act;
        std::string sent;
    };
    const Case cases[] = {
        {"Return", [](auto &l) { l.input(secret + "\r"); }, secret + "\r"},
        {"Return with a two-byte line end",
         [](auto &l) {
             l.setModes(false, true, "\r\n");
             l.input(secret + "\r");
         },
         secret + "\r\n"},
        {"erased a character at a time",
         [](auto &l) { l.input(secret + std::string(secret.size(), '\x7f')); }, ""},
        {"erased in one", [](auto &l) { l.input(secret + "\x15"); }, ""},
        {"erased as a word", [](auto &l) { l.input(secret + "\x17"); }, ""},
        {"Control-D", [](auto &l) { l.input(secret + "\x04"); }, secret},
        {"a signal key", [](auto &l) { l.input(secret + "\x03"); }, "\x03"},
        {"editing switched off",
         [](auto &l) {
             l.input(secret);
             l.setModes(false, false, "\r");
         },
         secret},
        {"a full line sent as it stands", [&](auto &l) { l.input(fullLine + "x\x15"); }, fullLine},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HeldDiscipline held;
        c.act(held.line());
        EXPECT_EQ(held.sent, c.sent);
        EXPECT_FALSE(containsSecret(held.sentFromElsewhere));
        EXPECT_FALSE(held.holdsSecret());
        held.destroy();
        EXPECT_FALSE(held.holdsSecret());
    }
}

TEST(TrelkLineWipe, ALineStillHeldIsWipedWithTheDiscipline)
{
    HeldDiscipline held;
    held.line().input(secret);
    EXPECT_TRUE(held.holdsSecret()) << "the storage read is the discipline's";
    held.destroy();
    EXPECT_FALSE(held.holdsSecret());
    EXPECT_EQ(held.sent, "");
}

} // namespace
