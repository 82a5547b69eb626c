/*
 * The terminal settings and Restart steps (default_selftest_terminal_settings.h), in their
 * fixed order after the PTY lifecycle.
 */
#include "app/verification/defaultselftest/default_selftest_terminal_settings.h"

#include "app/application/app_model.h"
#include "app/canvas/installed_fonts.h"
#include "app/canvas/terminal_canvas.h"
#include "app/canvas/terminal_fonts.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/draft_options.h"
#include "app/verification/core/find_canvas.h"
#include "app/verification/core/selftest_support.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"

#include <QFontInfo>
#include <QWidget>

#include <algorithm>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
using kit::TerminalFlag;
using kit::TerminalValue;

constexpr char missingDevice[] = "/dev/cu.tidewell-selftest-missing";

Task<> livePreferences(AppModel &model, const Check &check, const PtyTest &pty)
{
    model.setFontSize(16);
    model.setOptionAsMeta(false);
    co_await pause(200ms);
    check(pty.view && pty.view->fontSize() == 16 && !pty.view->optionAsMeta,
          "terminal preferences reach live AppKit view");
}

// The current window's workspace owns its session, so the session is taken out for a
// placeholder and handed back through replace(), as any session put into the current window.
void replaceIntoCurrentWindow(AppModel &model, TerminalSession &session)
{
    TerminalWindowController *current = model.terminalController();
    if (!current || &current->workspace().session() != &session)
        throw kit::ProfileError("No terminal view");
    std::unique_ptr<TerminalSession> taken =
        current->workspace().replaceSession(std::make_unique<TerminalSession>(kit::TerminalOptions()));
    model.replace(std::move(taken), false);
}

Task<> windowReplacement(AppModel &model, const Check &check, const PtyTest &pty)
{
    if (!pty.session || !pty.window)
        throw kit::ProfileError("No terminal view");
    const QSize remembered = contentSize(*pty.window);
    model.setSession(nullptr);
    pty.window->hide();
    co_await pause(100ms);
    replaceIntoCurrentWindow(model, *pty.session);
    co_await pause(100ms);
    check(pty.window && contentSize(*pty.window) == remembered,
          "terminal replacement preserves the window size");
}

bool isListed(const AppModel &model, const TerminalWindowController *controller)
{
    return std::ranges::any_of(model.terminalWindows(),
                               [&](const auto &listed) { return listed.get() == controller; });
}

bool currentWindowVisible(const AppModel &model)
{
    const TerminalWindowController *controller = model.terminalController();
    return controller && controller->window() && controller->window()->isVisible();
}

Task<> closeOnExitPolicies(AppModel &model, const Check &check, kit::ConnectionProfile &serial)
{
    serial.closeOnExit = kit::CloseOnExit::always;
    model.connect(serial);
    // The registry forgets a closed window's controller and destroys it soon after.
    const QPointer<TerminalWindowController> closing = model.terminalController();
    const QPointer<QWidget> closingWindow = closing ? closing->window() : nullptr;
    const bool hadWindow = closingWindow;
    co_await pause(400ms);
    check(hadWindow && (!closingWindow || !closingWindow->isVisible()) &&
              !(closing && isListed(model, closing)),
          "Always closes only the exited terminal");

    serial.closeOnExit = kit::CloseOnExit::clean;
    const std::size_t remembered = model.connections().size();
    model.setDraft(serial);
    model.setSavedName("Unsaved session");
    model.openDraft();
    co_await pause(400ms);
    check(currentWindowVisible(model) && model.session() && !model.session()->isRunning(),
          "Only on clean exit retains failed connection");
    check(model.connections().size() == remembered, "Open does not implicitly save a profile");
}

void changeLogging(kit::ConnectionProfile &profile, const std::function<void(kit::LoggingOptions &)> &change)
{
    kit::LoggingOptions options = profile.loggingOptions();
    change(options);
    profile.setLoggingOptions(options);
}

bool sessionHasOptions(const AppModel &model, const kit::TerminalOptions &options)
{
    return model.session() && model.session()->options() == options;
}

Task<> savedTerminalSettings(AppModel &model, const Check &check, const kit::ConnectionProfile &configured,
                             const std::string &logPath, std::unique_ptr<AppModel> &reloaded)
{
    model.save(configured);
    reloaded = std::make_unique<AppModel>();
    const auto found = std::ranges::find(reloaded->connections(), configured.id, &kit::ConnectionProfile::id);
    if (found == reloaded->connections().end())
        throw kit::ProfileError("Saved terminal settings missing");
    const kit::ConnectionProfile profile = *found;
    model.connect(profile);
    co_await pause(400ms);

    const kit::TerminalOptions expected = configured.terminalOptions();
    check(sessionHasOptions(model, expected), "saved terminal settings reach the opened session");
    check(rendersSavedFont(model), "saved font renders in the opened terminal");
    const std::optional<std::string> log = readWholeFile(logPath);
    check(profile.loggingOptions() == configured.loggingOptions() && log &&
              log->find("tidewell-selftest-missing") != std::string::npos,
          "saved logging options reach actual Trelk output");
    if (TerminalSession *session = model.session())
        session->feed("\xE9");
    check(model.session() && model.session()->copy(true).find("\u00e9") != std::string::npos,
          "saved legacy encoding decodes actual terminal bytes");
    check(model.session() && model.session()->screen().paletteColour(258) == 0x102030,
          "saved colour reaches Morva's actual palette");
    const TerminalWindowController *controller = model.terminalController();
    check(controller && controller->window() &&
              controller->window()->windowTitle() == QStringLiteral("Configured title \u2014 Kestrune"),
          "saved window title reaches native window");
}

Task<> restartSession(AppModel &model, const Check &check, const kit::ConnectionProfile &configured)
{
    model.updateDraft(
        [](kit::ConnectionProfile &draft) { draft.setTerminalOptions(kit::TerminalOptions()); });
    model.reconnect();
    co_await pause(400ms);
    check(sessionHasOptions(model, configured.terminalOptions()),
          "Restart Session preserves settings despite draft edits");
    check(rendersSavedFont(model), "Restart Session restores the original rendered font");
}

} // namespace

bool rendersSavedFont(const AppModel &model)
{
    const TerminalWindowController *controller = model.terminalController();
    const TerminalCanvas *view = controller ? findCanvas(controller->window()) : nullptr;
    const InstalledFont *face =
        InstalledFont::withPostscriptName(TerminalFonts::installedPostscriptName("Menlo-Regular"));
    if (!view || !face)
        return false;
    const QFontInfo drawn(view->regularFont());
    return drawn.family() == QString::fromStdString(face->family) && !drawn.bold() && !drawn.italic() &&
           drawn.pixelSize() == 18;
}

// Every change made in one field and written back, in the order the settings are listed.
kit::ConnectionProfile configuredProfile(kit::ConnectionProfile profile, const std::string &logPath)
{
    using T = kit::TerminalOptions;
    profile.name = "Configured session";
    profile.closeOnExit = kit::CloseOnExit::never;
    changeLogging(profile, [](kit::LoggingOptions &o) { o.mode = kit::SessionLogMode::raw; });
    changeLogging(profile, [&](kit::LoggingOptions &o) { o.path = logPath; });
    changeLogging(profile, [](kit::LoggingOptions &o) { o.existingFile = kit::ExistingLogFile::append; });
    changeLogging(profile, [](kit::LoggingOptions &o) { o.includeHeader = false; });
    changeTerminal(profile, [](T &o) { o.setNumericKeypadMode(kit::NumericKeypadMode::application); });
    changeTerminal(profile, [](T &o) { o.font = kit::TerminalFont{"Menlo-Regular", 18}; });
    for (const std::pair<TerminalFlag, bool> &setting :
         {std::pair{TerminalFlag::rect_select, true}, std::pair{TerminalFlag::mouseautocopy, true},
          std::pair{TerminalFlag::paste_controls, true}, std::pair{TerminalFlag::mouse_override, false}})
        changeTerminal(profile, [setting](T &o) { o.setFlag(setting.first, setting.second); });
    changeTerminal(profile, [](T &o) { o.wordClasses['@'] = 2; });
    changeTerminal(profile, [](T &o) { o.remoteEncoding = "CP1252"; });
    changeTerminal(profile, [](T &o) { o.setValue(TerminalValue::vtmode, 3); });
    for (const TerminalFlag flag : {TerminalFlag::utf8linedraw, TerminalFlag::rawcnp,
                                    TerminalFlag::cjk_ambig_wide, TerminalFlag::lfhascr})
        changeTerminal(profile, [flag](T &o) { o.setFlag(flag, true); });
    changeTerminal(profile, [](T &o) { o.setValue(TerminalValue::savelines, 250); });
    changeTerminal(profile, [](T &o) { o.setValue(TerminalValue::beep, 0); });
    changeTerminal(profile, [](T &o) { o.setValue(TerminalValue::cursor_type, 1); });
    changeTerminal(profile, [](T &o) { o.colours[2] = 0x102030; });
    changeTerminal(profile, [](T &o) { o.windowTitle = "Configured title"; });
    return profile;
}

Task<> terminalSettingsChecks(AppModel &model, const Check &check, const PtyTest &pty)
{
    Task<> preferences = livePreferences(model, check, pty);
    co_await preferences;
    Task<> replacement = windowReplacement(model, check, pty);
    co_await replacement;

    kit::ConnectionProfile serial("", kit::ConnectionKind::serial, missingDevice, std::nullopt, "", "", 9600);
    Task<> policies = closeOnExitPolicies(model, check, serial);
    co_await policies;

    const std::string logPath = (model.storageDirectory().parent_path() / "saved-session.log").string();
    const kit::ConnectionProfile configured = configuredProfile(serial, logPath);
    std::unique_ptr<AppModel> reloaded;
    Task<> saved = savedTerminalSettings(model, check, configured, logPath, reloaded);
    co_await saved;
    Task<> restart = restartSession(model, check, configured);
    co_await restart;
}

} // namespace app::verification
