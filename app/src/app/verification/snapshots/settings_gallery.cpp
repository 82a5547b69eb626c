/*
 * The settings gallery (settings_gallery.h): the pass setup, the nineteen steps in their order
 * with their seeded states, preview texts and failing fixtures, and the captures.
 */
#include "app/verification/snapshots/settings_gallery.h"

#include "app/application/app_model.h"
#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_capture_routine.h"
#include "app/verification/snapshots/settings_capture.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/connection_profile.h"

#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
using kit::TerminalFlag;
using kit::TerminalValue;

constexpr auto setupSettle = 500ms;
constexpr auto stepSettle = 200ms;
constexpr auto terminalPreviewSettle = 300ms;
constexpr BoundedWait serialEndWait{30, 100ms};
constexpr std::int64_t sampleBaud = 9600;

// Names under a documentation domain: no real machine answers them.
constexpr char sampleHost[] = "development.example.com";
constexpr char failingSaveHost[] = "gallery-save.example.com";
constexpr char missingSerialDevice[] = "/dev/cu.tidewell-snapshot-missing";

struct CategoryShot {
    const char *path;
    const char *stem;
};

constexpr std::array<CategoryShot, 15> categoryShots{{
    {"Session/Logging", "logging"},
    {"Terminal", "emulation"},
    {"Terminal/Keyboard", "keyboard"},
    {"Terminal/Bell", "bell"},
    {"Terminal/Features", "features"},
    {"Window", "scrollback"},
    {"Window/Appearance", "appearance"},
    {"Window/Behaviour", "behaviour"},
    {"Window/Translation", "translation"},
    {"Window/Selection", "selection"},
    {"Window/Selection/Copy", "copy"},
    {"Window/Colours", "colours"},
    {"Connection/Data", "data"},
    {"Connection/SSH/Auth/Credentials", "credentials"},
    {"Connection/Serial", "serial"},
}};

constexpr std::array<kit::NumericKeypadMode, 2> keypadShots{kit::NumericKeypadMode::application,
                                                            kit::NumericKeypadMode::nethack};

struct FontShot {
    const char *stem;
    const char *name;
    double size;
};

constexpr std::array<FontShot, 3> fontShots{{
    {"font-saved", "Menlo-Regular", 18},
    {"font-missing", "Kestrune-Missing-Font", 18},
    {"font-large", "Menlo-Regular", 72},
}};

constexpr std::string_view savedFontPreview =
    "Saved font: Menlo 18 pt\r\n\r\nRegular 0123456789\r\n\x1b[1mBold    0123456789\x1b[0m\r\n"
    "Unicode: caf\u00e9 \u4e2d \u250c\u2500\u2500\u2510\r\n                \u2502  \u2502\r\n"
    "                \u2514\u2500\u2500\u2518\r\nPrompt > ";
constexpr std::string_view selectionPreview =
    "Selection preview: selected columns from a table.\r\n\r\nalpha    100\r\nbeta     200\r\n"
    "gamma    300\r\n";
constexpr std::string_view encodingPreview = "Encoding preview: CP1252 bytes rendered as Unicode.\r\n";
// "café", a space and the euro sign in CP1252, then a line end.
constexpr std::string_view encodingBytes = "\x63\x61\x66\xe9\x20\x80\x0d\x0a";
constexpr std::string_view lineDrawingPreview = "\x1b(0lqqqk\r\nx   x\r\nmqqqj\x1b(B\r\n";
constexpr std::array<std::string_view, 3> terminalPreview{
    "login as: demo\r\nTerminal preview \u2014 Morva 0.85\r\n\r\n",
    "demo@development:~$ ls\r\nDocuments  Projects  Scripts\r\n\r\n",
    "demo@development:~$ ",
};
constexpr std::array<std::string_view, 3> translationPreview{encodingPreview, encodingBytes,
                                                             lineDrawingPreview};
constexpr std::string_view customColourPreview =
    "Custom colour preview \u2014 Morva 0.85\r\n\r\nANSI: \x1b[31mred \x1b[32mgreen "
    "\x1b[34mblue\x1b[0m\r\nPrompt > ";
constexpr std::string_view loggingErrorPreview =
    "Logging error preview \u2014 session output remains readable.\r\n";

// The texts' UTF-8 byte counts, as a check on the escapes above.
static_assert(savedFontPreview.size() == 173 && selectionPreview.size() == 95 &&
              encodingPreview.size() == 53 && encodingBytes.size() == 8 && lineDrawingPreview.size() == 27 &&
              terminalPreview[0].size() == 51 && terminalPreview[1].size() == 56 &&
              terminalPreview[2].size() == 20 && customColourPreview.size() == 90 &&
              loggingErrorPreview.size() == 60);

kit::ConnectionProfile sampleProfile(const char *name, kit::ConnectionKind kind, const char *host,
                                     const char *user)
{
    return kit::ConnectionProfile(name, kind, host, std::nullopt, user, "", sampleBaud);
}

std::vector<kit::ConnectionProfile> sampleSessions()
{
    return {sampleProfile("Development", kit::ConnectionKind::ssh, sampleHost, "devuser"),
            sampleProfile("Router console", kit::ConnectionKind::serial, "/dev/cu.usbserial-01", "")};
}

kit::ConnectionProfile unavailableSerialSession()
{
    kit::ConnectionProfile profile =
        sampleProfile("Unavailable serial device", kit::ConnectionKind::serial, missingSerialDevice, "");
    profile.closeOnExit = kit::CloseOnExit::never;
    return profile;
}

kit::TerminalOptions customColourOptions()
{
    kit::TerminalOptions options;
    options.colours = {{0, 0xE0E8EF}, {2, 0x102030}, {5, 0xFFCC55}};
    options.setValue(TerminalValue::cursor_type, 1);
    return options;
}

std::string keypadStem(kit::NumericKeypadMode mode)
{
    const std::string raw(kit::rawValue(mode));
    return "keypad-" + QString::fromStdString(raw).toLower().toStdString();
}

class GalleryPass {
public:
    GalleryPass(AppModel &model, const std::string &directory, Appearance appearance, const WaitSleep &sleep)
        : model_(model), directory_(directory), appearance_(appearance), sleep_(sleep)
    {
    }

    Task<> run()
    {
        co_await setUp();
        co_await shootConfiguration("session");
        co_await categories();
        co_await keypadModes();
        co_await fonts();
        co_await fontError();
        co_await selection();
        co_await translation();
        co_await loggingStates();
        co_await validationStates();
        co_await previews();
        co_await loggingFailure();
        co_await serialFailure();
        Task<> settings = captureSettings(model_, path("settings"), sleep_);
        co_await settings;
    }

private:
    Task<> setUp()
    {
        setApplicationAppearance(appearance_);
        model_.setSession(nullptr);
        hideTerminalWindow();
        model_.setConnections(sampleSessions());
        model_.showConfiguration(true);
        model_.setSelection(AppModel::defaultSettingsID);
        model_.setSavedName("");
        model_.setCategory("Session");
        co_await sleep_(setupSettle);
    }

    Task<> categories()
    {
        for (const CategoryShot &shot : categoryShots) {
            model_.setCategory(shot.path);
            if (std::string_view(shot.path) == "Session/Logging")
                editLogging([](kit::LoggingOptions &logging) {
                    logging.mode = kit::SessionLogMode::raw;
                    logging.path = "/tmp/tidewell-&H-&Y&M&D.log";
                });
            co_await settleAndShootConfiguration(shot.stem);
        }
    }

    Task<> keypadModes()
    {
        model_.setCategory("Terminal/Keyboard");
        for (const kit::NumericKeypadMode mode : keypadShots) {
            editTerminal([mode](kit::TerminalOptions &options) { options.setNumericKeypadMode(mode); });
            const std::string stem = keypadStem(mode);
            co_await settleAndShootConfiguration(stem);
        }
    }

    Task<> fonts()
    {
        editTerminal([](kit::TerminalOptions &options) {
            options.setNumericKeypadMode(kit::NumericKeypadMode::normal);
        });
        model_.setCategory("Window/Appearance");
        for (const FontShot &shot : fontShots) {
            editTerminal([&shot](kit::TerminalOptions &options) {
                options.font = kit::TerminalFont{shot.name, shot.size};
            });
            co_await settleAndShootConfiguration(shot.stem);
        }
        kit::TerminalOptions saved;
        saved.font = kit::TerminalFont{"Menlo-Regular", 18};
        const QPointer<TerminalSession> session = showSession(std::move(saved));
        co_await sleep_(stepSettle);
        feed(session, savedFontPreview);
        co_await settleAndShootTerminal("font-terminal");
    }

    // A font of 100 points with no name: the save is refused on the size.
    Task<> fontError()
    {
        reopenConfiguration("Window/Appearance");
        editTerminal([](kit::TerminalOptions &options) { options.font = kit::TerminalFont{"", 100}; });
        co_await refusedSave("Invalid font", "font-error");
    }

    Task<> selection()
    {
        model_.setConnectionError(std::nullopt);
        editTerminal([](kit::TerminalOptions &options) { options.font.reset(); });
        model_.setCategory("Window/Selection");
        editTerminal([](kit::TerminalOptions &options) {
            options.setFlag(TerminalFlag::rect_select, true);
            options.setFlag(TerminalFlag::mouseautocopy, true);
            options.setFlag(TerminalFlag::paste_controls, true);
        });
        co_await settleAndShootConfiguration("selection-custom");

        resetDraftTerminal();
        const QPointer<TerminalSession> session = showSession({});
        co_await sleep_(stepSettle);
        feed(session, selectionPreview);
        // With Alt held a drag selects a block: the table's first column.
        if (session) {
            session->mouse(0, 1, 0, 2, Qt::AltModifier);
            session->mouse(1, 1, 4, 4, Qt::AltModifier);
            session->mouse(2, 1, 4, 4, Qt::AltModifier);
        }
        co_await settleAndShootTerminal("selection-terminal");
    }

    Task<> translation()
    {
        reopenConfiguration("Window/Translation");
        editTerminal([](kit::TerminalOptions &options) {
            options.remoteEncoding = "CP1252";
            options.setValue(TerminalValue::vtmode, 3);
            options.setFlag(TerminalFlag::utf8linedraw, true);
            options.setFlag(TerminalFlag::cjk_ambig_wide, true);
            options.setFlag(TerminalFlag::rawcnp, true);
        });
        co_await settleAndShootConfiguration("translation-custom");

        resetDraftTerminal();
        kit::TerminalOptions cp1252;
        cp1252.remoteEncoding = "CP1252";
        const QPointer<TerminalSession> session = showSession(std::move(cp1252));
        for (const std::string_view text : translationPreview)
            feed(session, text);
        co_await settleAndShootTerminal("translation-terminal");
    }

    // A relative log path is refused; then logging off altogether.
    Task<> loggingStates()
    {
        reopenConfiguration("Session/Logging");
        editLogging([](kit::LoggingOptions &logging) { logging.path = "relative.log"; });
        co_await refusedSave("Invalid logging", "logging-error");

        model_.setConnectionError(std::nullopt);
        editLogging([](kit::LoggingOptions &logging) { logging = kit::LoggingOptions{}; });
        co_await settleAndShootConfiguration("logging-none");
    }

    // A seeded message, then a scrollback size out of range refused by the save.
    Task<> validationStates()
    {
        model_.setCategory("Session");
        model_.setConnectionError("Enter a host name or device path.");
        co_await settleAndShootConfiguration("validation");

        model_.setConnectionError(std::nullopt);
        model_.setCategory("Window");
        editTerminal([](kit::TerminalOptions &options) { options.setValue(TerminalValue::savelines, -1); });
        co_await refusedSave("Invalid settings", "settings-error");
    }

    Task<> previews()
    {
        model_.setConnectionError(std::nullopt);
        resetDraftTerminal();
        const QPointer<TerminalSession> plain = showSession({});
        co_await sleep_(terminalPreviewSettle);
        for (const std::string_view text : terminalPreview)
            feed(plain, text);
        co_await sleep_(terminalPreviewSettle);
        co_await shootTerminal("terminal");

        const QPointer<TerminalSession> coloured = showSession(customColourOptions());
        co_await sleep_(stepSettle);
        feed(coloured, customColourPreview);
        co_await settleAndShootTerminal("custom-terminal");
    }

    // A session log in a folder that does not exist: the engine cannot open it.
    Task<> loggingFailure()
    {
        auto session = std::make_unique<TerminalSession>(kit::TerminalOptions{});
        kit::LoggingOptions logging;
        logging.mode = kit::SessionLogMode::raw;
        logging.path = (model_.storageDirectory() / "missing-dir" / "session.log").string();
        try {
            session->configureLogging(logging, "localhost", 0, [](const char *) { return 0; });
        } catch (const std::exception &) {
            // The preview shows whatever logging state the session has.
        }
        const QPointer<TerminalSession> shown = session.get();
        model_.replace(std::move(session), false);
        feed(shown, loggingErrorPreview);
        co_await settleAndShootTerminal("logging-failure");
    }

    // A serial line that does not exist ends at once; its window stays open (close: Never).
    Task<> serialFailure()
    {
        model_.connect(unavailableSerialSession());
        Task<bool> ending = waitBounded(
            serialEndWait, [this] { return !(model_.session() && model_.session()->isRunning()); }, sleep_);
        co_await ending;
        co_await settleAndShootTerminal("failure");
    }

    // A new session with these options in the current terminal window (a new one when there is
    // none).
    QPointer<TerminalSession> showSession(kit::TerminalOptions options)
    {
        auto session = std::make_unique<TerminalSession>(std::move(options));
        const QPointer<TerminalSession> shown = session.get();
        model_.replace(std::move(session), false);
        return shown;
    }

    static void feed(const QPointer<TerminalSession> &session, std::string_view text)
    {
        if (session)
            session->feed(text);
    }

    Task<> refusedSave(const char *savedName, const char *stem)
    {
        model_.setSavedName(savedName);
        model_.updateDraft([](kit::ConnectionProfile &draft) { draft.host = failingSaveHost; });
        model_.saveDraft();
        co_await settleAndShootConfiguration(stem);
    }

    void reopenConfiguration(const char *category)
    {
        hideTerminalWindow();
        model_.showConfiguration(false);
        model_.setCategory(category);
    }

    void hideTerminalWindow()
    {
        if (TerminalWindowController *controller = model_.terminalController())
            if (QWidget *window = controller->window())
                window->hide();
    }

    void editTerminal(const std::function<void(kit::TerminalOptions &)> &change)
    {
        model_.updateDraft([&change](kit::ConnectionProfile &draft) {
            kit::TerminalOptions options = draft.terminalOptions();
            change(options);
            draft.setTerminalOptions(std::move(options));
        });
    }

    void editLogging(const std::function<void(kit::LoggingOptions &)> &change)
    {
        model_.updateDraft([&change](kit::ConnectionProfile &draft) {
            kit::LoggingOptions logging = draft.loggingOptions();
            change(logging);
            draft.setLoggingOptions(std::move(logging));
        });
    }

    void resetDraftTerminal()
    {
        model_.updateDraft([](kit::ConnectionProfile &draft) { draft.setTerminalOptions({}); });
    }

    std::string path(std::string_view stem) const { return snapshotImagePath(directory_, stem, appearance_); }

    // Stems are views of literals: gcc 12 mishandles a temporary string in a co_await operand.
    Task<> shootConfiguration(std::string_view stem)
    {
        Task<> capturing = capture(path(stem), model_.configurationWindow(), true, sleep_);
        co_await capturing;
    }

    Task<> settleAndShootConfiguration(std::string_view stem)
    {
        co_await sleep_(stepSettle);
        co_await shootConfiguration(stem);
    }

    Task<> settleAndShootTerminal(std::string_view stem)
    {
        co_await sleep_(stepSettle);
        co_await shootTerminal(stem);
    }

    Task<> shootTerminal(std::string_view stem)
    {
        TerminalWindowController *controller = model_.terminalController();
        QWidget *window = controller ? controller->window() : nullptr;
        Task<> capturing = capture(path(stem), window, true, sleep_);
        co_await capturing;
    }

    AppModel &model_;
    const std::string &directory_;
    const Appearance appearance_;
    const WaitSleep &sleep_;
};

} // namespace

Task<> captureSettingsGallery(AppModel &model, std::string directory, WaitSleep sleep)
{
    if (!sleep)
        sleep = sleepFor;
    makeSnapshotFolder(directory);
    for (const Appearance appearance : snapshotPasses) {
        GalleryPass pass(model, directory, appearance, sleep);
        Task<> running = pass.run();
        co_await running;
    }
}

Task<> settingsGallerySnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> capturing = captureSettingsGallery(model, directory);
    co_await capturing;
    finishSnapshots("SNAPSHOT done " + directory);
}

} // namespace app::verification
