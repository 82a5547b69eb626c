/*
 * The host-key and algorithm-warning sheet over a running session whose helper end the test
 * holds: the sheet texts by request, the buttons' answers, Return and the details view keys
 * choosing Cancel, markup shown literally, and every shown request answered exactly once.
 */
#include "prompt_test_support.h"

#include "app/window/sheets/ssh_verification_prompt_presenter.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>

namespace {

using app::SheetStyle;
using app::SSHVerificationPromptPresenter;
using kit::ApplicationMessage;
using kit::SSHHostKeyDecision;
using Kind = kit::SSHDialogItem::Kind;
using app_test::hostKeyRequest;

std::vector<std::string> buttonTitles(const app::PromptSheet &sheet)
{
    std::vector<std::string> titles;
    for (const QPushButton *button : sheet.buttons())
        titles.push_back(button->text().toStdString());
    return titles;
}

app::HostKeyDetailsView *detailsOf(const app::PromptSheet &sheet)
{
    return qobject_cast<app::HostKeyDetailsView *>(sheet.accessory());
}

ApplicationMessage::Value hostKeyAnswer(std::uint32_t id, SSHHostKeyDecision decision)
{
    return ApplicationMessage::HostKeyDecision{id, decision};
}

class VerificationSheet : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }

    void show(kit::HelperMessage::Value request)
    {
        prompts.send(std::move(request));
        presenter.refresh(prompts.session.get(), window.get());
    }
    std::vector<ApplicationMessage::Value> answers()
    {
        std::vector<ApplicationMessage::Value> values;
        for (ApplicationMessage &message : prompts.answers())
            values.push_back(std::move(message.value));
        return values;
    }

    app_test::PromptSession prompts{
        app_test::sshPermissions(app_test::proxyThrough(kit::ProxyMethod::sshJump, "::1", 2222)),
        "server.example:22"};
    std::unique_ptr<QWidget> window = app_test::shownWindow();
    SSHVerificationPromptPresenter presenter;
};

TEST_F(VerificationSheet, TextsFollowTheRequest)
{
    kit::SSHHostKeyRequest changed = hostKeyRequest(2, true);
    changed.items.push_back({Kind::warning, "The host key does not match the stored key."});
    kit::SSHAlgorithmWarning cachedKey = app_test::algorithmWarning(3);
    cachedKey.kind = kit::SSHAlgorithmWarning::Kind::weakCachedHostKey;
    const std::string risk = "\nCancel unless you accept the risk described below. Continue Once "
                             "leaves your algorithm settings unchanged.";
    const std::vector<std::string> hostKeyButtons = {"Cancel", "Connect Once", "Trust and Connect"};
    const std::vector<std::string> warningButtons = {"Cancel", "Continue Once"};
    struct Case {
        kit::HelperMessage::Value request;
        SheetStyle style;
        std::string message;
        std::string informative;
        std::vector<std::string> buttons;
        std::string detailsStart;
    };
    const std::vector<Case> cases = {
        {hostKeyRequest(1), SheetStyle::warning, "Verify SSH host key",
         "Compare this key with a trusted source before connecting. Connect Once leaves stored "
         "trust unchanged.",
         hostKeyButtons, "Server: 127.0.0.1:22\nAlgorithm: ssh-ed25519\n\nThe server's host key"},
        {changed, SheetStyle::critical, "SSH host key changed",
         "The server's key differs from its stored identity. Cancel unless you have "
         "independently verified this change.",
         hostKeyButtons, "Jump host: 127.0.0.1:22\nAlgorithm: ssh-ed25519\n\n"},
        {cachedKey, SheetStyle::critical, "Weak cached SSH host key", "Server: server.example:22" + risk,
         warningButtons, "The cipher 3des-cbc"},
        {app_test::algorithmWarning(4, true), SheetStyle::critical, "SSH algorithm warning",
         "Jump host: [::1]:2222" + risk, warningButtons, "The cipher 3des-cbc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        show(c.request);
        ASSERT_NE(presenter.alert(), nullptr);
        const app::PromptSheet &sheet = *presenter.alert();
        EXPECT_EQ(sheet.style(), c.style);
        EXPECT_EQ(sheet.message().toStdString(), c.message);
        EXPECT_EQ(sheet.informativeText().toStdString(), c.informative);
        EXPECT_EQ(buttonTitles(sheet), c.buttons);
        ASSERT_NE(detailsOf(sheet), nullptr);
        EXPECT_EQ(detailsOf(sheet)->toPlainText().toStdString().rfind(c.detailsStart, 0), 0u);
        presenter.cancel();
        EXPECT_EQ(answers().size(), 1u);
    }
}

TEST(VerificationSheetOrigin, ServerWithoutIdentityIsTheSSHConnection)
{
    app_test::PromptSession prompts;
    const auto window = app_test::shownWindow();
    SSHVerificationPromptPresenter presenter;
    prompts.send(app_test::algorithmWarning(1));
    presenter.refresh(prompts.session.get(), window.get());
    ASSERT_NE(presenter.alert(), nullptr);
    EXPECT_EQ(presenter.alert()->informativeText().toStdString().rfind("Server: SSH connection\n", 0), 0u);
    presenter.cancel();
}

TEST_F(VerificationSheet, EachButtonGivesItsAnswer)
{
    struct Case {
        kit::HelperMessage::Value request;
        std::size_t button;
        ApplicationMessage::Value answer;
    };
    const std::vector<Case> cases = {
        {hostKeyRequest(1), 0, hostKeyAnswer(1, SSHHostKeyDecision::cancel)},
        {hostKeyRequest(2), 1, hostKeyAnswer(2, SSHHostKeyDecision::connectOnce)},
        {hostKeyRequest(3), 2, hostKeyAnswer(3, SSHHostKeyDecision::trustAndConnect)},
        {app_test::algorithmWarning(4), 0, ApplicationMessage::AlgorithmWarningDecision{4, false}},
        {app_test::algorithmWarning(5), 1, ApplicationMessage::AlgorithmWarningDecision{5, true}},
    };
    for (const Case &c : cases) {
        show(c.request);
        ASSERT_NE(presenter.alert(), nullptr);
        presenter.alert()->buttons()[c.button]->click();
        EXPECT_EQ(presenter.alert(), nullptr);
        EXPECT_FALSE(presenter.requestID().has_value());
        EXPECT_EQ(answers(), std::vector<ApplicationMessage::Value>{c.answer}) << c.button;
    }
}

TEST_F(VerificationSheet, ReturnAndTheDetailsKeysChooseCancel)
{
    struct Case {
        const char *name;
        bool inDetails;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool cancels;
    };
    const std::vector<Case> cases = {
        {"Return on the sheet", false, Qt::Key_Return, Qt::NoModifier, true},
        {"Return in the details", true, Qt::Key_Return, Qt::NoModifier, true},
        {"Escape in the details", true, Qt::Key_Escape, Qt::NoModifier, true},
        {"keypad Enter in the details", true, Qt::Key_Enter, Qt::KeypadModifier, true},
        {"Shift-Return in the details", true, Qt::Key_Return, Qt::ShiftModifier, false},
    };
    std::uint32_t id = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        show(hostKeyRequest(++id));
        ASSERT_NE(presenter.alert(), nullptr);
        QWidget *target = c.inDetails ? static_cast<QWidget *>(detailsOf(*presenter.alert()))
                                      : presenter.alert()->buttons().front();
        QTest::keyClick(target, static_cast<Qt::Key>(c.key), c.modifiers);
        if (c.cancels) {
            EXPECT_EQ(presenter.alert(), nullptr);
            EXPECT_EQ(answers(),
                      std::vector<ApplicationMessage::Value>{hostKeyAnswer(id, SSHHostKeyDecision::cancel)});
        } else {
            EXPECT_NE(presenter.alert(), nullptr);
            EXPECT_TRUE(answers().empty());
            presenter.cancel();
            answers();
        }
    }
}

TEST_F(VerificationSheet, RefreshingTheSameRequestKeepsTheSheetAndSendsNothing)
{
    show(hostKeyRequest(1));
    const QPointer<app::PromptSheet> first = presenter.alert();
    ASSERT_NE(first, nullptr);
    presenter.refresh(prompts.session.get(), window.get());
    presenter.refresh(prompts.session.get(), window.get());
    EXPECT_EQ(presenter.alert(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(answers().empty());
}

TEST_F(VerificationSheet, ANewRequestReplacesTheSheetWithoutASecondAnswer)
{
    show(hostKeyRequest(1));
    const QPointer<app::PromptSheet> first = presenter.alert();
    // Answered elsewhere while the sheet was up; the next request then arrives.
    prompts.session->nativeRequests().respondToHostKey(1, SSHHostKeyDecision::connectOnce);
    show(app_test::algorithmWarning(2));
    EXPECT_FALSE(first && first->isVisible());
    ASSERT_NE(presenter.alert(), nullptr);
    EXPECT_EQ(presenter.requestID(), 2u);
    EXPECT_TRUE(presenter.isAlgorithmWarning());
    EXPECT_EQ(answers(),
              std::vector<ApplicationMessage::Value>{hostKeyAnswer(1, SSHHostKeyDecision::connectOnce)});
}

TEST_F(VerificationSheet, CancelAnswersOnceAndTheClosingSheetSendsNothingMore)
{
    show(app_test::algorithmWarning(1));
    const QPointer<app::PromptSheet> sheet = presenter.alert();
    presenter.cancel();
    presenter.cancel();
    EXPECT_FALSE(sheet && sheet->isVisible());
    app_test::deleteLaterObjects();
    EXPECT_TRUE(sheet.isNull());
    EXPECT_EQ(answers(), (std::vector<ApplicationMessage::Value>{
                             ApplicationMessage::AlgorithmWarningDecision{1, false}}));
}

TEST_F(VerificationSheet, AnEndedSessionOrABusyWindowGetsNoSheet)
{
    show(hostKeyRequest(1));
    const QPointer<app::PromptSheet> sheet = presenter.alert();
    prompts.session->stop();
    presenter.refresh(prompts.session.get(), window.get());
    EXPECT_EQ(presenter.alert(), nullptr);
    EXPECT_FALSE(sheet && sheet->isVisible());

    app_test::PromptSession other;
    auto busy = std::make_unique<QDialog>(window.get());
    busy->setWindowModality(Qt::WindowModal);
    busy->open();
    other.send(hostKeyRequest(1));
    presenter.refresh(other.session.get(), window.get());
    EXPECT_EQ(presenter.alert(), nullptr);
    busy->done(0);
    presenter.refresh(other.session.get(), window.get());
    EXPECT_NE(presenter.alert(), nullptr);
    presenter.cancel();
}

TEST_F(VerificationSheet, HelperTextIsShownLiterallyAndWarningsInBoldRed)
{
    kit::SSHHostKeyRequest request = hostKeyRequest(1);
    request.items = {{Kind::paragraph, "<b>x</b>"}, {Kind::warning, "<img src=\"file:///etc/passwd\">"}};
    show(request);
    ASSERT_NE(presenter.alert(), nullptr);
    EXPECT_EQ(presenter.alert()->message().toStdString(), "SSH host key changed");
    EXPECT_EQ(presenter.alert()->messageLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(presenter.alert()->informativeLabel()->textFormat(), Qt::PlainText);
    const QTextDocument *document = detailsOf(*presenter.alert())->document();
    const std::string text = document->toPlainText().toStdString();
    EXPECT_NE(text.find("<b>x</b>\n\n<img src=\"file:///etc/passwd\">"), std::string::npos);
    const QTextBlock warning = document->findBlock(static_cast<int>(text.find("<img")));
    const QTextCharFormat format = warning.begin().fragment().charFormat();
    EXPECT_EQ(format.fontWeight(), QFont::Bold);
    EXPECT_EQ(format.foreground().color(), QColor(Qt::red));
    presenter.cancel();
}

} // namespace
