/*
 * SessionArchive::formatVersion: each feature's version, the highest one winning across
 * profiles, and the defaults that absent option records stand for.
 */
#include "kit/records/session_archive.h"

#include <gtest/gtest.h>

using namespace kit;

namespace {

ConnectionProfile plain()
{
    return ConnectionProfile("p", ConnectionKind::ssh, "h", std::nullopt, "", "", 9600);
}

template <typename Change>
ConnectionProfile withTerminal(Change change)
{
    auto p = plain();
    TerminalOptions t;
    change(t);
    p.terminal = t;
    return p;
}

template <typename Change>
ConnectionProfile withProxy(Change change)
{
    auto p = plain();
    p.connection = ConnectionOptions();
    p.connection->proxy = ProxyOptions();
    change(*p.connection->proxy);
    return p;
}

} // namespace

TEST(SessionArchiveVersion, EachFeatureItsVersion)
{
    const std::pair<ConnectionProfile, int> cases[] = {
        {plain(), 32},
        {withTerminal([](auto &) {}), 32},
        {withProxy([](auto &p) { p.method = ProxyMethod::socks5; }), 32},
        {withTerminal([](auto &t) { t.initialDimensions = TerminalDimensions(80, 24); }), 33},
        {withTerminal([](auto &t) { t.resizePolicy = TerminalResizePolicy::forbid; }), 34},
        {withTerminal([](auto &t) { t.resizePolicy = TerminalResizePolicy::scaleFont; }), 35},
        {withTerminal([](auto &t) { t.resizePolicy = TerminalResizePolicy::scaleFontOnZoom; }), 36},
        {withTerminal([](auto &t) { t.textPadding = 0; }), 37},
        {withTerminal([](auto &t) { t.sunkenEdge = true; }), 38},
        {withProxy([](auto &p) { p.method = ProxyMethod::sshJump; }), 39},
        {withProxy([](auto &p) { p.jumpUsername = ""; }), 39},
        {withProxy([](auto &p) { p.jumpPrivateKeyPath = ""; }), 40},
        {withTerminal([](auto &t) { t.fullScreenScrollbar = false; }), 41},
        {withTerminal([](auto &t) { t.fullScreenOnOptionReturn = true; }), 42},
        {withTerminal([](auto &t) {
             t.resizePolicy = TerminalResizePolicy::forbid;
             t.initialDimensions = TerminalDimensions(80, 24);
         }),
         34},
    };
    for (const auto &[p, version] : cases)
        EXPECT_EQ(SessionArchive::formatVersion({p}), version) << version;
}

TEST(SessionArchiveVersion, TheHighestFeatureAcrossProfilesWins)
{
    EXPECT_EQ(SessionArchive::formatVersion({}), 32);
    auto jump = withProxy([](auto &p) { p.method = ProxyMethod::sshJump; });
    auto scrollbar = withTerminal([](auto &t) { t.fullScreenScrollbar = false; });
    auto padding = withTerminal([](auto &t) { t.textPadding = 8; });
    EXPECT_EQ(SessionArchive::formatVersion({jump, scrollbar}), 41);
    EXPECT_EQ(SessionArchive::formatVersion({padding, plain(), jump}), 39);
    EXPECT_EQ(SessionArchive::formatVersion({plain(), padding}), 37);
}
