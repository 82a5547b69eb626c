/*
 * AgentConfirmation over a folder of its own, with request files the test writes as the
 * guardian would: the sheet and its answers, one request at a time, a request withdrawn, the
 * files that are not genuine requests (denied without a sheet, once), a link to a private file
 * refused unread, names that are ignored, and the denials while no sheet can be shown. Then the
 * reply file itself, both ways of publishing it, against a reader that never may find it empty.
 */
#include "../qt_application.h"

#include "app/agent/agent_confirmation.h"
#include "app/agent/confirmation_reply.h"
#include "app/window/sheets/prompt_sheet.h"

#include "kit/agent/agent_protocol.h"

#include "../../kit/kit_test_support.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

using app::AgentConfirmation;

std::string requestName(char digit) { return "confirm-" + std::string(32, digit) + ".request"; }
std::string replyName(char digit) { return "confirm-" + std::string(32, digit) + ".reply"; }

class AgentConfirmationTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }

    AgentConfirmationTest()
    {
        std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all);
        window.resize(400, 300);
        window.show();
    }

    // Published as the guardian does: written under another name, then renamed.
    void writeRequest(const std::string &name, const std::string &text, mode_t mode = 0600) const
    {
        const std::filesystem::path temporary = folder / (name + ".tmp");
        kit_test::writeFile(temporary, text);
        ::chmod(temporary.c_str(), mode);
        std::filesystem::rename(temporary, folder / name);
    }

    std::optional<std::string> reply(const std::string &name) const
    {
        if (!std::filesystem::exists(folder / name))
            return std::nullopt;
        return kit_test::readFile(folder / name);
    }

    bool replied(const std::string &name) const
    {
        return app_test::waitUntil([&] { return reply(name).has_value(); }, 10s);
    }

    bool sheetShown() const
    {
        return app_test::waitUntil([&] { return confirmation.sheet() && confirmation.sheet()->isVisible(); },
                                   10s);
    }

    // A scan has run since now: the poller's interval passed, twice to be sure of a whole scan.
    static void letScansPass(int scans = 3)
    {
        app_test::waitUntil([] { return false; },
                            scans * std::chrono::milliseconds(AgentConfirmation::pollMilliseconds));
    }

    QPushButton *button(const char *title) const
    {
        for (QPushButton *each : confirmation.sheet()->buttons())
            if (each->text() == title)
                return each;
        return nullptr;
    }

    kit_test::TemporaryFolder folder;
    QWidget window;
    bool presentable = true;
    QWidget *parent = &window;
    AgentConfirmation confirmation{folder.path(), [this] { return presentable; }, [this] { return parent; }};
};

TEST_F(AgentConfirmationTest, TheSheetAsksAndAllowOnceAllows)
{
    writeRequest(requestName('a'), "ED25519 key SHA256:abc\nwith a second line");
    ASSERT_TRUE(sheetShown());
    app::PromptSheet *sheet = confirmation.sheet();
    EXPECT_EQ(sheet->parentWidget(), &window);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->message(), "Allow this SSH key signature?");
    EXPECT_EQ(sheet->informativeText().toStdString(), AgentConfirmation::explanation);
    ASSERT_EQ(sheet->buttons().size(), 2u);
    EXPECT_EQ(sheet->buttons()[0]->text(), "Deny");
    EXPECT_TRUE(sheet->buttons()[0]->isDefault());
    EXPECT_EQ(sheet->buttons()[1]->text(), "Allow Once");
    EXPECT_FALSE(sheet->buttons()[1]->isDefault());
    EXPECT_EQ(sheet->buttons()[1]->focusPolicy(), Qt::NoFocus);
    auto *details = qobject_cast<QPlainTextEdit *>(sheet->accessory());
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->toPlainText(), "ED25519 key SHA256:abc\nwith a second line");
    EXPECT_TRUE(details->isReadOnly());
    EXPECT_TRUE(details->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(details->size(), QSize(480, 128));
    EXPECT_EQ(details->font().family(), "DejaVu Sans Mono");

    button("Allow Once")->click();
    ASSERT_TRUE(replied(replyName('a')));
    EXPECT_EQ(reply(replyName('a')), "1");
    struct stat status {};
    ASSERT_EQ(::lstat((folder / replyName('a')).c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(status.st_nlink, 1u);
    EXPECT_EQ(confirmation.sheet(), nullptr);
    EXPECT_FALSE(confirmation.request());
}

TEST_F(AgentConfirmationTest, OneSheetAtATimeAndReturnDenies)
{
    writeRequest(requestName('1'), "first");
    writeRequest(requestName('2'), "second");
    ASSERT_TRUE(sheetShown());
    letScansPass();
    ASSERT_NE(confirmation.sheet(), nullptr);
    const std::string first = confirmation.request()->filename().string();
    const std::string second = first == requestName('1') ? requestName('2') : requestName('1');
    EXPECT_EQ(app::attachedSheet(&window), confirmation.sheet()) << "only the first request's sheet";

    QTest::keyClick(confirmation.sheet(), Qt::Key_Return);
    const std::string firstReply = first.substr(0, 40) + ".reply";
    ASSERT_TRUE(replied(firstReply));
    EXPECT_EQ(reply(firstReply), "0");
    ASSERT_TRUE(sheetShown());
    EXPECT_EQ(confirmation.request()->filename().string(), second);
    QTest::keyClick(confirmation.sheet(), Qt::Key_Escape);
    ASSERT_TRUE(replied(second.substr(0, 40) + ".reply"));
    EXPECT_EQ(reply(second.substr(0, 40) + ".reply"), "0");
}

TEST_F(AgentConfirmationTest, AllowOnceAfterTheAgentBecameBusyDenies)
{
    writeRequest(requestName('b'), "key");
    ASSERT_TRUE(sheetShown());
    presentable = false;
    button("Allow Once")->click();
    ASSERT_TRUE(replied(replyName('b')));
    EXPECT_EQ(reply(replyName('b')), "0");
}

TEST_F(AgentConfirmationTest, AWithdrawnRequestClosesItsSheetWithoutAReply)
{
    writeRequest(requestName('c'), "key");
    ASSERT_TRUE(sheetShown());
    QPointer<app::PromptSheet> sheet = confirmation.sheet();
    std::filesystem::remove(folder / requestName('c'));
    ASSERT_TRUE(app_test::waitUntil([&] { return !sheet || !sheet->isVisible(); }, 10s));
    EXPECT_FALSE(confirmation.request());
    EXPECT_FALSE(reply(replyName('c')));
}

TEST_F(AgentConfirmationTest, RefusingThePendingRequestEndsItsSheet)
{
    writeRequest(requestName('d'), "key");
    ASSERT_TRUE(sheetShown());
    QPointer<app::PromptSheet> sheet = confirmation.sheet();
    confirmation.complete(false, true);
    EXPECT_EQ(reply(replyName('d')), "0");
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    confirmation.complete(true, true); // nothing pending any more
    EXPECT_EQ(reply(replyName('d')), "0");
}

TEST_F(AgentConfirmationTest, WhatIsNotAGenuineRequestIsDeniedOnceWithoutASheet)
{
    const std::filesystem::path target = folder / "outside-target";
    kit_test::writeFile(target, "key");
    ::chmod(target.c_str(), 0600);
    const struct {
        char digit;
        const char *name;
        std::function<void(const std::filesystem::path &)> make;
    } cases[] = {
        {'1', "named pipe", [](const std::filesystem::path &p) { ::mkfifo(p.c_str(), 0600); }},
        {'2', "second hard link",
         [&](const std::filesystem::path &p) {
             writeRequest(p.filename().string(), "key");
             std::filesystem::create_hard_link(p, folder / "another-link");
         }},
        {'3', "symbolic link",
         [&](const std::filesystem::path &p) { std::filesystem::create_symlink(target, p); }},
        {'4', "mode 0644",
         [&](const std::filesystem::path &p) { writeRequest(p.filename().string(), "key", 0644); }},
        {'5', "empty", [&](const std::filesystem::path &p) { writeRequest(p.filename().string(), ""); }},
        {'6', "2049 bytes",
         [&](const std::filesystem::path &p) {
             writeRequest(p.filename().string(), std::string(2049, 'k'));
         }},
        {'7', "a NUL byte",
         [&](const std::filesystem::path &p) {
             writeRequest(p.filename().string(), std::string("k\0y", 3));
         }},
        {'8', "invalid UTF-8",
         [&](const std::filesystem::path &p) { writeRequest(p.filename().string(), "k\xff"); }},
    };
    // Never looked at: upper-case digits, 31 digits, another extension.
    const std::vector<std::string> ignored = {"confirm-" + std::string(32, 'A') + ".request",
                                              "confirm-" + std::string(31, 'a') + ".request",
                                              "confirm-" + std::string(32, 'e') + ".req"};
    for (const std::string &name : ignored)
        writeRequest(name, "key");
    for (const auto &c : cases)
        c.make(folder / requestName(c.digit));
    for (const auto &c : cases) {
        ASSERT_TRUE(replied(replyName(c.digit))) << c.name;
        EXPECT_EQ(reply(replyName(c.digit)), "0") << c.name;
        EXPECT_TRUE(confirmation.answered().contains(requestName(c.digit))) << c.name;
    }
    EXPECT_EQ(confirmation.sheet(), nullptr);
    EXPECT_EQ(app::attachedSheet(&window), nullptr);

    // Handled once: while the names stay, a removed reply is not written again.
    for (const auto &c : cases)
        std::filesystem::remove(folder / replyName(c.digit));
    letScansPass();
    for (const auto &c : cases)
        EXPECT_FALSE(reply(replyName(c.digit))) << c.name;
    for (const std::string &name : ignored)
        EXPECT_FALSE(std::filesystem::exists(folder / (name.substr(0, name.rfind('.')) + ".reply"))) << name;
    EXPECT_EQ(confirmation.sheet(), nullptr);
}

TEST_F(AgentConfirmationTest, ALinkToAPrivateFileOfTheUserIsRefusedUnreadAndUnshown)
{
    // The target passes every check but the link's own: read directly, it would be shown.
    const std::string privateKey = "-----BEGIN OPENSSH PRIVATE KEY-----\n"
                                   "b3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQAAAAAAAAABAAAAMwAAAAtzc2gtZW\n"
                                   "-----END OPENSSH PRIVATE KEY-----\n";
    const std::filesystem::path key = folder / "id_ed25519";
    writeRequest(key.filename().string(), privateKey);
    ASSERT_TRUE(AgentConfirmation::readRequest(key).has_value());

    const std::filesystem::path request = folder / requestName('f');
    std::filesystem::create_symlink(key, request);
    EXPECT_EQ(AgentConfirmation::readRequest(request), std::nullopt);

    // A sheet would hold the reply back: whichever comes first decides.
    ASSERT_TRUE(app_test::waitUntil([&] { return reply(replyName('f')) || confirmation.sheet(); }, 10s));
    EXPECT_EQ(confirmation.sheet(), nullptr);
    EXPECT_EQ(app::attachedSheet(&window), nullptr);
    EXPECT_EQ(reply(replyName('f')), "0");
    EXPECT_EQ(kit_test::readFile(key), privateKey);
    EXPECT_TRUE(std::filesystem::is_symlink(request)) << "the request entry is never written";
}

TEST_F(AgentConfirmationTest, WhileNoSheetCanBeShownRequestsAreDeniedAtOnce)
{
    const struct {
        const char *name;
        std::function<void()> before;
        std::function<void()> after;
    } cases[] = {
        {"the agent cannot present", [&] { presentable = false; }, [&] { presentable = true; }},
        {"there is no window", [&] { parent = nullptr; }, [&] { parent = &window; }},
    };
    char digit = '1';
    for (const auto &c : cases) {
        c.before();
        writeRequest(requestName(digit), "key");
        ASSERT_TRUE(replied(replyName(digit))) << c.name;
        EXPECT_EQ(reply(replyName(digit)), "0") << c.name;
        EXPECT_EQ(confirmation.sheet(), nullptr) << c.name;
        c.after();
        ++digit;
    }

    // A file dialog on the window is a sheet already.
    auto *dialog = new QFileDialog(&window);
    dialog->open();
    writeRequest(requestName('f'), "key");
    ASSERT_TRUE(replied(replyName('f')));
    EXPECT_EQ(reply(replyName('f')), "0");
    EXPECT_EQ(app::attachedSheet(&window), dialog);
    dialog->reject();
    delete dialog;
}

TEST_F(AgentConfirmationTest, AStoppedWatcherScansNoMore)
{
    confirmation.stopPolling();
    writeRequest(requestName('9'), "key");
    letScansPass();
    EXPECT_FALSE(reply(replyName('9')));
    EXPECT_EQ(confirmation.sheet(), nullptr);
}

TEST(ConfirmationReply, AppearsWithItsByteAndNeverReplacesAName)
{
    for (const app::ReplyPublishing publishing :
         {app::ReplyPublishing::unnamedFile, app::ReplyPublishing::privateName}) {
        kit_test::TemporaryFolder folder;
        const std::filesystem::path reply = folder / "confirm.reply";
        // The guardian's side: opens the reply as soon as it exists and must never find it empty.
        std::atomic<bool> stop = false;
        std::atomic<int> emptySeen = 0;
        std::thread reader([&] {
            while (!stop) {
                const int fd = ::open(reply.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0)
                    continue;
                struct stat status {};
                if (::fstat(fd, &status) == 0 && status.st_size == 0)
                    ++emptySeen;
                ::close(fd);
            }
        });
        const mode_t savedMask = ::umask(0277);
        for (int round = 0; round < 300; ++round) {
            ASSERT_TRUE(app::writeConfirmationReply(folder.path(), "confirm.reply", '1', publishing));
            std::filesystem::remove(reply);
        }
        ::umask(savedMask);
        stop = true;
        reader.join();
        EXPECT_EQ(emptySeen, 0);

        ASSERT_TRUE(app::writeConfirmationReply(folder.path(), "confirm.reply", '0', publishing));
        EXPECT_FALSE(app::writeConfirmationReply(folder.path(), "confirm.reply", '1', publishing));
        EXPECT_EQ(kit_test::readFile(reply), "0");
        struct stat status {};
        ASSERT_EQ(::lstat(reply.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0600u);
        EXPECT_EQ(status.st_nlink, 1u);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1)
            << "nothing else is left in the folder";

        std::filesystem::remove(reply);
        std::filesystem::create_symlink(folder / "elsewhere", reply);
        EXPECT_FALSE(app::writeConfirmationReply(folder.path(), "confirm.reply", '1', publishing));
        EXPECT_FALSE(std::filesystem::exists(folder / "elsewhere"));
    }
}

} // namespace
