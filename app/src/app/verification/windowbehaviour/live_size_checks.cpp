/*
 * The live terminal size checks (live_size_checks.h). Every step types a tag into the shell loop
 * and reads back its report line, so the PTY size the kernel holds and the child's PID are
 * compared with the canvas, the session and the window frame; live changes go through the size
 * editor and the model's Change Settings, Apply and Cancel, as the configuration window's do.
 */
#include "app/verification/windowbehaviour/live_size_checks.h"

#include "app/application/app_model.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/settings/page_registry.h"
#include "app/verification/core/find_canvas.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/size_editor_fixture.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_steps.h"
#include "app/verification/windowbehaviour/padded_canvas_measures.h"
#include "app/verification/windowbehaviour/typed_window_requests.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"

#include <QPointer>
#include <QRect>
#include <QScopeGuard>

#include <cmath>
#include <memory>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
using Sample = std::vector<std::string>;

// For every line read: the line, the shell's PID, then the kernel's "rows columns".
constexpr std::string_view reportScript =
    "while read tag; do printf '%s %s ' \"$tag\" \"$$\"; /bin/stty size; done";
// 100 reads of the terminal text, 20 ms apart.
constexpr BoundedWait reportWait{99, 20ms};
constexpr BoundedWait childExitWait{100, 20ms};
// Twice the default text padding; the displayed grid does not read the padding option.
constexpr double defaultPaddingBothSides = 8;

kit::TerminalOptions liveSizeFixtureOptions()
{
    kit::TerminalOptions options;
    options.initialDimensions = kit::TerminalDimensions(61, 15);
    options.font = kit::TerminalFont{"Menlo-Regular", 13};
    return options;
}

// "Change Settings" as the Window page is reached.
void changeSettings(AppModel &model)
{
    model.changeSettings();
    model.setCategory("Window");
}

// The fixture session in its window, never shown, and what the checks compare it by.
class LiveSizeRun {
public:
    LiveSizeRun(AppModel &model, TerminalSession &session, TerminalWindowController &controller)
        : model_(model), session_(session), controller_(controller), savedDraft_(model.draft())
    {
    }

    AppModel &model() const { return model_; }
    TerminalSession &session() const { return session_; }
    TerminalWindowController &controller() const { return controller_; }
    TerminalHostWindow &window() const { return *controller_.window(); }
    QRect frame() const { return window().frameGeometry(); }

    TerminalCanvas &canvas() const
    {
        TerminalCanvas *canvas = findCanvas(&window(), &session_);
        require(canvas != nullptr, "Missing live-size canvas");
        return *canvas;
    }

    // A user's resize by whole cells: the content given its new size directly, then laid out.
    void drag(int moreColumns, int moreRows)
    {
        const CellSize cell = canvas().cellSize();
        const QSize content = contentSize(window());
        setContentSize(window(), QSize(int(std::ceil(content.width() + moreColumns * cell.width)),
                                       int(std::ceil(content.height() + moreRows * cell.height))));
        layoutContent(window());
    }

    // The tag typed, then its report read back, printed as "PTY <tag> PID <pid> grid C×R".
    Task<Sample> sample(std::string tag)
    {
        session_.input(tag + "\r");
        std::optional<Sample> report;
        Task<bool> reported = waitBounded(reportWait, [this, &tag, &report] {
            report = liveSizeReport(session_.copy(true), tag);
            return report.has_value();
        });
        co_await reported;
        require(report.has_value(), "The live-size shell did not report its PID and PTY grid for " + tag);
        const Sample &words = *report;
        printLine("PTY " + tag + " PID " + words[1] + " grid " + words[3] + "\u00D7" + words[2]);
        co_return words;
    }

    // The canvas holds the grid in whole cells and the session has it too.
    bool displayed(int columns, int rows) const
    {
        const TerminalCanvas &shown = canvas();
        const CellSize cell = shown.cellSize();
        const double across = defaultPaddingBothSides + scrollbarWidth(session_.options());
        return wholeCells(shown.width() - across, cell.width) == columns &&
               wholeCells(shown.height() - defaultPaddingBothSides, cell.height) == rows &&
               session_.columns() == columns && session_.rows() == rows;
    }

    // The sample a step expects: the tag, the reference PID, rows, columns.
    Sample expected(const std::string &tag, int rows, int columns) const
    {
        return {tag, pid_, std::to_string(rows), std::to_string(columns)};
    }

    // What the first sample fixes for every later step.
    void keepReference(const Sample &before)
    {
        pid_ = before[1];
        resizedFrame_ = frame();
        savedDraft_ = model_.draft();
    }
    const QRect &resizedFrame() const { return resizedFrame_; }
    const kit::ConnectionProfile &savedDraft() const { return savedDraft_; }

private:
    AppModel &model_;
    TerminalSession &session_;
    TerminalWindowController &controller_;
    std::string pid_;
    QRect resizedFrame_;
    kit::ConnectionProfile savedDraft_;
};

// The fixture launched into a new window of the model.
TerminalWindowController &openFixtureWindow(AppModel &model, std::unique_ptr<TerminalSession> session)
{
    model.replace(std::move(session), nullptr);
    TerminalWindowController *controller = model.terminalController();
    require(controller && controller->window(), "Missing live-size window");
    layoutContent(*controller->window());
    require(findCanvas(controller->window(), &controller->workspace().session()) != nullptr,
            "Missing live-size canvas");
    return *controller;
}

// The drag, then a size staged and cancelled.
Task<> checkDragStageAndCancel(LiveSizeRun &run, const Check &check)
{
    AppModel &model = run.model();
    run.drag(4, 2);
    Task<Sample> sampling = run.sample("BEFORE");
    const Sample before = co_await sampling;
    check(before[2] == "17" && before[3] == "65" && run.displayed(65, 17),
          "Manual resize sets the live window and PTY to 65\u00D717");
    run.keepReference(before);

    changeSettings(model);
    check(model.liveDimensions() == kit::TerminalDimensions(65, 17),
          "Change Settings starts from the running grid after a drag");
    editLiveSize(model, 72, 19);
    Task<Sample> staging = run.sample("STAGED");
    const Sample staged = co_await staging;
    check(run.frame() == run.resizedFrame() && staged == run.expected("STAGED", 17, 65) &&
              run.displayed(65, 17),
          "Set Size stages the requested pair without moving the window or changing the PTY");

    model.cancelConfiguration();
    Task<Sample> cancelling = run.sample("CANCEL");
    const Sample cancelled = co_await cancelling;
    check(run.frame() == run.resizedFrame() && cancelled == run.expected("CANCEL", 17, 65) &&
              model.draft() == run.savedDraft() && !model.liveDimensions(),
          "Cancel preserves the frame, child PID, PTY size and configuration draft");
}

// Apply while a never-launched sibling window is the current one.
Task<> checkApplyBesideSibling(LiveSizeRun &run, const Check &check)
{
    AppModel &model = run.model();
    model.replace(std::make_unique<TerminalSession>(kit::TerminalOptions()), nullptr);
    TerminalWindowController *sibling = model.terminalController();
    require(sibling && sibling->window(), "Missing sibling terminal");
    const QRect siblingFrame = sibling->window()->frameGeometry();

    model.activate(run.controller());
    changeSettings(model);
    editLiveSize(model, 72, 19);
    model.activate(*sibling);
    model.applySettings();
    Task<Sample> sampling = run.sample("APPLIED");
    const Sample applied = co_await sampling;
    check(!model.connectionError() && !model.isReconfiguring() && model.session() == &run.session() &&
              applied == run.expected("APPLIED", 19, 72) && run.displayed(72, 19) &&
              run.frame() != run.resizedFrame(),
          "Apply resizes the original running window and the same child PTY to 72\u00D719");
    check(sibling->window()->frameGeometry() == siblingFrame &&
              run.session().options().initialDimensions == kit::TerminalDimensions(61, 15) &&
              model.draft() == run.savedDraft(),
          "Apply preserves the sibling window, opening size and pre-existing draft");
}

// An Apply refused by an invalid option, then the same change corrected.
Task<> checkInvalidThenFont(LiveSizeRun &run, const Check &check)
{
    AppModel &model = run.model();
    changeSettings(model);
    editLiveSize(model, 44, 12);
    updateDraftOptions(model, [](kit::TerminalOptions &options) {
        options.font = kit::TerminalFont{"Kestrune Missing Fixture Font", 16};
    });
    updateDraftOptions(
        model, [](kit::TerminalOptions &options) { options.setFlag(kit::TerminalFlag::scrollbar, false); });
    updateDraftOptions(
        model, [](kit::TerminalOptions &options) { options.setValue(kit::TerminalValue::savelines, -1); });
    const QRect beforeInvalid = run.frame();
    model.applySettings();
    Task<Sample> invalidSampling = run.sample("INVALID");
    const Sample invalid = co_await invalidSampling;
    check(model.isReconfiguring() && model.connectionError() && run.frame() == beforeInvalid &&
              invalid == run.expected("INVALID", 19, 72),
          "Failed validation leaves the running grid intact for correction");

    updateDraftOptions(model, [](kit::TerminalOptions &options) {
        options.setValue(kit::TerminalValue::savelines,
                         liveSizeFixtureOptions().value(kit::TerminalValue::savelines));
    });
    model.applySettings();
    Task<Sample> fontSampling = run.sample("FONT");
    const Sample font = co_await fontSampling;
    check(font == run.expected("FONT", 12, 44) && run.displayed(44, 12) && run.canvas().fontSize() == 16 &&
              run.canvas().height() < contentSize(run.window()).height(),
          "A combined font, scrollbar and size Apply fits 44\u00D712 cells above the wrapped font notice");
}

// A grid the visible frame cannot hold.
void checkOversizedRequest(const LiveSizeRun &run, const Check &check)
{
    const QRect before = run.frame();
    try {
        run.controller().liveContentSize(kit::TerminalDimensions(90, 37), run.session().options(),
                                         QRect(0, 0, 240, 160));
    } catch (const kit::ProfileError &) {
        check(run.frame() == before && run.displayed(44, 12),
              "A request too large for the display is rejected before changing the window");
        return;
    }
    check(false, "An oversized request fails before changing the window");
}

// A drag while Change Settings is open, then Apply with no size typed.
Task<> checkApplyKeepsDrag(LiveSizeRun &run, const Check &check)
{
    AppModel &model = run.model();
    changeSettings(model);
    run.drag(2, 0);
    const QRect dragged = run.frame();
    model.applySettings();
    Task<Sample> sampling = run.sample("NOEDIT");
    const Sample noEdit = co_await sampling;
    check(noEdit == run.expected("NOEDIT", 12, 46) && run.displayed(46, 12) && run.frame() == dragged,
          "Apply without a size edit preserves an intervening manual resize");
}

} // namespace

std::optional<std::vector<std::string>> liveSizeReport(std::string_view text, std::string_view tag)
{
    std::size_t end = text.size();
    while (true) {
        const std::size_t newline = end == 0 ? std::string_view::npos : text.rfind('\n', end - 1);
        const std::size_t start = newline == std::string_view::npos ? 0 : newline + 1;
        std::vector<std::string> words = whitespacePieces(text.substr(start, end - start));
        if (words.size() == 4 && words.front() == tag)
            return words;
        if (newline == std::string_view::npos)
            return std::nullopt;
        end = newline;
    }
}

void editLiveSize(AppModel &model, int columns, int rows)
{
    const Binding<OpeningSizeEditor::Size> live = PanelContext::of(model).liveDimensions;
    const OpeningSizeEditor::Size current = live.get();
    require(current.has_value(), "Missing live-size draft");
    const auto editor = neverShownSizeEditor(live, true);
    const SizeFields fields =
        sizeFieldsShowing(*editor, QString::number(current->columns()), QString::number(current->rows()));
    require(fields.columns && fields.rows, "The live-size fields did not display the target grid");
    typeIntoSizeField(*editor, *fields.columns, QString::number(columns));
    typeIntoSizeField(*editor, *fields.rows, QString::number(rows));
    const bool taken = editor->performKeyEquivalent(Qt::Key_Return);
    const std::optional<kit::TerminalDimensions> &pending = model.pendingLiveDimensions();
    require(taken && pending && pending->columns() == columns && pending->rows() == rows,
            "Set Size did not accept the live-size fields");
}

Task<> liveSizeChecks(AppModel &model, const Check &check)
{
    auto owned = std::make_unique<TerminalSession>(liveSizeFixtureOptions());
    owned->launch(shellRequest(model, {"-c", std::string(reportScript)}, "Live size fixture"));
    const QPointer<TerminalSession> session = owned.get();
    const auto stopFixture = qScopeGuard([session] {
        if (session)
            session->stop();
    });
    LiveSizeRun run(model, *session, openFixtureWindow(model, std::move(owned)));

    Task<> staged = checkDragStageAndCancel(run, check);
    co_await staged;
    Task<> applied = checkApplyBesideSibling(run, check);
    co_await applied;
    Task<> corrected = checkInvalidThenFont(run, check);
    co_await corrected;
    checkOversizedRequest(run, check);
    Task<> kept = checkApplyKeepsDrag(run, check);
    co_await kept;

    session->stop();
    Task<bool> ended =
        waitBounded(childExitWait, [session] { return !session || !session->hasChildProcess(); });
    co_await ended;
    require(!session || !session->hasChildProcess(), "The live-size child did not exit");
}

Task<> liveSizeGroup(AppModel &, const Check &check)
{
    AppModelServices services;
    services.presentTerminalWindow = [](TerminalWindowController &) {};
    const auto second = std::make_unique<AppModel>(std::move(services));
    Task<> group = liveSizeChecks(*second, check);
    co_await group;
}

} // namespace app::verification
