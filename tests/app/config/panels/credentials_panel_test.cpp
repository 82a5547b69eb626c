/*
 * The credentials panel on a model's draft: the certificate field's empty-to-absent mapping and
 * tool tip, the private-key field, the Browse buttons, and the four probes of its area.
 */
#include "app/config/panels/credentials_panel.h"

#include "app/layout/grid_probes.h"
#include "app/application/app_model.h"

#include "../../model/model_environment.h"
#include "../../layout/shown_tool_tip.h"
#include "../../qt_application.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace {

using app::CredentialsPanel;
using namespace std::chrono_literals;

class CredentialsPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app_test::ensureApplication();
        model = environment.makeModel();
        model->setCategory("Connection/SSH/Auth/Credentials");
        panel = std::make_unique<CredentialsPanel>(app::PanelContext::of(*model));
    }

    app_test::ModelEnvironment environment;
    std::unique_ptr<app::AppModel> model;
    std::unique_ptr<CredentialsPanel> panel;
};

TEST_F(CredentialsPanelTest, CertificateTextMapsEmptyToAnAbsentPath)
{
    ASSERT_FALSE(model->draft().connection.has_value());
    QLineEdit *field = panel->certificateField();
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(field->toolTip(), CredentialsPanel::noCertificateTip);
    EXPECT_EQ(field->accessibleName(), "OpenSSH user certificate file");
    EXPECT_FALSE(model->draft().connection.has_value()) << "showing stores nothing";

    QTest::keyClicks(field, "/k/c");
    ASSERT_TRUE(model->draft().connection.has_value());
    EXPECT_EQ(model->draft().connection->userCertificatePath, "/k/c");
    EXPECT_EQ(app_test::shownToolTip(field->toolTip()), "/k/c");
    kit::ConnectionOptions expected;
    expected.userCertificatePath = "/k/c";
    EXPECT_EQ(*model->draft().connection, expected) << "the other options keep their defaults";

    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    ASSERT_TRUE(model->draft().connection.has_value());
    EXPECT_EQ(model->draft().connection->userCertificatePath, std::nullopt);
    EXPECT_EQ(field->toolTip(), CredentialsPanel::noCertificateTip);

    QTest::keyClicks(field, "  ");
    EXPECT_EQ(model->draft().connection->userCertificatePath, "  ") << "not trimmed";

    // A path set elsewhere (the chooser) shows at once.
    model->updateDraft([](kit::ConnectionProfile &d) {
        kit::ConnectionOptions options = d.connectionOptions();
        options.userCertificatePath = "/chosen/cert.pub";
        d.setConnectionOptions(options);
    });
    EXPECT_EQ(field->text(), "/chosen/cert.pub");
    EXPECT_EQ(app_test::shownToolTip(field->toolTip()), "/chosen/cert.pub");
}

TEST_F(CredentialsPanelTest, PrivateKeyFieldEditsTheDraftAndBothButtonsBrowse)
{
    QTest::keyClicks(panel->keyField(), "/k/id");
    EXPECT_EQ(model->draft().privateKeyPath, "/k/id");
    EXPECT_FALSE(model->draft().connection.has_value());
    EXPECT_TRUE(panel->keyField()->toolTip().isEmpty());
    for (QPushButton *button : {panel->keyBrowseButton(), panel->certificateBrowseButton()})
        EXPECT_EQ(button->text(), QString::fromUtf8("Browse\xE2\x80\xA6"));

    // Without a configuration window the choosers do nothing; with one they open a dialog.
    panel->keyBrowseButton()->click();
    QWidget window;
    model->setConfigurationWindow(&window);
    window.show();
    panel->certificateBrowseButton()->click();
    EXPECT_TRUE(app_test::waitUntil(
        [&] { return window.findChild<QDialog *>() && window.findChild<QDialog *>()->isVisible(); }, 2s));
}

TEST_F(CredentialsPanelTest, RowsAreProbesOfTheirArea)
{
    app::GridProbes::forceEnabled(true);
    {
        CredentialsPanel shown(app::PanelContext::of(*model));
        shown.resize(380, 200);
        shown.show();
        const auto &probes = app::GridProbes::shared().probes();
        ASSERT_TRUE(app_test::waitUntil(
            [&] { return probes.count("probe:certificate-row") && probes.count("area:credentials-fields"); },
            2s));
        std::vector<std::pair<double, std::string>> rows;
        for (const char *name : {"qkf-label", "qkf-row", "certificate-label", "certificate-row"}) {
            const auto &probe = probes.at(std::string("probe:") + name);
            EXPECT_EQ(probe.area, "credentials-fields");
            EXPECT_EQ(probe.edge, "lead");
            rows.emplace_back(probe.y, name);
        }
        EXPECT_TRUE(std::ranges::is_sorted(rows)) << "top to bottom in this order";
        EXPECT_EQ(probes.at("area:credentials-fields").inset, 0);
    }
    app::GridProbes::forceEnabled(std::nullopt);
}

} // namespace
