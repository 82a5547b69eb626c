/*
 * The "updates" self-test (updates_suite.h).
 */
#include "app/verification/core/updates_suite.h"

#include "app/application/app_model.h"
#include "app/updates/app_updates.h"
#include "app/verification/core/run_output.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QProcessEnvironment>
#include <QSettings>
#include <QWidget>

namespace app::verification {

namespace {

const QString checkForUpdates = QStringLiteral("Check for Updates\u2026");

// The item of the window's first menu, after the menu updated its items as on opening.
QAction *checkForUpdatesItem(QWidget *window)
{
    QMenuBar *bar = window ? window->findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!bar || bar->actions().isEmpty())
        return nullptr;
    QMenu *menu = bar->actions().first()->menu();
    if (!menu)
        return nullptr;
    emit menu->aboutToShow();
    for (QAction *action : menu->actions())
        if (action->text() == checkForUpdates && action->isVisible())
            return action;
    return nullptr;
}

} // namespace

bool updateIsolationHolds(const AppUpdates &updates, QWidget *window)
{
    const QAction *item = checkForUpdatesItem(window);
    return updates.isConfigured() && !updates.controller() && !updates.canCheck() && item &&
           !item->isEnabled();
}

void updateIsolationSelftest(AppModel &model)
{
    // With APP_STORE set nothing reads or writes these settings; they stay out of the user's.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("kestrune-verification"),
                       QStringLiteral("updates"));
    const AppUpdates updates(AppUpdates::buildFeedValue(), QProcessEnvironment::systemEnvironment(),
                             settings);
    const bool passed = updateIsolationHolds(updates, model.configurationWindow());
    printLine(passed ? "PASS isolated public update feed and native menu disabled"
                     : "FAIL update isolation or native menu");
    printLine(passed ? "SELFTEST PASS" : "SELFTEST FAIL");
    endRun(passed ? 0 : 1);
}

} // namespace app::verification
