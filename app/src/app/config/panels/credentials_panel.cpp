/*
 * The credentials panel's four rows, registered as probes of the area "credentials-fields",
 * and the certificate field's tool tip, which follows the stored path.
 */
#include "app/config/panels/credentials_panel.h"

#include "app/layout/plain_tool_tip.h"
#include "app/model/configuration_state.h"
#include "app/settings/page_host.h"

#include <QHBoxLayout>
#include <QLabel>

namespace app {

namespace {

QWidget *fieldRow(QWidget *field, QPushButton *button)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field, 1, Qt::AlignVCenter);
    layout->addWidget(button, 0, Qt::AlignVCenter);
    return row;
}

QPushButton *browseButton()
{
    auto *button = new QPushButton(QStringLiteral("Browse\u2026"));
    button->setAutoDefault(false);
    return button;
}

} // namespace

CredentialsPanel::CredentialsPanel(const PanelContext &context, QWidget *parent)
    : SettingsPage(parent), context_(context)
{
    ConfigurationState &model = *context.configuration;
    PageHost *host = context.host;
    QVBoxLayout *layout = column();
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(8);
    reportAs("credentials-fields", "lead");

    const QString keyTitle = QStringLiteral("Private key file for authentication");
    keyField_ = new OptionTextField(draftField(model, &kit::ConnectionProfile::privateKeyPath));
    keyField_->setAccessibleName(keyTitle);
    keyBrowse_ = browseButton();
    connect(keyBrowse_, &QPushButton::clicked, this, [host] {
        if (host)
            host->chooseKey(false);
    });

    certificateField_ =
        new OptionalTextField(context.connectionOptions.field(&kit::ConnectionOptions::userCertificatePath));
    certificateField_->setPlaceholderText({}); // a path, not a backend choice
    certificateField_->setAccessibleName(QStringLiteral("OpenSSH user certificate file"));
    certificateBrowse_ = browseButton();
    connect(certificateBrowse_, &QPushButton::clicked, this, [host] {
        if (host)
            host->chooseUserCertificate();
    });

    addProbedRow("qkf-label", new QLabel(keyTitle));
    addProbedRow("qkf-row", fieldRow(keyField_, keyBrowse_));
    addProbedRow("certificate-label", new QLabel(QStringLiteral("Certificate to use with the private key")));
    addProbedRow("certificate-row", fieldRow(certificateField_, certificateBrowse_));

    followDraft(&model);
    connect(this, &SettingsPage::refreshed, this, &CredentialsPanel::showCertificateTip);
    showCertificateTip();
}

void CredentialsPanel::showCertificateTip()
{
    const std::optional<std::string> path = context_.connectionOptions.get().userCertificatePath;
    certificateField_->setToolTip(path ? plainToolTip(*path) : QString::fromUtf8(noCertificateTip));
}

} // namespace app
