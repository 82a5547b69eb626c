/*
 * Building the panel of a category: bindings that read defaults without adding a record and
 * store only real changes, pages given their category and kind, the frames and probes of the
 * appearance, credentials and serial panels, and the unavailable notice.
 */
#include "app/config/panel_dispatch.h"

#include "app/layout/grid_probe_tracker.h"

#include "../model/model_environment.h"
#include "../qt_application.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>

#include <memory>

namespace {

using app::ConfigurationPage;
using app::PanelContext;

class PanelDispatchTest : public ::testing::Test {
protected:
    void SetUp() override { model = environment.makeModel(); }

    app_test::ModelEnvironment environment;
    std::unique_ptr<app::AppModel> model;
};

TEST_F(PanelDispatchTest, BindingsReadDefaultsAndStoreOnlyChanges)
{
    ASSERT_FALSE(model->draft().terminal.has_value());
    const PanelContext context = PanelContext::of(*model);

    kit::TerminalOptions terminal = context.terminalOptions.get();
    EXPECT_EQ(terminal, kit::TerminalOptions{});
    context.terminalOptions.set(terminal); // what a page writes back while being filled
    context.connectionOptions.set(context.connectionOptions.get());
    context.loggingOptions.set(context.loggingOptions.get());
    EXPECT_FALSE(model->draft().terminal.has_value());
    EXPECT_FALSE(model->draft().connection.has_value());
    EXPECT_FALSE(model->draft().logging.has_value());

    terminal.textPadding = 9;
    context.terminalOptions.set(terminal);
    ASSERT_TRUE(model->draft().terminal.has_value());
    EXPECT_EQ(model->draft().terminal->textPadding, 9);
    EXPECT_EQ(context.terminalOptions.get().textPadding, 9);

    kit::LoggingOptions logging;
    logging.mode = kit::SessionLogMode::printable;
    context.loggingOptions.set(logging);
    EXPECT_EQ(model->draft().logging, logging);

    const bool meta = model->optionAsMeta();
    context.optionAsMeta.set(!meta);
    EXPECT_EQ(model->optionAsMeta(), !meta);
    EXPECT_EQ(context.optionAsMeta.get(), !meta);
}

TEST_F(PanelDispatchTest, PagesAreBuiltWithTheirCategoryAndKind)
{
    std::vector<std::pair<std::string, kit::ConnectionKind>> built;
    app::PageBuilders pages;
    for (auto page : {ConfigurationPage::terminal, ConfigurationPage::connection})
        pages[page] = [&built](const PanelContext &c) {
            built.emplace_back(c.category, c.kind);
            return new QLabel(QString::fromStdString(c.category));
        };

    model->updateDraft([](kit::ConnectionProfile &d) { d.selectProtocol(kit::ConnectionKind::telnet); });
    for (const char *category : {"Window/Behaviour", "Terminal/Bell", "Connection/SSH/TTY"}) {
        model->setCategory(category);
        std::unique_ptr<QWidget> panel(app::buildPanel(PanelContext::of(*model), pages));
        auto *label = qobject_cast<QLabel *>(panel.get());
        ASSERT_NE(label, nullptr) << category;
        EXPECT_EQ(label->text().toStdString(), category);
    }
    EXPECT_EQ(built.size(), 3u);
    EXPECT_EQ(built.back(), std::make_pair(std::string("Connection/SSH/TTY"), kit::ConnectionKind::telnet));
}

TEST_F(PanelDispatchTest, MissingPagesShowTheNotice)
{
    for (const char *category :
         {"Connection/SSH/X11", "Connection/SSH/Bugs", "Nowhere", "", "Window/Colours"}) {
        model->setCategory(category);
        std::unique_ptr<QWidget> panel(app::buildPanel(PanelContext::of(*model), {}));
        auto *label = qobject_cast<QLabel *>(panel.get());
        ASSERT_NE(label, nullptr) << category;
        EXPECT_EQ(label->text(), "These options are not available in this build.");
    }
}

TEST_F(PanelDispatchTest, SessionWhileReconfiguringIsEmpty)
{
    PanelContext context = PanelContext::of(*model);
    context.category = "Session";
    context.reconfiguring = true;
    app::PageBuilders pages{{ConfigurationPage::session, [](const PanelContext &) {
                                 return new QLabel(QStringLiteral("session panel"));
                             }}};
    std::unique_ptr<QWidget> panel(app::buildPanel(context, pages));
    EXPECT_EQ(qobject_cast<QLabel *>(panel.get()), nullptr);
    EXPECT_TRUE(panel->findChildren<QWidget *>().isEmpty());

    context.reconfiguring = false;
    std::unique_ptr<QWidget> shown(app::buildPanel(context, pages));
    ASSERT_NE(qobject_cast<QLabel *>(shown.get()), nullptr);
    EXPECT_EQ(qobject_cast<QLabel *>(shown.get())->text(), "session panel");
}

TEST_F(PanelDispatchTest, OwnPanelsGetTheirFramesAndProbes)
{
    app::GridProbes::forceEnabled(true);
    app::PageBuilders pages;
    for (auto page :
         {ConfigurationPage::appearance, ConfigurationPage::credentials, ConfigurationPage::serial})
        pages[page] = [](const PanelContext &) { return new QLabel(QStringLiteral("inner")); };

    PanelContext context = PanelContext::of(*model);
    auto groupTitle = [](QWidget *panel) {
        QGroupBox *box = qobject_cast<QGroupBox *>(panel);
        if (!box)
            box = panel->findChild<QGroupBox *>();
        return box ? box->title() : QString();
    };

    context.category = "Connection/SSH/Auth/Credentials";
    std::unique_ptr<QWidget> credentials(app::buildPanel(context, pages));
    EXPECT_EQ(groupTitle(credentials.get()), "Public-key authentication");

    context.category = "Connection/Serial";
    {
        std::unique_ptr<QWidget> serial(app::buildPanel(context, pages));
        EXPECT_EQ(groupTitle(serial.get()), "Configure the serial line");
        serial->resize(300, 200);
        serial->show();
        ASSERT_TRUE(app_test::waitUntil(
            [] {
                const auto &p = app::GridProbes::shared().probes();
                return p.count("probe:serial-controls") && p.count("area:serial");
            },
            std::chrono::seconds(2)));
        EXPECT_EQ(app::GridProbes::shared().probes().at("probe:serial-controls").area, "serial");
    }
    EXPECT_EQ(app::GridProbes::shared().probes().count("area:serial"), 0u);

    context.category = "Window/Appearance";
    {
        std::unique_ptr<QWidget> appearance(app::buildPanel(context, pages));
        appearance->show();
        EXPECT_TRUE(app_test::waitUntil(
            [] { return app::GridProbes::shared().probes().count("area:appearance") > 0; },
            std::chrono::seconds(2)));
        EXPECT_EQ(appearance->findChild<QLabel *>()->text(), "inner");
    }
    app::GridProbes::forceEnabled(std::nullopt);
}

} // namespace
