/*
 * The SSH Agent window on a real X server with a window manager, at the default font: with
 * every optional item shown its content keeps 640 x 752, each item can be scrolled wholly into
 * view, nothing is wider than the scroll area, and no control is cut off; and a signature
 * confirmation sheet attached to the real window keeps real clicks away from its controls
 * until it is answered.
 */
#include "widget_fit.h"
#include "x_application.h"

#include "../app/qt_application.h"

#include "app/agent/agent_confirmation.h"
#include "app/agent/managed_agent.h"
#include "app/agent/managed_agent_controller.h"
#include "app/agent/managed_agent_view.h"
#include "app/window/sheets/prompt_sheet.h"

#include "kit/agent/agent_protocol.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

using app::ManagedAgent;
using app::ManagedAgentController;
namespace fs = std::filesystem;

// One Ed25519 identity of fill byte `fill`, listed as the agent lists it.
std::vector<kit::AgentIdentity> identity(std::uint8_t fill, const std::string &comment)
{
    const auto string = [](std::vector<std::uint8_t> bytes) {
        std::vector<std::uint8_t> out{0, 0, 0, std::uint8_t(bytes.size())};
        out.insert(out.end(), bytes.begin(), bytes.end());
        return out;
    };
    std::vector<std::uint8_t> blob = string({'s', 's', 'h', '-', 'e', 'd', '2', '5', '5', '1', '9'});
    const std::vector<std::uint8_t> key = string(std::vector<std::uint8_t>(32, fill));
    blob.insert(blob.end(), key.begin(), key.end());
    return {kit::AgentIdentity(blob, "ssh-ed25519", comment)};
}

// Every optional item on: expiry caption, certificate row, three files with their results
// expanded, the until-stop caption, a long message.
void showEverything(ManagedAgent &agent)
{
    agent.setAllowKeysWithoutExpiry(true);
    agent.setRunning(true);
    agent.setLoadingKeys(true);
    agent.setIdentities(identity(7, "laptop key with a rather long comment for its table row"));
    agent.setLoadCertificate(true);
    agent.setCertificatePath("/home/someone/.ssh/a-rather-long-certificate-name-cert.pub");
    agent.setSource(fs::path("/home/someone/.ssh/id_one.qkf"));
    agent.setAdditionalSources({"/home/someone/.ssh/id_two.qkf", "/home/someone/.ssh/id_three.qkf"});
    agent.setLifetimeChoice(kit::AgentKeyLifetime::untilStop);
    agent.setLoadResults({{kit::Uuid::random(), "/home/someone/.ssh/id_one.qkf", true, "Loaded"},
                          {kit::Uuid::random(), "/home/someone/.ssh/id_two.qkf", false,
                           "The key passphrase was not accepted. Check it and try again."},
                          {kit::Uuid::random(), "/home/someone/.ssh/id_three.qkf", true, "Loaded"}});
    agent.setShowLoadResults(true);
    agent.setMessage("Loaded 2 of 3 keys until the agent stops. 1 file failed; see the per-file "
                     "results for each one.");
}

class ManagedAgentFitTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(app_test::xDisplay(), nullptr) << app_test::xStartFailure();
        window().show();
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    }

    QWidget &window() const { return controller.window(); }
    const app::ManagedAgentView::Controls &controls() const { return controller.view().controls(); }

    // A real button press and release at the widget's centre, or for a check box stretched
    // across its row, on the box.
    static QPoint target(const QWidget *widget)
    {
        if (qobject_cast<const QCheckBox *>(widget))
            return widget->mapToGlobal(QPoint(6, widget->height() / 2));
        return widget->mapToGlobal(widget->rect().center());
    }
    static bool clickWithX(const QWidget *widget)
    {
        const QPoint at = target(widget);
        return app_test::xDisplay()->xdotool(
            {"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y()), "click", "1"});
    }

    ManagedAgent agent{[] { return fs::path("/nonexistent"); }};
    ManagedAgentController controller{agent};
};

TEST_F(ManagedAgentFitTest, EveryItemFitsAndCanBeScrolledIntoView)
{
    showEverything(agent);
    app_test::drainEventQueue();
    const app::ManagedAgentView::Controls &c = controls();
    EXPECT_EQ(controller.view().size(), QSize(640, 752));
    QScrollArea *scroll = c.scroll;
    EXPECT_LE(c.content->width(), scroll->viewport()->width());
    EXPECT_GE(c.content->height(), c.content->layout()->minimumSize().height());
    for (const std::string &problem : app_test::clippedUnder(c.content))
        ADD_FAILURE() << problem;

    const QWidget *items[] = {c.status,
                              c.start,
                              c.allowWithoutExpiry,
                              c.withoutExpiryCaption,
                              c.identities,
                              c.identityRow,
                              c.load,
                              c.certificateRow,
                              c.passphrase,
                              c.untilStopHelp,
                              c.loadHelp,
                              c.results,
                              c.lock,
                              c.lockButton,
                              c.message};
    for (const QWidget *item : items) {
        SCOPED_TRACE(app_test::describe(item));
        ASSERT_TRUE(item->isVisibleTo(c.content));
        scroll->ensureWidgetVisible(const_cast<QWidget *>(item), 0, 0);
        app_test::drainEventQueue();
        const QRect shown(item->mapTo(scroll->viewport(), QPoint(0, 0)), item->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(shown))
            << shown.y() << "+" << shown.height() << " in " << scroll->viewport()->height();
    }
}

TEST_F(ManagedAgentFitTest, AConfirmationSheetKeepsClicksFromTheWindow)
{
    kit_test::TemporaryFolder folder;
    fs::permissions(folder.path(), fs::perms::owner_all);
    const std::string name = "confirm-" + std::string(32, 'a') + ".request";
    kit_test::writeFile(folder / (name + ".tmp"), "Allow use of key laptop?\nKey fingerprint SHA256:abc\n");
    fs::permissions(folder / (name + ".tmp"), fs::perms::owner_read | fs::perms::owner_write);
    fs::rename(folder / (name + ".tmp"), folder / name);
    app::AgentConfirmation confirmation(
        folder.path(), [] { return true; }, [this] { return &window(); });
    ASSERT_TRUE(
        app_test::waitUntil([&] { return confirmation.sheet() && confirmation.sheet()->isVisible(); }, 10s));
    app::PromptSheet *sheet = confirmation.sheet();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    EXPECT_EQ(sheet->parentWidget(), &window());
    for (const std::string &problem : app_test::clippedUnder(sheet))
        ADD_FAILURE() << "sheet: " << problem;

    // The checkbox is not covered by the sheet, which sits at the window's top. The X server
    // delivers the two clicks in order, so once "Deny" is answered the first click has been seen.
    QCheckBox *box = controls().allowWithoutExpiry;
    ASSERT_TRUE(box->isEnabled());
    ASSERT_FALSE(sheet->frameGeometry().contains(target(box)));
    ASSERT_TRUE(clickWithX(box));
    QPushButton *deny = nullptr;
    for (QPushButton *button : sheet->buttons())
        if (button->text() == "Deny")
            deny = button;
    ASSERT_NE(deny, nullptr);
    ASSERT_TRUE(clickWithX(deny));
    const fs::path reply = folder / ("confirm-" + std::string(32, 'a') + ".reply");
    ASSERT_TRUE(app_test::waitUntil([&] { return fs::exists(reply); }, 10s));
    EXPECT_EQ(kit_test::readFile(reply), "0");
    EXPECT_FALSE(agent.allowKeysWithoutExpiry()) << "a click reached the window behind its sheet";

    // Answered, the same click reaches the window.
    ASSERT_TRUE(clickWithX(box));
    EXPECT_TRUE(app_test::waitUntil([&] { return agent.allowKeysWithoutExpiry(); }, 5s));
}

} // namespace
