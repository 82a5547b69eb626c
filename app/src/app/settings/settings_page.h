/*
 * SettingsPage: the frame every settings page is built in. Its controls implement
 * SettingControl and fill themselves from their bindings with signals blocked, so building or
 * refreshing a page never writes; a page that follows the configuration state refreshes them in
 * place when the draft changes (model/configuration_state.h). Also the group and row helpers the
 * pages lay out with; a group or row given a probe name reports under it in the page's layout
 * area (layout/grid_probe_tracker.h).
 */
#pragma once

#include <QFormLayout>
#include <QGroupBox>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include <optional>
#include <string>

namespace app {

class ConfigurationState;

// A control that shows a bound value.
class SettingControl {
public:
    virtual ~SettingControl() = default;
    // Shows the bound value without writing it back.
    virtual void refresh() = 0;
};

class SettingsPage : public QWidget {
    Q_OBJECT

public:
    explicit SettingsPage(QWidget *parent = nullptr);

    // Refreshes every control of the page whenever the configuration state's draft changes.
    void followDraft(ConfigurationState *state);
    // Refreshes every control, then announces refreshed() for state that depends on several.
    void refresh();

signals:
    void refreshed();

public:
    // The page is the layout area `area`; the groups and rows added with a probe name are its
    // probes, each marked with `edge`.
    void reportAs(const std::string &area, std::optional<std::string> edge = std::nullopt);
    // The same where the area is a frame around the page (config/panel_dispatch.h).
    void reportInto(const std::string &area, std::optional<std::string> edge = std::nullopt);

    // A titled group below the previous ones, laid out as label and control rows. A group
    // whose settings the protocol does not use is shown disabled, never hidden.
    QFormLayout *addGroup(const QString &title, bool applicable = true);
    // The same, reported as the probe `probe` of the page's area.
    QFormLayout *addProbedGroup(const std::string &probe, const QString &title, bool applicable = true);
    // A row of the column below the previous ones, reported as the probe `probe`.
    void addProbedRow(const std::string &probe, QWidget *row);
    QVBoxLayout *column() const { return column_; }

private:
    QWidget *probed(QWidget *widget, const std::string &probe) const;

    QVBoxLayout *column_;
    std::string area_;
    std::optional<std::string> edge_;
};

// Adds a row of `label` and `control` to a group; the label is also the control's accessible
// name, which is how assistive tools and tests find it.
void addLabelledRow(QFormLayout *group, const QString &label, QWidget *control);

// Registers `widget` as a layout area and as a probe of the same name in it; returns it.
QWidget *selfProbed(QWidget *widget, const std::string &name);

} // namespace app
