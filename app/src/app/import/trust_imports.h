/*
 * TrustImports: trust import from Windows exports behind the File menu's "Import Host Keys…" and
 * "Import Host CAs…". A chosen export is read safely, decoded entry by entry, checked by the
 * engine and compared with the trust stores into a published preview that a review sheet shows.
 * Only an approval that names that very preview writes to a trust store; host-key imports get an
 * "Import Host Keys" undo step that refuses once the trust file changed since. At most one trust
 * review is pending, and none starts beside a session import or a live reconfiguration. It works
 * on the configuration state (approvals, error, notice); the application's model composes it.
 */
#pragma once

#include "app/import/trust_import_previews.h"

#include "kit/windows/windows_session_encoding.h"

#include <QObject>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace app {

class ConfigurationState;
struct FileChooser;
class UndoRegistry;

class TrustImports : public QObject {
    Q_OBJECT

public:
    static constexpr char undoActionName[] = "Import Host Keys";

    // What the trust imports need of the application around them.
    struct Host {
        // The configuration window, or none; the open dialog is a sheet on it.
        std::function<QWidget *()> configurationWindow;
        // Brings the configuration window forward, keeping its draft.
        std::function<void()> showConfiguration;
        // A session import is under review.
        std::function<bool()> hasSessionImport;
    };

    TrustImports(ConfigurationState &state, Host host, QObject *parent = nullptr);

    // The pending host-key review. Every assignment, of a preview or of none, withdraws both
    // approvals and clears the sheet's error.
    const std::optional<HostKeyImportPreview> &hostKeyImportPreview() const { return hostKeys_; }
    void setHostKeyImportPreview(std::optional<HostKeyImportPreview> preview);
    const std::optional<HostCAImportPreview> &hostCAImportPreview() const { return authorities_; }
    void setHostCAImportPreview(std::optional<HostCAImportPreview> preview);
    bool isReviewingWindowsTrust() const { return hostKeys_ || authorities_; }

    // The open dialog with its legacy encoding choice, as a sheet of the configuration window;
    // nothing while another review, a live reconfiguration or a sheet holds the window. The
    // chosen file's preview failure becomes the connection error.
    void chooseImportHostKeys();
    void chooseImportHostCAs();

    // Read (a regular file of at most 10 MB), decode, check and review; publishes the preview
    // and clears the connection error and the import notice. Throws the sentence of a failure
    // with nothing changed.
    void previewImportHostKeys(const std::filesystem::path &file, kit::WindowsSessionEncoding encoding);
    void previewImportHostCAs(const std::filesystem::path &file, kit::WindowsSessionEncoding encoding);

    // The host-key sheet's Import: needs `approved`, the model's approval and the pending
    // preview's id; writes the new keys, registers the undo step on `undo`, clears the preview
    // and reports the count. Throws with the preview still pending.
    void importHostKeys(const kit::Uuid &previewID, bool approved, UndoRegistry *undo);
    // The host-CA sheet's Import of the authority `name` of the pending preview.
    void importHostCA(const kit::Uuid &previewID, const std::string &name, bool approved);

signals:
    void objectWillChange();
    void hostKeyImportPreviewChanged();
    void hostCAImportPreviewChanged();

private:
    using Review = void (TrustImports::*)(const std::filesystem::path &, kit::WindowsSessionEncoding);

    bool isBlocked() const;
    void chooseWindowsTrustExport(const FileChooser &chooser, Review review);
    void registerTrustUndo(kit::HostKeyTrustChange change, UndoRegistry *undo);
    // An undo or redo step: the trust file back to `change.before` while it still holds
    // `change.after`; a refusal goes to the connection error and registers nothing.
    void restoreTrust(const kit::HostKeyTrustChange &change, UndoRegistry *undo);

    ConfigurationState &state_;
    Host host_;
    std::optional<HostKeyImportPreview> hostKeys_;
    std::optional<HostCAImportPreview> authorities_;
};

} // namespace app
