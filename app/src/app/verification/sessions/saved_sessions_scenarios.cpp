/*
 * The saved-sessions scenarios (core/suite_entries.h): two serial profiles on a missing device,
 * one with a 1,282-character name, seeded as the whole saved list; the configuration window's
 * table then keeps its fixed row height, passes selections both ways, opens the selected row on
 * its double action (the helper failing at once and reaped) and drops the selection with the
 * removed row. The "saved-sessions" self-test runs the group; its snapshots picture the
 * Default Settings row and the long-name row in both appearances.
 */
#include "app/application/app_model.h"
#include "app/config/panels/saved_sessions_list.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/key_window.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/sheet_selftest.h"
#include "app/verification/core/shown_tool_tip.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/synthetic_input.h"
#include "app/verification/core/transport_views.h"
#include "app/verification/core/window_capture_routine.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/connection_profile.h"

#include <QApplication>
#include <QHeaderView>
#include <QPointer>

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

using namespace std::chrono_literals;

namespace app::verification {

namespace {

constexpr BoundedWait tableReapWait{100, 20ms};
constexpr int seededRows = 3;

struct SeededProfiles {
    kit::ConnectionProfile shortName;
    kit::ConnectionProfile longName;
};

// "Z " sorts it below the short name; the trailing blank stays, as the list is written as given.
std::string longSessionName()
{
    std::string name = "Z ";
    for (int i = 0; i < 64; ++i)
        name += "Long session name \u2014 ";
    return name;
}

// Both profiles as the only saved sessions (Default Settings included), the configuration reset
// and in front. Throws the store's error.
Task<SeededProfiles> seedSavedSessionTable(AppModel &model)
{
    kit::ConnectionProfile shortName("A table fixture", kit::ConnectionKind::serial,
                                     "/dev/cu.tidewell-table-missing", std::nullopt, "", "", 9600);
    shortName.closeOnExit = kit::CloseOnExit::never;
    kit::ConnectionProfile longName = shortName;
    longName.id = kit::Uuid::random();
    longName.name = longSessionName();
    model.persistConnections({shortName, longName});
    model.showConfiguration(true);
    co_await pause(250ms);
    co_return SeededProfiles{std::move(shortName), std::move(longName)};
}

SavedSessionsList *savedSessionTable(QWidget *root)
{
    for (SavedSessionsList *table : transportViews<SavedSessionsList>(root))
        if (table->objectName() == QStringLiteral("saved-sessions"))
            return table;
    return nullptr;
}

bool rowsKeepFixedHeight(const SavedSessionsList &table)
{
    if (table.model()->rowCount() != seededRows)
        return false;
    for (int row = 0; row < seededRows; ++row)
        if (table.verticalHeader()->sectionResizeMode(row) != QHeaderView::Fixed ||
            table.QTableView::rowHeight(row) != SavedSessionsList::rowHeight ||
            table.visualRect(table.model()->index(row, 0)).height() != SavedSessionsList::rowHeight)
            return false;
    return true;
}

std::optional<int> selectedRow(const SavedSessionsList &table)
{
    const QModelIndexList rows = table.selectionModel()->selectedRows();
    return rows.isEmpty() ? std::nullopt : std::optional<int>(rows.front().row());
}

bool keepsWholeNameOnOneLine(const SavedSessionsList &table, int row, const std::string &name)
{
    const QVariant tip = table.model()->data(table.model()->index(row, 0), Qt::ToolTipRole);
    return selectedRow(table) == row && shownToolTip(tip.toString()) == QString::fromStdString(name) &&
           !table.wordWrap();
}

bool opened(const AppModel &model, const kit::ConnectionProfile &profile)
{
    const TerminalWindowController *controller = model.terminalController();
    return controller && controller->workspace().profile && controller->workspace().profile->id == profile.id;
}

} // namespace

Task<> savedSessionsChecks(AppModel &model, const Check &check)
{
    Task<SeededProfiles> seeding = seedSavedSessionTable(model);
    const SeededProfiles seeded = co_await seeding;
    const QPointer<QWidget> window = model.configurationWindow();
    const QPointer<SavedSessionsList> table = savedSessionTable(window);
    require(window && table, "Saved-session native table missing");

    check(rowsKeepFixedHeight(*table),
          "saved-session rows retain the configured native height, including very long names");

    makeKeyAndFront(*window);
    table->setFocus(Qt::OtherFocusReason);
    table->selectRow(0);
    co_await pause(100ms);
    check(model.selection() == AppModel::defaultSettingsID && model.savedName() == "Default Settings",
          "native Default Settings selection updates the model and saved name");

    if (window)
        sendKeyDown(*window, keyEvent(keyCode::downArrow));
    co_await pause(100ms);
    check(model.selection() == seeded.shortName.id && model.savedName() == seeded.shortName.name,
          "native Down-arrow navigation selects the saved session and updates its name");

    model.setSelection(seeded.longName.id);
    co_await pause(100ms);
    check(table && keepsWholeNameOnOneLine(*table, 2, seeded.longName.name),
          "programmatic selection reaches the native table and long names retain full tooltips");

    if (table)
        table->performDoubleAction();
    co_await pause(150ms);
    const TerminalWindowController *controller = model.terminalController();
    const QPointer<TerminalSession> session = controller ? &controller->workspace().session() : nullptr;
    check(opened(model, seeded.longName), "native double-action opens the currently selected saved profile");

    Task<bool> reaped =
        waitBounded(tableReapWait, [&session] { return !session || !session->hasChildProcess(); });
    co_await reaped;
    check(session && !session->hasChildProcess(),
          "double-action's disposable missing-device helper reaps normally");

    model.persistConnections({seeded.shortName});
    model.showConfiguration(false);
    co_await pause(150ms);
    // The Session page is built anew for the serial draft the double action loaded.
    const SavedSessionsList *shown = savedSessionTable(model.configurationWindow());
    check(shown && shown->model()->rowCount() == 2 && !selectedRow(*shown) && !model.selection(),
          "removing the selected saved session clears native and model selection together");
}

Task<> savedSessionsSelftest(AppModel &model, bool)
{
    Task<> run = sheetSelftest(model, {savedSessionsChecks, "savedSessionsChecks", nullptr, "", ""});
    co_await run;
}

Task<> savedSessionsSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> passes = runAppearancePasses(directory, [&model, directory](Appearance appearance) -> Task<> {
        setApplicationAppearance(appearance);
        std::optional<SeededProfiles> seeded;
        try {
            Task<SeededProfiles> seeding = seedSavedSessionTable(model);
            seeded = co_await seeding;
        } catch (const std::exception &error) {
            printLine("SNAPSHOT failed: " + AppModel::errorDescription(error));
            endRun(1);
        }
        const std::pair<kit::Uuid, std::string_view> shots[] = {
            {AppModel::defaultSettingsID, "saved-default"}, {seeded->longName.id, "saved-long-name"}};
        for (const auto &[id, stem] : shots) {
            model.setSelection(id);
            model.loadSelected();
            co_await pause(200ms);
            Task<> captured =
                capture(snapshotImagePath(directory, stem, appearance), model.configurationWindow(), true);
            co_await captured;
        }
    });
    co_await passes;
}

} // namespace app::verification
