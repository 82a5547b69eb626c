/*
 * LiveReconfiguration (live_reconfiguration.h): "Change Settings…" lends a running session's
 * terminal and logging options to the configuration window as the draft and keeps the user's own
 * state aside; "Apply" validates the edited options and hands them to the session and its window
 * (terminal_window_controller.h, which also sizes the window for a new grid); finishing gives the
 * configuration window its state back.
 */
#include "app/application/live_reconfiguration.h"

#include "app/application/window_registry.h"
#include "app/canvas/terminal_grid_geometry.h"
#include "app/model/configuration_state.h"
#include "app/session/session_workspace.h"
#include "app/settings/existing_log_question.h"
#include "app/window/bring_to_front.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"

namespace app {

namespace {

constexpr char closedSessionSentence[] =
    "This session has closed. Cancel these changes and open another session.";

} // namespace

LiveReconfiguration::LiveReconfiguration(ConfigurationState &configuration, WindowRegistry &windows)
    : configuration_(configuration), windows_(windows)
{
}

TerminalSession *LiveReconfiguration::session() const { return session_; }

TerminalWindowController *LiveReconfiguration::window() const
{
    return session_ ? windows_.windowShowing(*session_) : nullptr;
}

void LiveReconfiguration::setLiveDimensions(std::optional<kit::TerminalDimensions> dimensions)
{
    configuration_.setPendingLiveDimensions(std::move(dimensions));
}

std::optional<kit::TerminalDimensions> LiveReconfiguration::liveDimensions() const
{
    if (configuration_.pendingLiveDimensions())
        return configuration_.pendingLiveDimensions();
    if (!configuration_.isReconfiguring() || !session_)
        return std::nullopt;
    try {
        return kit::TerminalDimensions(session_->columns(), session_->rows());
    } catch (const kit::ProfileError &) {
        return std::nullopt;
    }
}

bool LiveReconfiguration::canvasChanges(const TerminalWindowController &controller,
                                        const kit::TerminalOptions &options) const
{
    const TerminalHostWindow *window = controller.window();
    const bool fullScreen = window && window->isFullScreen();
    const TerminalGridGeometry now =
        TerminalGridGeometry::of(controller.workspace().session().options(), fullScreen);
    const TerminalGridGeometry next = TerminalGridGeometry::of(options, fullScreen);
    return now.inset() != next.inset() || now.scrollbarShown != next.scrollbarShown;
}

std::optional<QSize> LiveReconfiguration::requestedContentSize(TerminalWindowController &controller,
                                                               const kit::TerminalOptions &options) const
{
    const std::optional<kit::TerminalDimensions> &pending = configuration_.pendingLiveDimensions();
    if (!pending)
        return std::nullopt;
    return controller.liveContentSize(*pending, options, controller.visibleScreenFrame());
}

void LiveReconfiguration::applyLiveSize(TerminalWindowController &controller, QSize content)
{
    TerminalSession &session = controller.workspace().session();
    // Under the scaling policies the grid keeps its size through the resize only if it is set
    // first; the font then fits the new content.
    const auto policy = session.options().resizePolicy;
    const kit::TerminalDimensions &pending = *configuration_.pendingLiveDimensions();
    if (policy == kit::TerminalResizePolicy::scaleFont ||
        policy == kit::TerminalResizePolicy::scaleFontOnZoom)
        session.resize(int(pending.columns()), int(pending.rows()));
    controller.setContentSize(QSizeF(content), controller.visibleScreenFrame());
    controller.layOutContent();
}

void LiveReconfiguration::changeSettings()
{
    TerminalSession *target = windows_.session();
    if (!target || !target->isRunning())
        return;
    if (configuration_.isReconfiguring() && session_ != target)
        finish();
    if (!configuration_.isReconfiguring()) {
        backup_ = Backup{configuration_.draft(), configuration_.savedName(), configuration_.selection(),
                         configuration_.category()};
        session_ = target;
        configuration_.updateDraft([target](kit::ConnectionProfile &draft) {
            draft.terminal = target->options();
            draft.logging = target->loggingOptions();
        });
        configuration_.setReconfiguring(true);
    }
    configuration_.setCategory("Terminal");
    configuration_.setConnectionError(std::nullopt);
    if (QWidget *configurationWindow = windows_.configurationWindow())
        bringToFront(*configurationWindow);
}

void LiveReconfiguration::applySettings()
{
    TerminalSession *target = session_;
    TerminalWindowController *controller = window();
    if (!configuration_.isReconfiguring() || !controller) {
        configuration_.setConnectionError(std::string(closedSessionSentence));
        return;
    }
    std::optional<QSize> requested;
    try {
        const kit::ConnectionProfile &draft = configuration_.draft();
        const kit::TerminalOptions options = draft.terminal.value_or(kit::TerminalOptions());
        options.validate();
        const kit::LoggingOptions logging = draft.logging.value_or(kit::LoggingOptions());
        logging.validate();
        // Room for the grid under a new border, padding or scroll bar is checked before anything
        // changes; a new size is checked by its own computation.
        if (canvasChanges(*controller, options) && !configuration_.pendingLiveDimensions())
            controller->validateLiveCanvasInset(options);
        if (logging != target->loggingOptions()) {
            requestedContentSize(*controller, options);
            target->reconfigureLogging(logging, &askAboutExistingLogFile);
        }
        requested = requestedContentSize(*controller, options);
        // A logging change made above stays in force if this refuses.
        target->reconfigure(options);
    } catch (const std::exception &error) {
        configuration_.setConnectionError(ConfigurationState::errorDescription(error));
        return;
    }

    controller->refreshResizePolicy();
    if (requested)
        applyLiveSize(*controller, *requested);

    windows_.activate(*controller);
    // A restart or a duplicate of this window uses the new options.
    SessionWorkspace &workspace = controller->workspace();
    if (workspace.wasLocal) {
        workspace.localOptions = target->options();
        workspace.localLogging = target->loggingOptions();
    } else if (workspace.profile) {
        workspace.profile->terminal = target->options();
        workspace.profile->logging = target->loggingOptions();
    }
    finish();
    windows_.hideConfigurationWindow();
    windows_.present(*controller);
}

void LiveReconfiguration::finish()
{
    if (backup_) {
        Backup backup = std::move(*backup_);
        configuration_.setDraft(std::move(backup.draft));
        configuration_.setSavedName(std::move(backup.savedName));
        configuration_.setSelection(std::move(backup.selection));
        configuration_.setCategory(std::move(backup.category));
    }
    setLiveDimensions(std::nullopt);
    backup_.reset();
    session_ = nullptr;
    configuration_.setReconfiguring(false);
    configuration_.setConnectionError(std::nullopt);
}

void LiveReconfiguration::terminalResized()
{
    if (configuration_.isReconfiguring())
        configuration_.announceLiveGridChange();
}

} // namespace app
