/*
 * The opening-size editor checks (window_size_import_checks.h), one serial fixture call:
 * "opening-size.reg" imported with its serial session bound to the fixture's slave; two size
 * editors over the draft's opening size that are never shown, typed into and given Return or
 * Escape; Save, reload and Load; then Open, the pseudo-terminal's size before the window, the
 * first canvas, and the fixture's bytes through the connection helper into the terminal.
 */
#include "app/verification/windowsimport/window_size_import_checks.h"

#include "app/application/app_model.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"
#include "app/settings/opening_size_editor.h"
#include "app/settings/page_registry.h"
#include "app/verification/core/find_canvas.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/registry_export.h"
#include "app/verification/core/require.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/serial_fixture.h"
#include "app/verification/core/size_editor_fixture.h"
#include "app/verification/core/window_steps.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <cmath>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
using Size = OpeningSizeEditor::Size;

constexpr BoundedWait serialWait{100, 20ms};
constexpr std::string_view marker = "SIZE-EDITOR-SERIAL";
constexpr double gridInset = 8; // the default text padding on both sides
constexpr double scrollbarWidth = 16;

struct InvalidColumns {
    std::string_view label;
    QStringView typed;
};

constexpr std::array<InvalidColumns, 5> invalidColumns{{
    {"Blank", u""},
    {"Below-range", u"1"},
    {"Above-range", u"1001"},
    {"Fractional", u"74.5"},
    {"Nonnumeric", u"many"},
}};

std::string openingSizeExport()
{
    const std::vector<RegistrySection> sections{{sessionSectionPath("SizeFixture"),
                                                 {{"Protocol", std::string("serial")},
                                                  {"SerialLine", std::string("COM7")},
                                                  {"CloseOnExit", 0u},
                                                  {"Font", std::string("Menlo-Regular")},
                                                  {"FontHeight", 0x0du},
                                                  {"TermWidth", 0x3du},
                                                  {"TermHeight", 0x0fu}}}};
    return registryExport(sections, {.finalLineFeed = false});
}

// The draft's opening size, as the Window page edits it.
Binding<Size> draftSize(AppModel &model)
{
    return PanelContext::of(model).terminalOptions.field(&kit::TerminalOptions::initialDimensions);
}

// The first editable fields reading the imported columns and rows; throws `missing`.
SizeFields importedFields(OpeningSizeEditor &editor, std::string_view missing)
{
    const SizeFields found = sizeFieldsShowing(editor, QStringLiteral("61"), QStringLiteral("15"));
    require(found.columns && found.rows, missing);
    return found;
}

void typePair(OpeningSizeEditor &editor, const SizeFields &fields, QStringView columns, QStringView rows)
{
    typeIntoSizeField(editor, *fields.columns, columns);
    typeIntoSizeField(editor, *fields.rows, rows);
}

// The editor and the saved sessions up to Load: checks 1 to 11.
void checkEditing(AppModel &model, const Check &check, const kit::ConnectionProfile &imported)
{
    const Binding<Size> size = draftSize(model);
    const Size importedSize = imported.terminalOptions().initialDimensions;
    const auto keepsImported = [&] { return size.get() == importedSize; };

    const auto first = neverShownSizeEditor(size, false);
    const SizeFields fields =
        importedFields(*first, "The size editor did not load the imported columns and rows");
    check(true, "Window size editor displays the imported 61 columns and 15 rows");
    for (const InvalidColumns &entry : invalidColumns) {
        typeIntoSizeField(*first, *fields.columns, entry.typed);
        first->performKeyEquivalent(Qt::Key_Return);
        check(keepsImported(), std::string(entry.label) + " column entry leaves the imported size intact");
    }
    typePair(*first, fields, u"74", u"501");
    first->performKeyEquivalent(Qt::Key_Return);
    check(keepsImported(), "An invalid row blocks both changes");
    typeIntoSizeField(*first, *fields.rows, u"19");
    const bool cancelled = first->performKeyEquivalent(Qt::Key_Escape);
    check(cancelled && keepsImported(), "Cancel discards a valid pair of edited dimensions");

    const auto second = neverShownSizeEditor(size, false);
    const SizeFields reopened = importedFields(*second, "The size editor did not reopen at the saved size");
    typePair(*second, reopened, u"74", u"19");
    const bool set = second->performKeyEquivalent(Qt::Key_Return);
    const kit::TerminalDimensions edited(74, 19);
    check(set && size.get() == edited && model.selected() == imported,
          "Set Size changes only the draft to 74 columns and 19 rows");

    model.saveDraft();
    const auto sameIdentity = [&imported](const kit::ConnectionProfile &profile) {
        return profile.id == imported.id;
    };
    const std::vector<kit::ConnectionProfile> stored = reloadStoredSessions().connections;
    const auto reloaded = std::ranges::find_if(stored, sameIdentity);
    check(!model.connectionError() && std::ranges::count_if(model.connections(), sameIdentity) == 1 &&
              reloaded != stored.end() && reloaded->terminalOptions().initialDimensions == edited,
          "Save updates the imported profile on disk under its original identity");

    model.updateDraft([](kit::ConnectionProfile &draft) {
        kit::TerminalOptions options = draft.terminalOptions();
        options.initialDimensions.reset();
        draft.setTerminalOptions(options);
    });
    model.loadSelected();
    check(size.get() == edited, "Load restores the edited size over a different draft");
}

bool initialPTYIs(const TerminalSession &session, int columns, int rows)
{
    const std::optional<winsize> &size = session.verificationInitialPTYSize();
    return size && size->ws_col == columns && size->ws_row == rows;
}

// Open and the opened window: checks 12 to 14 and the child's end; the session is stopped on
// every way out.
Task<> checkOpened(AppModel &model, const Check &check, int master)
{
    model.openDraft();
    require(!model.connectionError() && model.terminalController() && model.session(),
            "Open failed for edited size fixture");
    const QPointer<TerminalSession> session = model.session();
    const auto stopOpened = qScopeGuard([session] {
        if (session)
            session->stop();
    });
    check(initialPTYIs(*session, 74, 19),
          "Open creates the child PTY at 74\u00D719 before constructing the window");

    QWidget *window = model.terminalController()->window();
    require(window != nullptr, "Missing Open window");
    layoutContent(*window);
    const TerminalCanvas *canvas = findCanvas(window, session);
    require(canvas != nullptr, "Missing Open canvas");
    const CellSize cell = canvas->cellSize();
    const int columns = int(std::trunc((canvas->width() - gridInset - scrollbarWidth) / cell.width));
    const int rows = int(std::trunc((canvas->height() - gridInset) / cell.height));
    check(columns == 74 && rows == 19 && session->columns() == 74 && session->rows() == 19,
          "Open lays out the first window with 74 columns and 19 rows");

    Task<> sent = sendOnSerialLine(session, master, std::string(marker), serialWait,
                                   "Trelk did not open the synthetic serial device");
    co_await sent;
    Task<> delivered = waitForEngineText(*session, marker, serialWait);
    co_await delivered;
    check(containsText(engineText(session), marker),
          "The bundled Trelk helper delivers fixture bytes into the opened window");

    session->stop();
    Task<bool> ended = waitBounded(serialWait, [session] { return !session || !session->hasChildProcess(); });
    co_await ended;
    require(!session || !session->hasChildProcess(), "The serial fixture child did not exit");
}

Task<> checkOpeningSize(AppModel &model, const Check &check, std::string device, int master)
{
    const std::filesystem::path registry = model.dataFolder() / "opening-size.reg";
    writeRegistryExport(registry, openingSizeExport());
    Task<> reviewing = model.previewImportSessions(registry, kit::WindowsSessionEncoding::utf8,
                                                   {{"SizeFixture", device}}, false, false);
    co_await reviewing;
    const std::optional<SessionImportPreview> review = model.importPreview();
    require(review.has_value(), "Missing serial size review");
    model.importSessions(review->archive, kit::SessionImportPolicy::replaceExisting, nullptr);
    const auto imported =
        std::ranges::find(model.connections(), "SizeFixture", &kit::ConnectionProfile::name);
    require(imported != model.connections().end(), "Missing imported serial size fixture");
    const kit::ConnectionProfile profile = *imported;
    model.setSelection(profile.id);
    model.loadSelected();

    checkEditing(model, check, profile);
    Task<> opening = checkOpened(model, check, master);
    co_await opening;
}

} // namespace

Task<> openingSizeEditorChecks(AppModel &model, const Check &check)
{
    Task<> fixture = withSerialFixture([&model, &check](std::string device, int master) {
        return checkOpeningSize(model, check, std::move(device), master);
    });
    co_await fixture;
}

} // namespace app::verification
