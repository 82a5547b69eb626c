/*
 * The SSH Agent window in the application as the program builds it, over its real private
 * agent (guardian, ssh-agent, ssh-add): the Tools command makes one window and each time
 * restarts the identity monitor; closing, minimising and restoring switch the monitor; a
 * signature question brings the window up with its sheet, and closing the window denies it
 * while the agent keeps running with its keys; reopening shows the same choices with empty
 * secret fields.
 */
#include "agent_test_support.h"

#include "../model/model_environment.h"
#include "../qt_application.h"

#include "app/agent/agent_confirmation.h"
#include "app/agent/managed_agent.h"
#include "app/agent/managed_agent_controller.h"
#include "app/agent/managed_agent_view.h"
#include "app/application/app_model.h"
#include "app/process/child_process.h"
#include "app/shell/kestrune_app.h"
#include "app/window/sheets/prompt_sheet.h"

#include "../../shared/run_command.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace std::chrono_literals;

namespace {

using app::ManagedAgent;
using app::ManagedAgentController;
namespace fs = std::filesystem;

class ManagedAgentWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }

    void SetUp() override
    {
        agent().identityPollInterval = 50ms;
        app::Task<> start = agent().start();
        ASSERT_TRUE(agent_test::finish(start));
        ASSERT_TRUE(agent().running()) << agent().message();
    }

    void TearDown() override { agent().shutdown(); }

    ManagedAgent &agent() { return kestrune.model().managedAgent(); }
    ManagedAgentController *controller() { return kestrune.model().agentController(); }

    // A new key, loaded behind the window's back with ssh-add's own options.
    fs::path addKey(const std::string &name, const std::string &options = "")
    {
        const fs::path key = files / name;
        EXPECT_EQ(
            test_support::run("ssh-keygen -q -t ed25519 -N '' -C " + name + " -f '" + key.string() + "'"), 0);
        EXPECT_EQ(test_support::run("SSH_AUTH_SOCK='" + agent().socket()->string() + "' ssh-add -q " +
                                    options + " '" + key.string() + "' 2>/dev/null"),
                  0);
        return key;
    }

    bool listsKeys(std::size_t count)
    {
        return app_test::waitUntil([&] { return agent().identities().size() == count; }, 10s);
    }

    app_test::ModelEnvironment environment;
    app::KestruneApp kestrune;
    kit_test::TemporaryFolder files;
};

TEST_F(ManagedAgentWindowTest, TheToolsCommandMakesOneWindowAndRestartsTheMonitorEachTime)
{
    EXPECT_EQ(controller(), nullptr);
    kestrune.perform(app::MenuCommand::sshAgent);
    ManagedAgentController *first = controller();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(&first->model(), &agent());
    EXPECT_TRUE(first->window().isVisible());
    EXPECT_TRUE(agent().observingIdentities());
    EXPECT_TRUE(agent().identityMonitorActive());
    addKey("watched");
    EXPECT_TRUE(listsKeys(1)) << "the monitor lists a key added by another client";

    // Closed, the monitor stops; the Tools command shows the same window and starts it again.
    first->window().close();
    EXPECT_FALSE(first->window().isVisible());
    EXPECT_FALSE(agent().observingIdentities());
    EXPECT_FALSE(agent().identityMonitorActive());
    EXPECT_TRUE(agent().running());
    addKey("unseen");
    kestrune.perform(app::MenuCommand::sshAgent);
    kestrune.perform(app::MenuCommand::sshAgent);
    EXPECT_EQ(controller(), first);
    EXPECT_TRUE(first->window().isVisible());
    EXPECT_TRUE(listsKeys(2));

    // Minimising stops observing, restoring starts the monitor again.
    first->windowDidMiniaturize();
    EXPECT_FALSE(agent().observingIdentities());
    EXPECT_FALSE(agent().identityMonitorActive());
    addKey("while-minimised");
    first->windowDidDeminiaturize();
    EXPECT_TRUE(agent().observingIdentities());
    EXPECT_TRUE(agent().identityMonitorActive());
    EXPECT_TRUE(listsKeys(3));

    int windows = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        windows += widget->windowTitle() == "SSH Agent \u2014 Kestrune";
    EXPECT_EQ(windows, 1);
}

TEST_F(ManagedAgentWindowTest, ClosingTheWindowDeniesTheSignatureOnItsSheetAndKeepsTheAgent)
{
    const fs::path key = addKey("signer", "-c");
    fs::remove(key);
    kit_test::writeFile(files / "data", "signed text\n");
    agent().setLifetimeChoice(kit::AgentKeyLifetime::oneDay);
    agent().setConfirmEachUse(true);
    agent().setKeyPassphrase("typed passphrase");
    agent().setLockPassword("typed lock");

    app::ChildCommand command;
    command.executable = "/usr/bin/ssh-keygen";
    command.arguments = {"-Y", "sign", "-n", "file", "-f", key.string() + ".pub", (files / "data").string()};
    command.environment = {"PATH=/usr/bin:/bin", "HOME=" + files.path().string(),
                           "SSH_AUTH_SOCK=" + agent().socket()->string()};
    app::ChildProcess signing = app::ChildProcess::start(command);

    // The question brings the window up and its sheet attaches there.
    ASSERT_TRUE(app_test::waitUntil(
        [&] {
            return agent().confirmation() && agent().confirmation()->sheet() &&
                   agent().confirmation()->sheet()->isVisible();
        },
        20s));
    ASSERT_NE(controller(), nullptr);
    QWidget &window = controller()->window();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(agent().confirmation()->sheet()->parentWidget(), &window);

    window.close();
    EXPECT_EQ(agent().confirmation()->sheet(), nullptr);
    std::optional<int> status;
    ASSERT_TRUE(app_test::waitUntil([&] { return (status = signing.poll()).has_value(); }, 20s));
    EXPECT_FALSE(app::ChildProcess::succeeded(*status));
    EXPECT_FALSE(fs::exists(files / "data.sig"));
    EXPECT_TRUE(agent().running());
    app::Task<> refresh = agent().refresh();
    ASSERT_TRUE(agent_test::finish(refresh));
    EXPECT_EQ(agent().identities().size(), 1u) << agent().message();

    // Reopened: the same choices, the secret fields empty.
    kestrune.perform(app::MenuCommand::sshAgent);
    EXPECT_TRUE(window.isVisible());
    const app::ManagedAgentView::Controls &c = controller()->view().controls();
    EXPECT_EQ(c.lifetime->currentText(), "24 hours");
    EXPECT_TRUE(c.confirmEachUse->isChecked());
    EXPECT_TRUE(c.passphrase->text().isEmpty());
    EXPECT_TRUE(c.lockPassword->text().isEmpty());
    EXPECT_TRUE(agent().keyPassphrase().empty());
    EXPECT_TRUE(agent().lockPassword().empty());
}

TEST_F(ManagedAgentWindowTest, TheWindowsButtonsDriveTheAgent)
{
    kestrune.perform(app::MenuCommand::sshAgent);
    ASSERT_NE(controller(), nullptr);
    const app::ManagedAgentView::Controls &c = controller()->view().controls();
    addKey("listed");
    c.refresh->click();
    ASSERT_TRUE(app_test::waitUntil([&] { return !agent().busy(); }, 10s));
    EXPECT_EQ(agent().message(), ManagedAgent::availableMessage(1));

    c.lockPassword->setText("lock");
    emit c.lockPassword->textEdited("lock");
    c.lockConfirmation->setText("lock");
    emit c.lockConfirmation->textEdited("lock");
    c.lockButton->click();
    ASSERT_TRUE(app_test::waitUntil([&] { return !agent().busy(); }, 10s));
    EXPECT_TRUE(agent().locked()) << agent().message();
    EXPECT_EQ(c.status->text(), "Locked");
    EXPECT_FALSE(c.lockConfirmation->isVisible());

    c.lockPassword->setText("lock");
    emit c.lockPassword->textEdited("lock");
    c.lockButton->click();
    ASSERT_TRUE(app_test::waitUntil([&] { return !agent().busy(); }, 10s));
    EXPECT_FALSE(agent().locked()) << agent().message();

    c.removeAll->click();
    ASSERT_TRUE(app_test::waitUntil([&] { return !agent().busy(); }, 10s));
    EXPECT_TRUE(agent().identities().empty()) << agent().message();

    c.stop->click();
    ASSERT_TRUE(app_test::waitUntil([&] { return !agent().busy(); }, 10s));
    EXPECT_FALSE(agent().running());
    EXPECT_EQ(c.status->text(), "Stopped");
    c.start->click();
    ASSERT_TRUE(app_test::waitUntil([&] { return !agent().busy(); }, 10s));
    EXPECT_TRUE(agent().running()) << agent().message();
}

} // namespace
