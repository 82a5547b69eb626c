/*
 * CredentialsPanel: the configuration window's "Connection/SSH/Auth/Credentials" category, the
 * private-key file and the OpenSSH user certificate, each a path field with a "Browse…" button
 * that opens the model's chooser. The certificate field stores empty text as an absent path in
 * the draft's connection options. The dispatch (panel_dispatch.h) frames it in its group box.
 */
#pragma once

#include "app/settings/page_registry.h"
#include "app/settings/option_text_field.h"
#include "app/settings/settings_page.h"

#include <QPushButton>

namespace app {

class CredentialsPanel : public SettingsPage {
    Q_OBJECT

public:
    static constexpr char noCertificateTip[] = "Choose an OpenSSH user certificate";

    explicit CredentialsPanel(const PanelContext &context, QWidget *parent = nullptr);

    OptionTextField *keyField() const { return keyField_; }
    OptionalTextField *certificateField() const { return certificateField_; }
    QPushButton *keyBrowseButton() const { return keyBrowse_; }
    QPushButton *certificateBrowseButton() const { return certificateBrowse_; }

private:
    void showCertificateTip();

    PanelContext context_;
    OptionTextField *keyField_ = nullptr;
    OptionalTextField *certificateField_ = nullptr;
    QPushButton *keyBrowse_ = nullptr;
    QPushButton *certificateBrowse_ = nullptr;
};

} // namespace app
