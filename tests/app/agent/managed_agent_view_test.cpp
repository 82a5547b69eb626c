/*
 * The SSH Agent window under the offscreen platform, the agent put into its states directly:
 * the enablement table for stopped, starting, running and locked, the status word, the lock
 * button's rule, the identity table and the selection rule, the texts for one and three files,
 * the seconds field for every lifetime choice, the secrets emptied by closing, minimising and
 * restoring, and the probes.
 */
#include "held_agent.h"

#include "../layout/shown_tool_tip.h"
#include "../qt_application.h"

#include "app/agent/managed_agent.h"
#include "app/agent/managed_agent_controller.h"
#include "app/agent/managed_agent_view.h"
#include "app/layout/grid_probes.h"
#include "app/ui/one_line_label.h"
#include "app/ui/text_styles.h"
#include "app/ui/tool_window_controls.h"

#include "kit/agent/agent_protocol.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <set>
#include <string>

namespace {

using app::ManagedAgent;
using app::ManagedAgentController;
using app::ManagedAgentView;
using kit::AgentKeyLifetime;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::vector<kit::AgentIdentity> identities(const std::vector<std::pair<std::uint8_t, std::string>> &keys)
{
    return kit::AgentProtocol::identities(agent_test::identitiesReply(keys));
}

// A click on the box itself: a check box stretched across its row reacts only near its label.
void tick(QCheckBox *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

class ManagedAgentViewTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }

    void SetUp() override
    {
        controller.window().show();
        app_test::drainEventQueue();
    }

    const ManagedAgentView::Controls &controls() const { return controller.view().controls(); }

    // The agent as a started guardian leaves it, without one.
    void showRunning(bool locked = false)
    {
        agent.setRunning(true);
        agent.setLocked(locked);
    }

    ManagedAgent agent{[] { return fs::path("/nonexistent"); }};
    ManagedAgentController controller{agent};
};

TEST_F(ManagedAgentViewTest, TheWindowIsOneFixedSizeTitledWindowShowingTheAgentsMessage)
{
    QWidget &window = controller.window();
    EXPECT_EQ(window.windowTitle(), "SSH Agent \u2014 Kestrune");
    EXPECT_EQ(controller.view().size(), QSize(640, 752));
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_EQ(controls().scroll->widget(), controls().content);
    EXPECT_EQ(controls().identities->height(), 96);
    EXPECT_EQ(controls().identities->horizontalHeaderItem(0)->text(), "Fingerprint");
    EXPECT_EQ(controls().identities->horizontalHeaderItem(1)->text(), "Key");
    EXPECT_EQ(controls().message->text().toStdString(), ManagedAgent::initialMessage);
    agent.setMessage("<b>not bold</b>");
    EXPECT_EQ(controls().message->text(), "<b>not bold</b>");
    EXPECT_EQ(controls().message->textFormat(), Qt::PlainText);
    EXPECT_EQ(controls().lifetime->count(), 5);
    EXPECT_EQ(controls().lifetime->itemText(4), "Until Agent Stops");
    EXPECT_FALSE(controls().resultsToggle->isVisibleTo(&window));
}

TEST_F(ManagedAgentViewTest, EachAgentStateEnablesItsControls)
{
    struct Case {
        const char *name;
        bool running, busy, locked;
        const char *status;
        bool start, stop, refresh, allow, identityRow, load, lock, spinner;
    };
    const Case cases[] = {
        {"stopped", false, false, false, "Stopped", true, false, false, true, false, false, false, false},
        {"starting", false, true, false, "Stopped", false, false, false, false, false, false, false, true},
        {"running", true, false, false, "Running", false, true, true, false, true, true, true, false},
        {"running and busy", true, true, false, "Running", false, false, false, false, false, false, false,
         true},
        {"locked", true, false, true, "Locked", false, true, false, false, false, false, true, false},
    };
    const auto &c = controls();
    // isEnabled() is false too inside a disabled container.
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        agent.setRunning(row.running);
        agent.setBusy(row.busy);
        agent.setLocked(row.locked);
        EXPECT_EQ(c.status->text(), row.status);
        EXPECT_EQ(c.start->isEnabled(), row.start);
        EXPECT_EQ(c.stop->isEnabled(), row.stop);
        EXPECT_EQ(c.refresh->isEnabled(), row.refresh);
        EXPECT_EQ(c.allowWithoutExpiry->isEnabled(), row.allow);
        EXPECT_EQ(c.identityRow->isEnabled(), row.identityRow);
        EXPECT_EQ(c.load->isEnabled(), row.load);
        EXPECT_EQ(c.chooseKeys->isEnabled(), row.load);
        EXPECT_EQ(c.lock->isEnabled(), row.lock);
        EXPECT_EQ(c.spinner->isVisible(), row.spinner);
        EXPECT_TRUE(c.identities->isEnabled());
        EXPECT_EQ(c.lock->title(), row.locked ? "Unlock agent" : "Lock agent");
        EXPECT_EQ(c.lockButton->text(), row.locked ? "Unlock Agent" : "Lock Agent");
        EXPECT_EQ(c.lockConfirmation->isVisible(), !row.locked);
    }
}

TEST_F(ManagedAgentViewTest, TheLockButtonNeedsAPasswordAndWhileUnlockedTheSameConfirmation)
{
    struct Case {
        bool locked;
        const char *password, *confirmation;
        bool enabled;
    };
    const Case cases[] = {
        {false, "", "", false},       {false, "secret", "", false},      {false, "secret", "Secret", false},
        {false, "", "secret", false}, {false, "secret", "secret", true}, {true, "", "", false},
        {true, "secret", "", true},   {true, "secret", "other", true},
    };
    showRunning();
    for (const Case &row : cases) {
        SCOPED_TRACE(std::string(row.locked ? "locked " : "unlocked ") + row.password + "/" +
                     row.confirmation);
        agent.setLocked(row.locked);
        agent.setLockPassword(row.password);
        agent.setLockConfirmation(row.confirmation);
        EXPECT_EQ(controls().lockButton->isEnabled(), row.enabled);
    }
    // Typed into the fields, as a user does.
    agent.setLocked(false);
    agent.clearSecrets();
    QTest::keyClicks(controls().lockPassword, "pass word");
    EXPECT_FALSE(controls().lockButton->isEnabled());
    QTest::keyClicks(controls().lockConfirmation, "pass word");
    EXPECT_TRUE(controls().lockButton->isEnabled());
    EXPECT_EQ(common::asText(agent.lockConfirmation().view()), "pass word");
    EXPECT_EQ(controls().lockPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(controls().lockConfirmation->echoMode(), QLineEdit::Password);
}

TEST_F(ManagedAgentViewTest, TheTableListsTheIdentitiesAndFollowsTheSelectionBothWays)
{
    showRunning();
    agent.setIdentities(identities({{1, "alpha"}, {2, "beta <i>"}}));
    QTableWidget *table = controls().identities;
    ASSERT_EQ(table->rowCount(), 2);
    const kit::AgentIdentity &second = agent.identities()[1];
    EXPECT_EQ(table->item(1, 0)->text().toStdString(), second.fingerprint());
    EXPECT_EQ(app_test::shownToolTip(table->item(1, 0)->toolTip()), second.fingerprint());
    EXPECT_EQ(table->item(1, 0)->font().family(), "DejaVu Sans Mono");
    EXPECT_EQ(table->item(1, 1)->text().toStdString(), second.displayName());
    EXPECT_EQ(app_test::shownToolTip(table->item(1, 1)->toolTip()), second.details());
    EXPECT_FALSE(controls().removeSelected->isEnabled());
    EXPECT_FALSE(controls().savePublicKey->isEnabled());
    EXPECT_TRUE(controls().removeAll->isEnabled());

    table->selectRow(1);
    EXPECT_EQ(agent.selection(), agent_test::identityId(2));
    EXPECT_TRUE(controls().removeSelected->isEnabled());
    EXPECT_TRUE(controls().savePublicKey->isEnabled());

    agent.setSelection(agent_test::identityId(1));
    ASSERT_EQ(table->selectedItems().size(), 2);
    EXPECT_EQ(table->selectedItems().front()->row(), 0);

    // A selection naming no listed identity, say one that expired, selects nothing.
    agent.setSelection(agent_test::identityId(9));
    EXPECT_TRUE(table->selectedItems().isEmpty());
    EXPECT_EQ(agent.selection(), agent_test::identityId(9));
    EXPECT_FALSE(controls().removeSelected->isEnabled());
    EXPECT_FALSE(controls().savePublicKey->isEnabled());

    agent.setIdentities({});
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_FALSE(controls().removeAll->isEnabled());

    const QList<QAction *> formats = controls().savePublicKey->menu()->actions();
    ASSERT_EQ(formats.size(), 2);
    EXPECT_EQ(formats[0]->text(), "OpenSSH\u2026");
    EXPECT_EQ(formats[1]->text(), "RFC 4716\u2026");
}

TEST_F(ManagedAgentViewTest, OneFileAndThreeFilesHaveTheirOwnTexts)
{
    showRunning();
    const auto &c = controls();
    EXPECT_EQ(c.sources->fullText(), "No key selected");
    EXPECT_EQ(c.add->text(), "Add Key");
    EXPECT_FALSE(c.add->isEnabled());

    agent.setSource(fs::path("/keys/one.qkf"));
    agent.setLoadResults({{kit::Uuid::random(), "/keys/one.qkf", true, "Loaded"}});
    EXPECT_EQ(c.sources->fullText(), "one.qkf");
    EXPECT_EQ(app_test::shownToolTip(c.sources->toolTip()), "/keys/one.qkf");
    EXPECT_EQ(c.passphrase->placeholderText(), "Key passphrase (blank if none)");
    EXPECT_EQ(c.add->text(), "Add Key");
    EXPECT_TRUE(c.add->isEnabled());
    EXPECT_TRUE(c.loadHelp->text().startsWith("Private conversion files are removed after loading."));
    EXPECT_FALSE(c.results->isVisible());

    agent.setAdditionalSources({"/keys/<b>two.qkf", "/keys/three.qkf"});
    EXPECT_EQ(c.sources->fullText(), "3 keys selected");
    EXPECT_EQ(app_test::shownToolTip(c.sources->toolTip()),
              "/keys/one.qkf\n/keys/<b>two.qkf\n/keys/three.qkf");
    EXPECT_EQ(c.passphrase->placeholderText(), "Shared key passphrase (blank if none)");
    EXPECT_EQ(c.add->text(), "Add Keys");
    EXPECT_TRUE(c.loadHelp->text().startsWith("The same passphrase is tried once per selected file."));
    EXPECT_TRUE(c.results->isVisible());

    agent.setLoadResults({{kit::Uuid::random(), "/keys/one.qkf", true, "Loaded"},
                          {kit::Uuid::random(), "/keys/<b>two.qkf", false, "Wrong <b>passphrase</b>."},
                          {kit::Uuid::random(), "/keys/three.qkf", true, "Loaded"}});
    EXPECT_TRUE(c.results->isVisible());
    EXPECT_EQ(c.resultsToggle->text(), "Per-file results (3 attempted)");
    EXPECT_FALSE(c.resultLines->isVisible());
    QTest::mouseClick(c.resultsToggle, Qt::LeftButton);
    EXPECT_TRUE(agent.showLoadResults());
    EXPECT_TRUE(c.resultLines->isVisible());
    const QList<QLabel *> lines = c.resultLines->widget()->findChildren<QLabel *>();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1]->text(), "<b>two.qkf \u2014 Wrong <b>passphrase</b>.");
    EXPECT_EQ(lines[1]->textFormat(), Qt::PlainText);
    EXPECT_EQ(app_test::shownToolTip(lines[1]->toolTip()), "/keys/<b>two.qkf");
    // Loaded lines are dimmed, a failure in the primary colour.
    EXPECT_NE(lines[0]->palette().color(QPalette::WindowText),
              lines[1]->palette().color(QPalette::WindowText));
}

TEST_F(ManagedAgentViewTest, TheSecondsFieldShowsEachLifetimeChoice)
{
    struct Case {
        AgentKeyLifetime choice;
        const char *shown;
        bool editable, untilStopCaption;
    };
    const Case cases[] = {
        {AgentKeyLifetime::oneHour, "3600", false, false},
        {AgentKeyLifetime::eightHours, "28800", false, false},
        {AgentKeyLifetime::oneDay, "86400", false, false},
        {AgentKeyLifetime::custom, "90 s", true, false},
        {AgentKeyLifetime::untilStop, "No expiry", false, true},
    };
    showRunning();
    agent.setLifetimeText("90 s");
    const auto &c = controls();
    for (const Case &row : cases) {
        SCOPED_TRACE(row.shown);
        const int index = app::caseIndex(row.choice);
        c.lifetime->setCurrentIndex(index);
        emit c.lifetime->activated(index);
        EXPECT_EQ(agent.lifetimeChoice(), row.choice);
        EXPECT_EQ(c.seconds->text(), row.shown);
        EXPECT_EQ(c.seconds->isEnabled(), row.editable);
        EXPECT_EQ(c.untilStopHelp->isVisible(), row.untilStopCaption);
    }
    EXPECT_TRUE(c.untilStopHelp->text().startsWith("Enable Allow keys without expiry"));
    agent.setAllowsKeysUntilStop(true);
    EXPECT_TRUE(c.untilStopHelp->text().startsWith("No expiry timer."));

    // Custom edits are stored as typed, an empty or invalid text included.
    agent.setLifetimeChoice(AgentKeyLifetime::custom);
    c.seconds->clear();
    emit c.seconds->textEdited(QString());
    EXPECT_EQ(agent.lifetimeText(), "");
    QTest::keyClicks(c.seconds, "12x");
    EXPECT_EQ(agent.lifetimeText(), "12x");
    EXPECT_EQ(c.seconds->placeholderText(), "1\u201386400 seconds");
}

TEST_F(ManagedAgentViewTest, ChoicesShowTheirOptionalItems)
{
    showRunning();
    const auto &c = controls();
    EXPECT_FALSE(c.withoutExpiryCaption->isVisible());
    EXPECT_FALSE(c.certificateRow->isVisible());
    EXPECT_FALSE(c.stopLoading->isVisible());

    agent.setRunning(false);
    tick(c.allowWithoutExpiry);
    EXPECT_TRUE(agent.allowKeysWithoutExpiry());
    EXPECT_TRUE(c.withoutExpiryCaption->isVisible());
    agent.setRunning(true);

    tick(c.loadCertificate);
    EXPECT_TRUE(agent.loadCertificate());
    EXPECT_TRUE(c.certificateRow->isVisible());
    EXPECT_TRUE(c.certificateHelp->isVisible());
    QTest::keyClicks(c.certificatePath, "/certs/a-cert.pub");
    EXPECT_EQ(agent.certificatePath(), "/certs/a-cert.pub");
    EXPECT_EQ(app_test::shownToolTip(c.certificatePath->toolTip()), "/certs/a-cert.pub");
    EXPECT_EQ(c.certificatePath->placeholderText(), "OpenSSH user certificate");

    tick(c.confirmEachUse);
    EXPECT_TRUE(agent.confirmEachUse());

    // Stop Loading exists only while keys load, and only then asks the loop to stop.
    agent.setLoadingKeys(true);
    EXPECT_TRUE(c.stopLoading->isVisible());
    QTest::mouseClick(c.stopLoading, Qt::LeftButton);
    EXPECT_TRUE(agent.cancelLoading);
    agent.setLoadingKeys(false);
    EXPECT_FALSE(c.stopLoading->isVisible());
}

TEST_F(ManagedAgentViewTest, ClosingEmptiesTheSecretsAndKeepsEveryChoice)
{
    showRunning();
    agent.setSource(fs::path("/keys/one.qkf"));
    agent.setLifetimeChoice(AgentKeyLifetime::eightHours);
    agent.setConfirmEachUse(true);
    QTest::keyClicks(controls().passphrase, "key secret");
    QTest::keyClicks(controls().lockPassword, "lock secret");
    QTest::keyClicks(controls().lockConfirmation, "lock secret");
    EXPECT_EQ(common::asText(agent.keyPassphrase().view()), "key secret");

    controller.window().close();
    EXPECT_FALSE(controller.window().isVisible());
    EXPECT_TRUE(agent.keyPassphrase().empty());
    EXPECT_TRUE(agent.lockPassword().empty());
    EXPECT_TRUE(agent.lockConfirmation().empty());
    EXPECT_FALSE(agent.observingIdentities());

    controller.window().show();
    app_test::drainEventQueue();
    const auto &c = controls();
    EXPECT_TRUE(c.passphrase->text().isEmpty());
    EXPECT_TRUE(c.lockPassword->text().isEmpty());
    EXPECT_TRUE(c.lockConfirmation->text().isEmpty());
    EXPECT_EQ(c.sources->fullText(), "one.qkf");
    EXPECT_EQ(c.lifetime->currentText(), "8 hours");
    EXPECT_TRUE(c.confirmEachUse->isChecked());
}

TEST_F(ManagedAgentViewTest, MinimisingAndRestoringTheWindowSwitchTheObservation)
{
    agent.setObservingIdentities(true);
    controller.window().showMinimized();
    EXPECT_TRUE(app_test::waitUntil([&] { return !agent.observingIdentities(); }, 5s));
    controller.window().showNormal();
    EXPECT_TRUE(app_test::waitUntil([&] { return agent.observingIdentities(); }, 5s));
}

TEST_F(ManagedAgentViewTest, TheProbesArePresentOnlyWhileProbingIsOn)
{
    using app::GridProbes;
    const std::set<std::string> ours = {"agent-content",    "agent-load",        "files",
                                        "certificate-mode", "agent-certificate", "certificate-help",
                                        "passphrase",       "lifetime",          "lifetime-help"};
    const auto agentProbes = [&ours] {
        std::set<std::string> keys;
        for (const auto &[key, probe] : GridProbes::shared().probes())
            if (ours.contains(probe.name))
                keys.insert(key + "@" + probe.area + "/" + probe.edge.value_or("-"));
        return keys;
    };
    const auto shown = [](ManagedAgent &model) {
        model.setLoadCertificate(true);
        auto made = std::make_unique<ManagedAgentController>(model);
        made->window().show();
        app_test::drainEventQueue();
        return made;
    };

    GridProbes::forceEnabled(false);
    {
        ManagedAgent quiet{[] { return fs::path("/nonexistent"); }};
        const auto off = shown(quiet);
        EXPECT_TRUE(agentProbes().empty());
    }
    GridProbes::forceEnabled(true);
    {
        ManagedAgent probed{[] { return fs::path("/nonexistent"); }};
        const auto on = shown(probed);
        const std::set<std::string> expected = {
            "area:agent-content@agent-content/-",     "probe:agent-content@agent-content/-",
            "area:agent-load@agent-load/-",           "probe:files@agent-load/lead",
            "probe:certificate-mode@agent-load/lead", "probe:agent-certificate@agent-load/lead",
            "probe:certificate-help@agent-load/lead", "probe:passphrase@agent-load/lead",
            "probe:lifetime@agent-load/lead",         "probe:lifetime-help@agent-load/lead"};
        EXPECT_EQ(agentProbes(), expected);
        EXPECT_EQ(GridProbes::shared().probes().at("area:agent-content").inset, 0);
    }
    EXPECT_TRUE(agentProbes().empty());
    GridProbes::forceEnabled(std::nullopt);
}

} // namespace
