/*
 * AppModel's live reconfiguration: "Change Settings…" lends a running session's terminal and
 * logging options to the configuration window as the draft and keeps the user's own state
 * aside; "Apply" validates the edited options and hands them to the session and its window
 * (terminal_window_controller.h, which also sizes the window for a new grid); ending it gives the
 * configuration window its state back.
 */
#include "app/application/app_model.h"

#include "app/config/configuration_node.h"
#include "app/session/session_workspace.h"
#include "app/settings/existing_log_question.h"
#include "app/window/terminal_host_window.h"
#include "app/window/bring_to_front.h"
#include "app/window/terminal_window_controller.h"

#include "app/canvas/terminal_grid_geometry.h"

#include "kit/profile_error.h"

#include <QLayout>

namespace app {

namespace {

constexpr char closedSessionSentence[] =
    "This session has closed. Cancel these changes and open another session.";

} // namespace

void AppModel::setLiveDimensions(std::optional<kit::TerminalDimensions> dimensions)
{
    configuration_.setPendingLiveDimensions(std::move(dimensions));
}

std::optional<kit::TerminalDimensions> AppModel::liveDimensions() const
{
    if (pendingLiveDimensions())
        return pendingLiveDimensions();
    if (!isReconfiguring() || !reconfigurationSession_)
        return std::nullopt;
    try {
        return kit::TerminalDimensions(reconfigurationSession_->columns(),
                                       reconfigurationSession_->rows());
    } catch (const kit::ProfileError &) {
        return std::nullopt;
    }
}

TerminalWindowController *AppModel::windowShowing(const TerminalSession &session) const
{
    for (const auto &controller : terminalWindows_)
        if (&controller->workspace().session() == &session)
            return controller.get();
    return nullptr;
}

bool AppModel::canvasChanges(const TerminalWindowController &controller,
                             const kit::TerminalOptions &options) const
{
    const TerminalHostWindow *window = controller.window();
    const bool fullScreen = window && window->isFullScreen();
    const TerminalGridGeometry now =
        TerminalGridGeometry::of(controller.workspace().session().options(), fullScreen);
    const TerminalGridGeometry next = TerminalGridGeometry::of(options, fullScreen);
    return now.inset() != next.inset() || now.scrollbarShown != next.scrollbarShown;
}

std::optional<QSize> AppModel::requestedContentSize(TerminalWindowController &controller,
                                                    const kit::TerminalOptions &options) const
{
    if (!pendingLiveDimensions())
        return std::nullopt;
    return controller.liveContentSize(*pendingLiveDimensions(), options, controller.visibleScreenFrame());
}

void AppModel::applyLiveSize(TerminalWindowController &controller, QSize content)
{
    TerminalSession &session = controller.workspace().session();
    // Under the scaling policies the grid keeps its size through the resize only if it is set
    // first; the font then fits the new content.
    const auto policy = session.options().resizePolicy;
    if (policy == kit::TerminalResizePolicy::scaleFont ||
        policy == kit::TerminalResizePolicy::scaleFontOnZoom)
        session.resize(int(pendingLiveDimensions()->columns()), int(pendingLiveDimensions()->rows()));
    controller.setContentSize(QSizeF(content), controller.visibleScreenFrame());
    if (QWidget *window = controller.window(); window && window->layout())
        window->layout()->activate();
}

bool AppModel::categoryAvailable(const std::string &path) const
{
    return app::categoryAvailable(path, isReconfiguring());
}

void AppModel::changeSettings()
{
    TerminalSession *target = session_;
    if (!target || !target->isRunning())
        return;
    if (isReconfiguring() && reconfigurationSession_ != target)
        finishReconfiguration();
    if (!isReconfiguring()) {
        configurationBackup_ = ConfigurationBackup{draft(), savedName(), selection(), category()};
        reconfigurationSession_ = target;
        updateDraft([target](kit::ConnectionProfile &draft) {
            draft.terminal = target->options();
            draft.logging = target->loggingOptions();
        });
        configuration_.setReconfiguring(true);
    }
    setCategory("Terminal");
    setConnectionError(std::nullopt);
    if (configurationWindow_) {
        bringToFront(*configurationWindow_);
    }
}

void AppModel::applySettings()
{
    TerminalSession *target = reconfigurationSession_;
    TerminalWindowController *controller = target ? windowShowing(*target) : nullptr;
    if (!isReconfiguring() || !controller) {
        setConnectionError(std::string(closedSessionSentence));
        return;
    }
    std::optional<QSize> requested;
    try {
        const kit::TerminalOptions options = draft().terminal.value_or(kit::TerminalOptions());
        options.validate();
        const kit::LoggingOptions logging = draft().logging.value_or(kit::LoggingOptions());
        logging.validate();
        // Room for the grid under a new border, padding or scroll bar is checked before anything
        // changes; a new size is checked by its own computation.
        if (canvasChanges(*controller, options) && !pendingLiveDimensions())
            controller->validateLiveCanvasInset(options);
        if (logging != target->loggingOptions()) {
            requestedContentSize(*controller, options);
            target->reconfigureLogging(logging, &askAboutExistingLogFile);
        }
        requested = requestedContentSize(*controller, options);
        // A logging change made above stays in force if this refuses.
        target->reconfigure(options);
    } catch (const std::exception &error) {
        setConnectionError(errorDescription(error));
        return;
    }

    controller->refreshResizePolicy();
    if (requested)
        applyLiveSize(*controller, *requested);

    activate(*controller);
    // A restart or a duplicate of this window uses the new options.
    SessionWorkspace &workspace = controller->workspace();
    if (workspace.wasLocal) {
        workspace.localOptions = target->options();
        workspace.localLogging = target->loggingOptions();
    } else if (workspace.profile) {
        workspace.profile->terminal = target->options();
        workspace.profile->logging = target->loggingOptions();
    }
    finishReconfiguration();
    hideConfigurationWindow();
    services_.presentTerminalWindow(*controller);
}

void AppModel::finishReconfiguration()
{
    if (configurationBackup_) {
        ConfigurationBackup backup = std::move(*configurationBackup_);
        setDraft(std::move(backup.draft));
        setSavedName(std::move(backup.savedName));
        setSelection(std::move(backup.selection));
        setCategory(std::move(backup.category));
    }
    setLiveDimensions(std::nullopt);
    configurationBackup_.reset();
    reconfigurationSession_ = nullptr;
    configuration_.setReconfiguring(false);
    setConnectionError(std::nullopt);
}

void AppModel::terminalResized()
{
    if (isReconfiguring())
        configuration_.announceLiveGridChange();
}

} // namespace app
