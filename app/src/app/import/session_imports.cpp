/*
 * SessionImports (session_imports.h): the open and save dialogs, the chosen file read through
 * kit's bounded reader, the Windows way with its two panels awaited as they answer, the merge with
 * its undo and redo steps, and the export.
 */
#include "app/import/session_imports.h"

#include "app/import/encoding_picker.h"
#include "app/import/serial_device_binding_panel.h"
#include "app/import/windows_path_repair_panel.h"
#include "app/model/configuration_state.h"
#include "app/model/undo_registry.h"
#include "app/tasks/signal_answer.h"
#include "app/ui/published.h"
#include "app/window/sheets/file_chooser.h"
#include "app/window/sheets/prompt_sheet.h"

#include "kit/files/posix_file.h"
#include "kit/base/profile_error.h"
#include "kit/records/sessions_file_import.h"
#include "kit/windows/windows_session_import.h"

#include <QFileDialog>
#include <QPointer>

#include <algorithm>
#include <cctype>

namespace app {

namespace {

constexpr char storageRefusal[] =
    "Resolve the saved-session file error before importing. Your existing file has been preserved.";
constexpr char tooLarge[] = "Choose a sessions file smaller than 10 MB.";
constexpr char notSessionsFile[] = "This is not a valid Kestrune sessions file.";
constexpr char notRegistryExport[] = "This is not a supported Windows Registry export.";
constexpr char editedSinceImport[] =
    "Unable to undo import after other session edits. Your current sessions have been preserved.";
constexpr char encodingPrefix[] = "Windows legacy encoding: ";

const FileChooser importChooser{
    .purpose = FileChooser::Purpose::open,
    .title = "Import Sessions",
    .message = "Choose a Kestrune JSON export or Windows Morva Registry (.reg) export. Review "
               "duplicates and conversion details before importing.",
    .proposedName = "",
};
const FileChooser exportChooser{
    .purpose = FileChooser::Purpose::save,
    .title = "Export Sessions",
    .message = "Exports saved sessions and Default Settings. Private-key paths are references; key "
               "contents, passwords and host-key trust are not included.",
    .proposedName = "Kestrune Sessions.json",
};

bool isRegistryExport(const std::filesystem::path &file)
{
    std::string extension = file.extension().string();
    std::ranges::transform(extension, extension.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".reg";
}

} // namespace

SessionImports::SessionImports(ConfigurationState &state, Host host, QObject *parent)
    : QObject(parent), state_(state), host_(std::move(host))
{
}

void SessionImports::setImportPreview(std::optional<SessionImportPreview> preview)
{
    publish(*this, preview_, std::move(preview), &SessionImports::importPreviewChanged);
}

bool SessionImports::canStart() const
{
    return !state_.isReconfiguring() && !preview_ && !host_.isReviewingWindowsTrust() &&
           !attachedSheet(host_.configurationWindow());
}

QWidget *SessionImports::windowForStarting()
{
    if (!canStart())
        return nullptr;
    host_.showConfiguration();
    return host_.configurationWindow();
}

void SessionImports::chooseImportSessions()
{
    QWidget *window = windowForStarting();
    if (!window)
        return;
    const EncodingPicker encoding = EncodingPicker::make(
        QStringLiteral("Used for percent-escaped session names and files without a Unicode "
                       "byte-order mark. Unicode-marked files are detected automatically."));
    // The picker is the dialog's child, alive while the answer is handled.
    QFileDialog *dialog = importChooser.open(
        window,
        [imports = QPointer<SessionImports>(this), encoding](const std::string &path) {
            if (!imports)
                return;
            const kit::WindowsSessionEncoding chosen = encoding.chosen();
            startNow([imports, path, chosen]() -> Task<> {
                try {
                    // Named: gcc 12 destroys a temporary in a co_await operand twice.
                    Task<> reading = imports->previewImportSessions(path, chosen);
                    co_await reading;
                } catch (const std::exception &error) {
                    if (imports)
                        imports->state_.setConnectionError(ConfigurationState::errorDescription(error));
                }
            });
        },
        encoding.accessory);
    dialog->setNameFilter(QStringLiteral("Kestrune or Windows Registry exports (*.json *.reg)"));
}

Task<> SessionImports::previewImportSessions(std::filesystem::path file,
                                             kit::WindowsSessionEncoding nameEncoding,
                                             std::map<std::string, std::string> serialDevices,
                                             bool requestSerialMapping, bool requestPathRepair)
{
    if (state_.storageError())
        throw kit::ProfileError(storageRefusal);
    const bool windows = isRegistryExport(file);
    const std::string bytes =
        kit::posix::readChosenFile(file, kit::SessionArchive::maximumBytes,
                                   {.unopenable = std::nullopt,
                                    .notRegular = windows ? notRegistryExport : notSessionsFile,
                                    .oversized = tooLarge,
                                    .tooLarge = tooLarge});
    const std::string sourceName = file.filename().string();
    if (!windows) {
        auto read = kit::SessionsFileImport::decode(bytes);
        std::vector<kit::WindowsImportNotice> notices;
        for (auto &notice : read.notices)
            notices.push_back({kit::Uuid::random(), std::move(notice.session), std::move(notice.message)});
        setImportPreview(SessionImportPreview{
            .id = kit::Uuid::random(),
            .archive = std::move(read.archive),
            .sourceName = sourceName,
            .notices = std::move(notices),
            .skippedCount = read.skippedCount,
            .sourceDetails = std::nullopt,
        });
        state_.setConnectionError(std::nullopt);
        co_return;
    }

    // The panels answer later; the imports may be gone by then.
    const QPointer<SessionImports> self(this);
    if (requestSerialMapping) {
        auto requests = kit::WindowsSessionImport::serialDeviceRequests(bytes, nameEncoding);
        if (!requests.empty()) {
            auto *panel = new SerialDeviceBindingPanel(
                std::move(requests),
                [self] { return self ? self->state_.refreshSerialDevices() : std::vector<std::string>(); },
                host_.configurationWindow());
            panel->begin();
            SignalAnswer answer(panel, &SerialDeviceBindingPanel::answered);
            std::optional<SerialDeviceBindingPanel::Bindings> bindings = co_await answer;
            if (!self || !bindings)
                co_return;
            serialDevices = std::move(*bindings);
        }
    }
    WindowsPathRepairPanel::Repairs repairs;
    if (requestPathRepair) {
        auto requests = kit::WindowsSessionImport::pathRequests(bytes, nameEncoding, serialDevices);
        if (!requests.empty()) {
            auto *panel = new WindowsPathRepairPanel(std::move(requests), host_.configurationWindow());
            panel->begin();
            SignalAnswer answer(panel, &WindowsPathRepairPanel::answered);
            std::optional<WindowsPathRepairPanel::Repairs> answered = co_await answer;
            if (!self || !answered)
                co_return;
            repairs = std::move(*answered);
        }
    }
    auto converted = kit::WindowsSessionImport::decode(bytes, nameEncoding, serialDevices, repairs);
    setImportPreview(SessionImportPreview{
        .id = kit::Uuid::random(),
        .archive = std::move(converted.archive),
        .sourceName = sourceName,
        .notices = std::move(converted.notices),
        .skippedCount = converted.skippedCount,
        .sourceDetails = encodingPrefix + std::string(kit::title(nameEncoding)),
    });
    state_.setConnectionError(std::nullopt);
}

void SessionImports::importSessions(const kit::SessionArchive &archive, kit::SessionImportPolicy policy,
                                    UndoRegistry *undo)
{
    std::vector<kit::ConnectionProfile> previous = state_.connections();
    std::vector<kit::ConnectionProfile> merged = archive.merged(previous, policy);
    state_.persistConnections(merged);
    registerImportUndo(std::move(merged), std::move(previous), undo);
    setImportPreview(std::nullopt);
    state_.setConnectionError(std::nullopt);
}

void SessionImports::registerImportUndo(std::vector<kit::ConnectionProfile> from,
                                        std::vector<kit::ConnectionProfile> to, UndoRegistry *undo)
{
    if (from == to || !undo)
        return;
    // Performed as undo, it registers the redo step, and as redo the next undo step.
    undo->registerUndo(undoActionName, [imports = QPointer<SessionImports>(this),
                                        undo = QPointer<UndoRegistry>(undo), from, to] {
        if (!imports)
            return;
        ConfigurationState &state = imports->state_;
        if (state.connections() != from) {
            state.setConnectionError(editedSinceImport);
            return;
        }
        try {
            state.persistConnections(to);
        } catch (const std::exception &error) {
            state.setConnectionError(ConfigurationState::errorDescription(error));
            return;
        }
        imports->registerImportUndo(to, from, undo);
    });
}

void SessionImports::chooseExportSessions()
{
    QWidget *window = windowForStarting();
    if (!window)
        return;
    QFileDialog *dialog =
        exportChooser.open(window, [imports = QPointer<SessionImports>(this)](const std::string &path) {
            if (imports)
                imports->exportSessions(path);
        });
    dialog->setNameFilter(QStringLiteral("JSON (*.json)"));
    dialog->setDefaultSuffix(QStringLiteral("json"));
}

void SessionImports::exportSessions(const std::filesystem::path &file)
{
    try {
        kit::SessionArchive(state_.connections()).write(file);
        state_.setConnectionError(std::nullopt);
    } catch (const std::exception &error) {
        state_.setConnectionError(ConfigurationState::errorDescription(error));
    }
}

} // namespace app
