/*
 * SessionImports: session import and export behind the File menu's "Import Sessions…" and
 * "Export Sessions…". An import is read (with the serial binding and path repair panels a Windows
 * export may need) into a published preview that the review sheet shows; only the sheet's Import
 * merges it into the saved sessions, saves them and registers an undo step that refuses to run once
 * the saved sessions have changed since. Export writes every saved session to a private sessions
 * file. It works on the configuration state; the application's model composes it and gives it the
 * configuration window.
 */
#pragma once

#include "app/import/session_import_preview.h"
#include "app/tasks/task.h"

#include "kit/records/session_archive.h"
#include "kit/windows/windows_session_encoding.h"

#include <QObject>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace app {

class ConfigurationState;
class UndoRegistry;

class SessionImports : public QObject {
    Q_OBJECT

public:
    static constexpr char undoActionName[] = "Import Sessions";

    // What the imports need of the application around them.
    struct Host {
        // The configuration window, or none; the dialogs and panels are sheets on it.
        std::function<QWidget *()> configurationWindow;
        // Brings the configuration window forward, keeping its draft.
        std::function<void()> showConfiguration;
        // A host-key or host-CA import is under review.
        std::function<bool()> isReviewingWindowsTrust;
    };

    SessionImports(ConfigurationState &state, Host host, QObject *parent = nullptr);

    // The import under review; setting it (to a preview or none) shows or closes the review sheet.
    const std::optional<SessionImportPreview> &importPreview() const { return preview_; }
    void setImportPreview(std::optional<SessionImportPreview> preview);

    // Import and export can start: no live reconfiguration, no import or trust review pending,
    // and no sheet on the configuration window.
    bool canStart() const;

    // The open dialog with its legacy encoding choice, as a sheet of the configuration window; a
    // chosen file goes to previewImportSessions, whose failure becomes the connection error.
    void chooseImportSessions();
    // Reads the file (at most 10 MB, a regular file only): a ".reg" one, in any letter case, as a
    // Windows export with the binding and repair panels when asked for and needed, any other as a
    // sessions file. Publishes the preview and clears the connection error; throws the sentence of
    // a failure. A cancelled panel ends it with nothing changed and no error.
    Task<> previewImportSessions(std::filesystem::path file, kit::WindowsSessionEncoding nameEncoding,
                                 std::map<std::string, std::string> serialDevices = {},
                                 bool requestSerialMapping = true, bool requestPathRepair = true);
    // The review sheet's Import: merges, saves, registers "Import Sessions" on `undo` when it
    // changed the saved sessions, and clears the preview and the connection error. Throws the
    // merge's or the save's sentence with nothing changed.
    void importSessions(const kit::SessionArchive &archive, kit::SessionImportPolicy policy,
                        UndoRegistry *undo);

    // The save dialog proposing "Kestrune Sessions.json", as a sheet of the configuration window.
    void chooseExportSessions();
    // Writes every saved session, Default Settings included, privately to `file`; clears the
    // connection error, or sets it to the failure's sentence with nothing written.
    void exportSessions(const std::filesystem::path &file);

signals:
    void objectWillChange();
    void importPreviewChanged();

private:
    void registerImportUndo(std::vector<kit::ConnectionProfile> from, std::vector<kit::ConnectionProfile> to,
                            UndoRegistry *undo);
    // The configuration window after bringing it forward, when an import or export may start.
    QWidget *windowForStarting();

    ConfigurationState &state_;
    Host host_;
    std::optional<SessionImportPreview> preview_;
};

} // namespace app
