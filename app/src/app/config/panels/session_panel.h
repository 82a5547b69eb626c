/*
 * SessionPanel: the configuration window's "Session" category. Where to connect (host and port,
 * or serial line and speed), the connection type, the saved sessions (name field, list, Load,
 * Save, Delete) and the close-on-exit choice, all bound straight into the configuration state; a serial draft
 * rescans the serial devices once a second while the window is on screen and not minimised.
 * The panel dispatch (panel_dispatch.h) builds it anew when the draft's kind changes.
 */
#pragma once

#include "app/settings/page_registry.h"
#include "app/config/panels/saved_sessions_list.h"
#include "app/settings/option_number.h"
#include "app/settings/option_text_field.h"
#include "app/settings/settings_page.h"

#include "kit/base/shared_enums.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QTimer>

#include <map>
#include <optional>
#include <vector>

namespace app {

class ConfigurationState;

class SessionPanel : public SettingsPage {
    Q_OBJECT

public:
    static constexpr auto pollInterval = std::chrono::seconds(1);

    explicit SessionPanel(const PanelContext &context, QWidget *parent = nullptr);

    // Default Settings first, then the named sessions in the model's order.
    std::vector<SavedSessionsList::Row> savedSessionRows() const;

    OptionTextField *hostField() const { return hostField_; }
    // The port, or in the serial variant the speed; its own label is hidden.
    OptionNumber *numberField() const { return numberField_; }
    QAbstractButton *kindButton(kit::ConnectionKind kind) const { return kindButtons_.at(kind); }
    QAbstractButton *closeOnExitButton(kit::CloseOnExit choice) const { return closeButtons_.at(choice); }
    OptionTextField *nameField() const { return nameField_; }
    SavedSessionsList *list() const { return list_; }
    QPushButton *loadButton() const { return load_; }
    QPushButton *saveButton() const { return save_; }
    QPushButton *deleteButton() const { return delete_; }
    bool isPolling() const { return poll_.isActive(); }
    const QTimer &pollTimer() const { return poll_; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *buildDestination();
    QWidget *buildSavedSessions();
    QWidget *buildCloseOnExit();

    void refreshKindAndCloseOnExit();
    void refreshList();
    void selectionChanged();
    void pollSerialDevices();

    ConfigurationState &model_;
    PanelContext context_;
    const bool serial_;
    // The selection last seen, so only a real change fills the name field.
    std::optional<kit::Uuid> shownSelection_;
    QTimer poll_;

    OptionTextField *hostField_ = nullptr;
    OptionNumber *numberField_ = nullptr;
    std::map<kit::ConnectionKind, QAbstractButton *> kindButtons_;
    std::map<kit::CloseOnExit, QAbstractButton *> closeButtons_;
    OptionTextField *nameField_ = nullptr;
    SavedSessionsList *list_ = nullptr;
    QPushButton *load_ = nullptr;
    QPushButton *save_ = nullptr;
    QPushButton *delete_ = nullptr;
};

} // namespace app
