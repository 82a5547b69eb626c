/*
 * The authentication sheet over a running session whose helper end the test holds: the texts
 * by scope and origin, the accessory's fields and labels, validation while typing, Return and
 * Escape in a field, markup shown literally, and each request answered exactly once with the
 * fields emptied afterwards.
 */
#include "prompt_test_support.h"

#include "app/window/sheets/authentication_prompt_presenter.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using app::AuthenticationPromptPresenter;
using kit::ApplicationMessage;
using Scope = kit::SSHAuthenticationRequest::Scope;
using Prompt = kit::SSHAuthenticationRequest::Prompt;

using Answers = std::optional<std::vector<std::string>>;

// The helper's view of each answer: its id and the answer texts, absent when cancelled.
std::vector<std::pair<std::uint32_t, Answers>> received(app_test::PromptSession &prompts)
{
    std::vector<std::pair<std::uint32_t, Answers>> result;
    for (const ApplicationMessage &message : prompts.answers()) {
        const auto &answers = std::get<ApplicationMessage::AuthenticationAnswers>(message.value);
        Answers texts;
        if (answers.answers) {
            texts.emplace();
            for (const common::SecretBytes &bytes : *answers.answers)
                texts->emplace_back(bytes.begin(), bytes.end());
        }
        result.emplace_back(answers.id, texts);
    }
    return result;
}

kit::SSHAuthenticationRequest request(std::uint32_t id, std::vector<Prompt> prompts,
                                      Scope scope = Scope::destination)
{
    kit::SSHAuthenticationRequest r = app_test::authenticationRequest(id, scope);
    r.prompts = std::move(prompts);
    return r;
}

QPushButton *continueButton(const AuthenticationPromptPresenter &presenter)
{
    return presenter.alert()->buttons().front();
}

class AuthenticationSheet : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }

    void show(kit::SSHAuthenticationRequest r)
    {
        prompts.send(std::move(r));
        presenter.refresh(prompts.session.get(), window.get());
        ASSERT_NE(presenter.alert(), nullptr);
    }

    app_test::PromptSession prompts{app_test::sshPermissions(), "server.example:22"};
    std::unique_ptr<QWidget> window = app_test::shownWindow();
    AuthenticationPromptPresenter presenter;
};

TEST(AuthenticationSheetTexts, InformativeTextByScopeAndOrigin)
{
    const std::string cleartext = "\nHTTP Basic and SOCKS5 username/password authentication send "
                                  "credentials without encryption to the proxy.";
    struct Case {
        const char *name;
        app::NativePermissions permissions;
        std::optional<std::string> identity;
        Scope scope;
        bool toServer;
        bool fromServer;
        std::string message;
        std::string informative;
    };
    const auto http = app_test::proxyThrough(kit::ProxyMethod::http, "proxy.example", 3128);
    const auto jump = app_test::proxyThrough(kit::ProxyMethod::sshJump, "jump.example", 22);
    const std::vector<Case> cases = {
        {"proxy challenge", app_test::sshPermissions(http), std::nullopt, Scope::proxy, true, true,
         "Proxy authentication",
         "Proxy: proxy.example:3128\nServer-supplied challenge. Responses are sent to the proxy." +
             cleartext},
        {"local proxy prompt", app_test::sshPermissions(http), std::nullopt, Scope::proxy, true, false,
         "Proxy authentication",
         "Proxy: proxy.example:3128\nLocal connection prompt. Responses are sent to the proxy." + cleartext},
        {"destination without identity", app_test::sshPermissions(), std::nullopt, Scope::destination, false,
         false, "SSH authentication",
         "Local connection prompt. Responses are used locally by the connection helper."},
        {"destination", app_test::sshPermissions(), "server.example:22", Scope::destination, true, true,
         "SSH authentication",
         "Server: server.example:22\nServer-supplied challenge. Responses are sent to the server."},
        {"jump host", app_test::sshPermissions(jump), std::nullopt, Scope::jumpHost, true, true,
         "SSH jump host authentication",
         "Jump host: jump.example:22\nServer-supplied challenge. Responses are sent to the server."},
    };
    const auto window = app_test::shownWindow();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        app_test::PromptSession prompts(c.permissions, c.identity);
        kit::SSHAuthenticationRequest r = app_test::authenticationRequest(1, c.scope);
        r.toServer = c.toServer;
        r.fromServer = c.fromServer;
        prompts.send(r);
        AuthenticationPromptPresenter presenter;
        presenter.refresh(prompts.session.get(), window.get());
        ASSERT_NE(presenter.alert(), nullptr);
        EXPECT_EQ(presenter.alert()->message().toStdString(), c.message);
        EXPECT_EQ(presenter.alert()->informativeText().toStdString(), c.informative);
        presenter.cancel();
    }
    EXPECT_EQ(AuthenticationPromptPresenter::accessoryHeight(5), 360);
    EXPECT_EQ(AuthenticationPromptPresenter::accessoryHeight(3), 332);
}

TEST_F(AuthenticationSheet, FieldsFollowThePrompts)
{
    show(request(1, {{"", true}, {"", false}, {"<b>x</b> <img src=\"a.png\">", false}}));
    const auto &fields = presenter.fields();
    ASSERT_EQ(fields.size(), 3u);
    const std::vector<std::string> labels = {"Response 1", "Response 2", "<b>x</b> <img src=\"a.png\">"};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i]->accessibleName().toStdString(), labels[i]);
        const auto shown = presenter.alert()->findChildren<QLabel *>();
        const auto label = std::find_if(shown.begin(), shown.end(), [&](const QLabel *l) {
            return l->text().toStdString() == labels[i];
        });
        ASSERT_NE(label, shown.end()) << labels[i];
        EXPECT_EQ((*label)->textFormat(), Qt::PlainText);
    }
    EXPECT_EQ(fields[0]->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(fields[1]->echoMode(), QLineEdit::Password);
    EXPECT_EQ(fields[0]->window()->focusWidget(), fields[0]);
    EXPECT_TRUE(continueButton(presenter)->isEnabled()); // empty answers are valid
}

TEST_F(AuthenticationSheet, NoPromptsContinuesWithAnEmptyList)
{
    show(request(1, {}));
    EXPECT_TRUE(presenter.fields().empty());
    continueButton(presenter)->click();
    EXPECT_EQ(received(prompts),
              (std::vector<std::pair<std::uint32_t, Answers>>{{1, std::vector<std::string>{}}}));
}

TEST_F(AuthenticationSheet, AnOverlongAnswerDisablesContinueUntilShortened)
{
    show(request(1, {{"Password: ", false}}));
    QLineEdit *field = presenter.fields().front();
    field->setText(QString(4097, QLatin1Char('a')));
    EXPECT_EQ(presenter.validation()->text().toStdString(),
              "Each authentication response must be one line of at most 4,096 UTF-8 bytes.");
    EXPECT_FALSE(continueButton(presenter)->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_NE(presenter.alert(), nullptr);
    EXPECT_TRUE(received(prompts).empty());

    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_TRUE(presenter.validation()->text().isEmpty());
    EXPECT_TRUE(continueButton(presenter)->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(presenter.alert(), nullptr);
    EXPECT_EQ(received(prompts), (std::vector<std::pair<std::uint32_t, Answers>>{
                                     {1, std::vector<std::string>{std::string(4096, 'a')}}}));
}

TEST_F(AuthenticationSheet, EveryWayOutAnswersOnceAndEmptiesTheFields)
{
    struct Case {
        const char *name;
        std::function<void(AuthenticationPromptPresenter &, QLineEdit &)> leave;
        bool sends;
    };
    const std::vector<Case> cases = {
        {"Return in a field", [](auto &, QLineEdit &field) { QTest::keyClick(&field, Qt::Key_Return); },
         true},
        {"Continue", [](auto &p, QLineEdit &) { continueButton(p)->click(); }, true},
        {"Escape in a field", [](auto &, QLineEdit &field) { QTest::keyClick(&field, Qt::Key_Escape); },
         false},
        {"Cancel", [](auto &p, QLineEdit &) { p.alert()->buttons()[1]->click(); }, false},
        // What the window controller does when the window closes, twice over.
        {"window closing",
         [](auto &p, QLineEdit &) {
             p.cancel();
             p.cancel();
         },
         false},
    };
    std::uint32_t id = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        show(request(++id, {{"Password: ", false}, {"Code: ", true}}));
        const QPointer<QLineEdit> password = presenter.fields()[0];
        const QPointer<QLineEdit> code = presenter.fields()[1];
        QTest::keyClicks(password, "s3cret");
        QTest::keyClicks(code, "123456");
        c.leave(presenter, *password);
        EXPECT_EQ(presenter.alert(), nullptr);
        EXPECT_FALSE(presenter.request().has_value());
        EXPECT_TRUE(presenter.fields().empty());
        ASSERT_TRUE(password && code); // the sheet goes away only with the event loop
        EXPECT_TRUE(password->text().isEmpty());
        EXPECT_TRUE(code->text().isEmpty());
        EXPECT_FALSE(password->isUndoAvailable());
        const Answers answers =
            c.sends ? Answers(std::vector<std::string>{"s3cret", "123456"}) : std::nullopt;
        EXPECT_EQ(received(prompts), (std::vector<std::pair<std::uint32_t, Answers>>{{id, answers}}));
        app_test::deleteLaterObjects();
        EXPECT_TRUE(password.isNull());
        EXPECT_TRUE(received(prompts).empty());
    }
}

TEST_F(AuthenticationSheet, RefreshingKeepsTheSheetAndAnEndedSessionWithdrawsIt)
{
    show(request(1, {{"Password: ", false}}));
    const QPointer<app::PromptSheet> sheet = presenter.alert();
    QTest::keyClicks(presenter.fields().front(), "typed");
    presenter.refresh(prompts.session.get(), window.get());
    EXPECT_EQ(presenter.alert(), sheet);
    EXPECT_EQ(presenter.fields().front()->text().toStdString(), "typed");
    EXPECT_TRUE(received(prompts).empty());

    prompts.session->stop();
    presenter.refresh(prompts.session.get(), window.get());
    EXPECT_EQ(presenter.alert(), nullptr);
    EXPECT_FALSE(sheet && sheet->isVisible());
}

TEST_F(AuthenticationSheet, DetailsShowNameAndInstructionAndTakeReturnAndEscape)
{
    kit::SSHAuthenticationRequest r = request(1, {{"Code: ", true}});
    r.name = "<b>Two-factor</b>";
    r.instruction = "Enter the code";
    show(r);
    auto *details = presenter.alert()->findChild<app::AuthenticationDetailsView *>();
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->toPlainText().toStdString(), "<b>Two-factor</b>\n\nEnter the code");
    QTest::keyClick(details, Qt::Key_Escape);
    EXPECT_EQ(presenter.alert(), nullptr);

    r.id = 2;
    r.name.clear();
    show(r);
    details = presenter.alert()->findChild<app::AuthenticationDetailsView *>();
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->toPlainText().toStdString(), "Enter the code");
    QTest::keyClicks(presenter.fields().front(), "42");
    QTest::keyClick(details, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(received(prompts), (std::vector<std::pair<std::uint32_t, Answers>>{
                                     {1, std::nullopt}, {2, std::vector<std::string>{"42"}}}));

    r.id = 3;
    r.instruction.clear();
    show(r);
    EXPECT_EQ(presenter.alert()->findChild<app::AuthenticationDetailsView *>(), nullptr);
    presenter.cancel();
}

} // namespace
