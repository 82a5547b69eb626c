/*
 * The keypad check group's byte oracle without a window: each case's keys, as the synthetic
 * input hands them to Qt, routed by routeKeyPress onto one engine terminal with the case's
 * options, must give exactly the case's bytes; the expected lists and fixture commands are the
 * literal ones. CP1252 both ways and the Backspace byte on the same path. Then the whole group
 * in the check-group harness: real /bin/sh, stty, printf and od on pseudo-terminals.
 */
#include "../../qt_application.h"
#include "check_group_harness.h"

#include "app/application/app_model.h"

#include "app/canvas/key_routing.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/synthetic_input.h"
#include "app/verification/defaultselftest/keypad_checks.h"

#include "kit/records/terminal_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

using app::verification::KeypadCase;

// The routed steps carried out on the engine itself; its output queue is read right away.
struct EngineTarget : app::KeyTarget {
    explicit EngineTarget(kx_terminal *terminal) : engine(terminal) {}
    kx_terminal *engine;

    static int has(Qt::KeyboardModifiers flags, Qt::KeyboardModifier flag)
    {
        return flags.testFlag(flag) ? 1 : 0;
    }
    bool isComposing() const override { return false; }
    bool takeFullScreenKey(bool) override { return false; }
    void pasteBy(kit::ClipboardShortcutMode, const std::string &) override { ADD_FAILURE() << "a paste"; }
    void copyBy(kit::ClipboardShortcutMode, const std::string &) override { ADD_FAILURE() << "a copy"; }
    void hidePointerForTyping() override {}
    bool numericKeypad(int character, Qt::KeyboardModifiers f) override
    {
        return kx_terminal_keypad_key(engine, character, has(f, Qt::ShiftModifier),
                                      has(f, Qt::ControlModifier), has(f, Qt::AltModifier)) == 1;
    }
    void specialKey(int code, Qt::KeyboardModifiers f) override
    {
        kx_terminal_key(engine, code, has(f, Qt::ShiftModifier), has(f, Qt::ControlModifier),
                        has(f, Qt::AltModifier));
    }
    void type(std::string_view bytes) override { kx_terminal_input(engine, bytes.data(), bytes.size()); }
    void insertText(const QString &text) override { type(text.toStdString()); }

    std::string output()
    {
        std::string bytes(kx_terminal_pending_output(engine), '\0');
        bytes.resize(kx_terminal_take_output(engine, bytes.data(), bytes.size()));
        return bytes;
    }
};

app::KeyPress pressOf(const app::verification::KeyEvent &event)
{
    const app::verification::NativeKey key = app::verification::nativeKey(event);
    return {key.key, key.modifiers, key.scanCode, key.text, event.isRepeat};
}

std::vector<int> values(std::string_view bytes)
{
    std::vector<int> out;
    for (const char byte : bytes)
        out.push_back(static_cast<unsigned char>(byte));
    return out;
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<int> normalList{48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 44, 43,
                                  43, 47, 42, 45, 13, 61, 44, 49, 27, 91, 65};
const std::vector<int> applicationList{27,  79,  112, 27,  79,  113, 27,  79,  114, 27,  79,  115, 27,
                                       79,  116, 27,  79,  117, 27,  79,  118, 27,  79,  119, 27,  79,
                                       120, 27,  79,  121, 27,  79,  110, 27,  79,  108, 27,  79,  109,
                                       47,  42,  45,  27,  79,  77,  61,  44,  49,  27,  91,  65};
const std::vector<int> netHackStart{48, 98, 106, 110, 104, 46, 108, 121, 107, 117, 44, 43,
                                    43, 47, 42,  45,  13,  61, 44,  49,  27,  91,  65};

const std::vector<int> &expectedFor(std::string_view name)
{
    static const std::vector<int> netHack = netHackStart + std::vector<int>{89, 25, 27, 121};
    static const std::vector<int> netHackWithoutMeta = netHackStart + std::vector<int>{89, 25, 121};
    if (name == "Application" || name == "Remote application")
        return applicationList;
    if (name == "NetHack")
        return netHack;
    if (name == "NetHack without Meta")
        return netHackWithoutMeta;
    return normalList;
}

kit::TerminalOptions optionsOf(const KeypadCase &keypadCase)
{
    kit::TerminalOptions options;
    options.setNumericKeypadMode(keypadCase.mode);
    options.setFlag(kit::TerminalFlag::no_applic_k, keypadCase.blockApplication);
    return options;
}

TEST(KeypadOracle, EachCaseExpectsTheLiteralListAndItsFixtureReadsThatMany)
{
    ASSERT_EQ(app::verification::keypadCases().size(), 7u);
    for (const KeypadCase &keypadCase : app::verification::keypadCases()) {
        const std::vector<int> &expected = expectedFor(keypadCase.name);
        EXPECT_EQ(values(app::verification::expectedKeypadBytes(keypadCase)), expected) << keypadCase.name;
        const std::string command = app::verification::keypadFixtureCommand(keypadCase);
        EXPECT_TRUE(command.ends_with("; od -An -tu1 -N" + std::to_string(expected.size())))
            << keypadCase.name << ": " << command;
        EXPECT_EQ(app::verification::keypadKeys(keypadCase).size(),
                  keypadCase.mode == kit::NumericKeypadMode::nethack ? 25u : 22u);
    }
    EXPECT_EQ(app::verification::keypadFixtureCommand(app::verification::keypadCases()[4]),
              "stty raw -echo; printf '\\033=KEYPAD_READY\\r\\n'; od -An -tu1 -N51");
}

TEST(KeypadOracle, RoutedKeysGiveEachCaseItsBytesOnTheEngine)
{
    app_test::ensureApplication();
    for (const KeypadCase &keypadCase : app::verification::keypadCases()) {
        const kit::TerminalOptions options = optionsOf(keypadCase);
        app::TerminalSession session(options);
        session.feed(keypadCase.printedFirst);
        EngineTarget engine(session.engine());
        const app::KeyRouteOptions routing = app::KeyRouteOptions::from(options, keypadCase.optionAsMeta);
        std::string sent;
        for (const app::verification::KeyEvent &key : app::verification::keypadKeys(keypadCase)) {
            app::routeKeyPress(pressOf(key), routing, engine);
            sent += engine.output();
        }
        EXPECT_EQ(values(sent), expectedFor(keypadCase.name)) << keypadCase.name;
    }
}

TEST(KeypadOracle, BackspaceSendsTheConfiguredByte)
{
    app_test::ensureApplication();
    for (const auto &[isDelete, expected] : {std::pair{false, 8}, std::pair{true, 127}}) {
        kit::TerminalOptions options;
        options.setFlag(kit::TerminalFlag::bksp_is_delete, isDelete);
        app::TerminalSession session(options);
        EngineTarget engine(session.engine());
        app::routeKeyPress(pressOf(app::verification::keyEvent(app::verification::keyCode::deleteKey)),
                           app::KeyRouteOptions::from(options, false), engine);
        EXPECT_EQ(values(engine.output()), std::vector<int>{expected}) << "bksp_is_delete " << isDelete;
    }
}

TEST(KeypadOracle, Cp1252DecodesAndEncodesTheAccentAndTheEuro)
{
    app_test::ensureApplication();
    kit::TerminalOptions options;
    options.remoteEncoding = "CP1252";
    app::TerminalSession session(options);
    session.feed("\xE9\x80\r\n");
    EXPECT_NE(session.copy(true).find("\u00e9\u20ac"), std::string::npos) << session.copy(true);
    EngineTarget engine(session.engine());
    engine.insertText(QStringLiteral("\u00e9\u20ac"));
    EXPECT_EQ(values(engine.output()), (std::vector<int>{233, 128}));
}

TEST(KeypadChecksGroup, EveryCaseReachesThePtyAndAltAsMetaComesBack)
{
    bool optionAsMetaAfter = true;
    const app_test::CheckGroupReport report = app_test::runCheckGroup(
        [&optionAsMetaAfter](app::AppModel &model, const app::verification::Check &check) -> app::Task<> {
            model.setOptionAsMeta(false);
            app::Task<> group = app::verification::keypadChecks(model, check);
            co_await group;
            optionAsMetaAfter = model.optionAsMeta();
        },
        2min);
    app_test::expectGroupPasses(report);
    std::vector<std::string> expected;
    for (const KeypadCase &keypadCase : app::verification::keypadCases())
        expected.push_back("native keypad/ordinary keys and locale fallback reach PTY: " +
                           std::string(keypadCase.name));
    EXPECT_EQ(report.passes, expected);
    EXPECT_FALSE(optionAsMetaAfter);
}

TEST(SelftestNumbers, OnlyWholeBaseTenPiecesCountInOrder)
{
    EXPECT_EQ(app::verification::printedIntegers("KEYPAD_READY\r\n  48  49\n+7 -3 1e3 0x1f 12a +-4 - +\t255"),
              (std::vector<long long>{48, 49, 7, -3, 255}));
    EXPECT_EQ(app::verification::whitespacePieces("\u00a0a\u2003b  \r\nc "),
              (std::vector<std::string>{"a", "b", "c"}));
}

} // namespace
