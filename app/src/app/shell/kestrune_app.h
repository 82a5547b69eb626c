/*
 * KestruneApp: the application object. It makes the one AppModel, the one AppUpdates and the
 * AppDelegate, the single configuration window "Kestrune Configuration" (config/content_view.h)
 * and the settings window (preferences/settings_view.h), and gives every top-level window the
 * menu bar of the shared ApplicationMenus as it first shows (the two windows it centres, before
 * they are placed). run() is the program's entry.
 */
#pragma once

#include "app/shell/menu_commands.h"

#include <QObject>
#include <QSettings>

#include <memory>

class QScreen;
class QWidget;

namespace app {

class AppDelegate;
class AppModel;
class AppUpdates;
class ApplicationMenus;
class CascadeSlot;
class ContentView;

class KestruneApp : public QObject {
    Q_OBJECT

public:
    static constexpr char configurationTitle[] = "Kestrune Configuration";
    static constexpr char settingsTitle[] = "Kestrune Settings";

    // Needs the QApplication; shows nothing.
    explicit KestruneApp(QObject *parent = nullptr);
    ~KestruneApp() override;

    AppModel &model() const { return *model_; }
    AppUpdates &updates() const { return *updates_; }
    AppDelegate &delegate() const { return *delegate_; }
    ApplicationMenus &menus() const { return *menus_; }
    QWidget &configurationWindow() const { return *configurationWindow_; }
    ContentView &contentView() const { return *contentView_; }
    // Made when first shown.
    QWidget *settingsWindow() const { return settingsWindow_.get(); }

    // Brings the configuration window forward (showing it the first time).
    void showConfigurationWindow();
    void showSettings();
    // What a menu item does.
    void perform(MenuCommand command);
    // The state the menus show now.
    MenuState menuState() const;

    // The program: the single-instance check, then the configuration window and the event
    // loop. The process's exit status.
    static int run(int argc, char **argv);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Gives the window its menu bar and places it, centred or at a cascade place.
    void openWithMenus(QWidget &window, const QScreen *screen, int cascadeSlot = 0);
    void configurationAppeared();
    // The configuration window is the active window (its undo actions are the Edit menu's).
    bool configurationIsActive() const;
    void copyOrPaste(MenuCommand command);
    void zoomActiveWindow();

    QSettings settings_;
    std::unique_ptr<AppModel> model_;
    std::unique_ptr<AppUpdates> updates_;
    std::unique_ptr<AppDelegate> delegate_;
    std::unique_ptr<ApplicationMenus> menus_;
    // Where the configuration window opens among other instances' on the same display.
    std::unique_ptr<CascadeSlot> cascadeSlot_;
    std::unique_ptr<QWidget> configurationWindow_;
    ContentView *contentView_ = nullptr;
    std::unique_ptr<QWidget> settingsWindow_;
};

} // namespace app
