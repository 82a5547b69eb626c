/*
 * SettingsView: the settings window's content, the preferences that belong to no saved session.
 * Its controls write straight into the configuration state (default font size, Alt as Meta) and AppUpdates (the
 * automatic check, in a section shown only when this build has an update feed), and follow
 * their change signals; the view keeps no state of its own and has no OK or Cancel.
 */
#pragma once

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;

namespace app {

class ConfigurationState;
class AppUpdates;

class SettingsView : public QWidget {
    Q_OBJECT

public:
    static constexpr int formWidth = 480;
    static constexpr std::array<int, 7> fontSizes{12, 14, 16, 18, 20, 24, 28};

    SettingsView(ConfigurationState &model, AppUpdates &updates, QWidget *parent = nullptr);

    // The controls, for the window's own tests.
    QComboBox *fontSizePicker() const { return fontSize_; }
    QCheckBox *optionAsMetaToggle() const { return optionAsMeta_; }
    // Absent when the build has no update feed.
    QCheckBox *automaticChecksToggle() const { return automaticChecks_; }

private:
    void showFontSize();
    void showOptionAsMeta();
    void showAutomaticChecks();

    ConfigurationState &model_;
    AppUpdates &updates_;
    QComboBox *fontSize_ = nullptr;
    QCheckBox *optionAsMeta_ = nullptr;
    QCheckBox *automaticChecks_ = nullptr;
};

} // namespace app
