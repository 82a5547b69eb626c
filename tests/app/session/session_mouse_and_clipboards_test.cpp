/*
 * TerminalSession's mouse input and clipboard pastes against a real child that records every
 * byte it reads: mouse reports and the Shift override, autocopy, the four mouse-paste targets,
 * the private selection, and the named clipboards with the bank's refusals.
 */
#include "../qt_application.h"
#include "event_count.h"
#include "session_test_support.h"

#include "app/session/input_limits.h"
#include "app/session/terminal_screen_view.h"
#include "app/session/terminal_session.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Raw mode, "ready", then every byte read is appended to the file sys.argv[1].
const std::string recordsInput = "import os, sys, tty\n"
                                 "tty.setraw(0)\n"
                                 "out = open(sys.argv[1], 'ab', buffering=0)\n"
                                 "print('ready', flush=True)\n"
                                 "while True:\n"
                                 "    data = os.read(0, 65536)\n"
                                 "    if not data: break\n"
                                 "    out.write(data)\n";

// A session whose child records its input in a temporary file.
class RecordedSession {
public:
    explicit RecordedSession(kit::TerminalOptions options = {})
    {
        app_test::ensureApplication();
        session = std::make_unique<app::TerminalSession>(std::move(options));
        session->namedClipboards = &clipboards;
        EXPECT_NO_THROW(session->launch(
            app_test::launchRequest("/usr/bin/python3", {"-c", recordsInput, record_.string()}), {}));
        EXPECT_TRUE(
            app_test::waitUntil([&] { return session->copy(true).find("ready") != std::string::npos; }, 5s));
    }

    std::string recorded() const
    {
        std::ifstream in(record_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Waits until everything queued, paste included, is on the wire, then types a marker: what
    // the child read is then exactly `expected` and the marker.
    void expectReceived(const std::string &expected)
    {
        ASSERT_TRUE(app_test::waitUntil(
            [&] {
                return session->queuedInputBytes() == 0 &&
                       kx_terminal_has_pending_paste(session->engine()) == 0;
            },
            5s));
        session->input("#");
        app_test::waitUntil([&] { return recorded() == expected + "#"; }, 5s);
        EXPECT_EQ(recorded(), expected + "#");
    }

    // Shows text at the top left and selects the word under the column with a double click.
    void selectWord(const std::string &screen, int column)
    {
        session->feed("\x1b[H\x1b[2J" + screen);
        session->mouse(3, 1, column, 0, {});
        session->mouse(2, 1, column, 0, {});
    }

    app::NamedClipboards clipboards;
    std::unique_ptr<app::TerminalSession> session;

private:
    kit_test::TemporaryFolder folder_;
    std::filesystem::path record_ = folder_ / "input";
};

kit::TerminalOptions pasteTarget(kit::MousePasteTarget target, std::string name = {})
{
    kit::TerminalOptions options;
    options.mousePasteTarget = target;
    options.mousePasteName = std::move(name);
    return options;
}

} // namespace

TEST(SessionMouse, ReportsGoToTheProgramThatAskedAndShiftKeepsThemLocalUnderTheOverride)
{
    kit::TerminalOptions noOverride;
    noOverride.setFlag(kit::TerminalFlag::mouse_override, false);
    RecordedSession overriding, plain(noOverride);

    for (RecordedSession *s : {&overriding, &plain}) {
        EXPECT_FALSE(s->session->reportsMouse({})) << "before the program asks";
        s->session->feed("\x1b[?1000h\x1b[?1006h");
        EXPECT_TRUE(s->session->reportsMouse({}));
        EXPECT_TRUE(s->session->reportsMouse(Qt::ControlModifier | Qt::AltModifier));
    }
    EXPECT_FALSE(overriding.session->reportsMouse(Qt::ShiftModifier));
    EXPECT_TRUE(plain.session->reportsMouse(Qt::ShiftModifier));

    // A left click at column 2, row 3 and its release, with Control held, in SGR form.
    overriding.session->mouse(0, 1, 2, 3, Qt::ControlModifier);
    overriding.session->mouse(2, 1, 2, 3, Qt::ControlModifier);
    overriding.expectReceived("\x1b[<16;3;4M\x1b[<16;3;4m");
}

TEST(SessionMouse, AFinishedSelectionIsCopiedOnlyWhenTheOptionsCopyAutomatically)
{
    for (bool autocopy : {false, true}) {
        kit::TerminalOptions options;
        options.setFlag(kit::TerminalFlag::mouseautocopy, autocopy);
        app_test::ensureApplication();
        app::TerminalSession session(options);
        std::vector<std::string> copied;
        session.clipboardWriter = [&](const std::string &text) { copied.push_back(text); };
        session.feed("alpha beta");
        session.mouse(3, 1, 7, 0, {});
        session.mouse(2, 1, 7, 0, {});
        EXPECT_EQ(copied, autocopy ? std::vector<std::string>{"beta"} : std::vector<std::string>{});
        EXPECT_EQ(session.copy(false), "beta");
    }
}

TEST(SessionClipboards, TheMousePasteGoesToTheClipboardTheOptionsChoose)
{
    struct Case {
        kit::TerminalOptions options;
        std::string expected;
    } cases[] = {
        {pasteTarget(kit::MousePasteTarget::none), ""},
        {pasteTarget(kit::MousePasteTarget::system), "from the system"},
        {pasteTarget(kit::MousePasteTarget::selection), "beta"},
        {pasteTarget(kit::MousePasteTarget::named, "notes"), "from notes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        RecordedSession s(c.options);
        s.session->clipboardReader = [] { return std::string("from the system"); };
        s.clipboards.bank.write("from notes", "notes");
        s.selectWord("alpha beta", 7);
        s.session->pasteFromMouseClipboard();
        s.expectReceived(c.expected);
        EXPECT_EQ(s.session->inputError(), std::nullopt);
    }
}

TEST(SessionClipboards, PastesAreBracketedAndKeepTheOnePasteAtATimeRule)
{
    RecordedSession s(pasteTarget(kit::MousePasteTarget::selection));
    s.selectWord("one two", 5);
    s.session->feed("\x1b[?2004h");
    s.session->input(std::string(300'000, 'k')); // the child reads it, but not at once
    s.session->pasteFromSelectionClipboard();
    EXPECT_EQ(s.session->inputError(),
              std::string(app::refusalSentence(app::InputRefusal::previousInputQueued)));
    ASSERT_TRUE(app_test::waitUntil([&] { return s.session->queuedInputBytes() == 0; }, 10s));
    s.session->pasteFromSelectionClipboard();
    s.expectReceived(std::string(300'000, 'k') + "\x1b[200~two\x1b[201~");
}

TEST(SessionClipboards, TheViewReadsThePrivateSelectionWithinItsLimitAndReportsNothing)
{
    RecordedSession s;
    const app::TerminalScreenView &view = s.session->screen();
    EXPECT_EQ(view.localSelection(16), "");
    s.selectWord("selected words", 1);
    EXPECT_EQ(view.localSelection(8), "selected");
    EXPECT_EQ(view.localSelection(7), std::nullopt);
    EXPECT_EQ(s.session->inputError(), std::nullopt);
    // The session's own read of the same text keeps the 4 MiB bound, not the view's caller's.
    s.session->pasteFromSelectionClipboard();
    s.expectReceived("selected");
}

TEST(SessionClipboards, NamedClipboardsTakeTheSelectionAndReportTheBanksRefusals)
{
    RecordedSession s;
    s.session->copyToNamedClipboard("words"); // nothing selected yet: nothing stored
    EXPECT_EQ(s.clipboards.bank.read("words"), std::nullopt);
    s.selectWord("alpha beta", 1);
    s.session->copyToNamedClipboard("words");
    EXPECT_EQ(s.clipboards.bank.read("words"), "alpha");
    EXPECT_EQ(app::NamedClipboards::shared().bank.read("words"), std::nullopt);

    // A name the bank refuses: its own sentence, logged once, nothing stored or sent.
    std::string refusal;
    try {
        kit::NamedClipboardBank::validateName(" padded", true);
    } catch (const kit::ProfileError &error) {
        refusal = error.errorDescription();
    }
    ASSERT_FALSE(refusal.empty());
    s.session->copyToNamedClipboard(" padded");
    s.session->pasteFromNamedClipboard(" padded");
    EXPECT_EQ(s.session->inputError(), refusal);
    EXPECT_EQ(app_test::eventCount(*s.session, refusal), 1);

    // A successful copy clears the refusal.
    s.selectWord("gamma", 2);
    s.session->copyToNamedClipboard("words");
    EXPECT_EQ(s.session->inputError(), std::nullopt);
    EXPECT_EQ(s.clipboards.bank.read("words"), "gamma");

    // An unknown name pastes nothing; a known one pastes its text.
    s.session->pasteFromNamedClipboard("unknown");
    s.session->pasteFromNamedClipboard("words");
    s.expectReceived("gamma");
    EXPECT_EQ(s.session->inputError(), std::nullopt);
}

TEST(SessionClipboards, NothingIsPastedOnceTheSessionStopped)
{
    RecordedSession s(pasteTarget(kit::MousePasteTarget::system));
    bool read = false;
    s.session->clipboardReader = [&] {
        read = true;
        return std::string("late");
    };
    s.clipboards.bank.write("late", "notes");
    s.selectWord("late", 1);
    s.session->stop();
    s.session->pasteFromMouseClipboard();
    s.session->pasteFromSelectionClipboard();
    s.session->pasteFromNamedClipboard("notes");
    EXPECT_FALSE(read);
    EXPECT_EQ(s.session->queuedInputBytes(), 0u);
    EXPECT_EQ(kx_terminal_has_pending_paste(s.session->engine()), 0);
}
