/*
 * The File Transfer form's rules over its model, without widgets: the "Transfer contents"
 * choice read from the model's flags and written back as a consistent set, the "Save to" and
 * "If a file exists" choices, the reset on a change of direction, and every label,
 * placeholder, summary and help sentence the form derives. file_transfer_view.h shows them.
 */
#pragma once

#include "kit/transfer/transfer_choices.h"

#include <string>
#include <vector>

namespace app {

class FileTransferModel;

enum class TransferContents { files, remoteFiles, folder, mixed };

// The options of the "Transfer" picker for a direction, in order, and their texts.
std::vector<TransferContents> contentsOptions(kit::TransferDirection direction);
std::string contentsTitle(TransferContents contents, kit::TransferDirection direction);

TransferContents contents(const FileTransferModel &model);
// Sets the three flags for the choice and clears the local side; the conflict policy and the
// remote path stay.
void chooseContents(FileTransferModel &model, TransferContents contents);

// "Save to": an existing folder while a conflict policy is set.
bool savesIntoExistingFolder(const FileTransferModel &model);
// The other option's text: "New folder" for a folder download, else "File".
std::string newDestinationTitle(const FileTransferModel &model);
// Clears the local side, then sets the policy to skip for an existing folder or clears it.
void chooseSaveTo(FileTransferModel &model, bool existingFolder);
// "If a file exists": the policy, skip while none is set.
kit::DownloadConflictPolicy conflictPolicy(const FileTransferModel &model);

// A new direction clears the local side, the three flags and the policy; the remote path stays.
void chooseDirection(FileTransferModel &model, kit::TransferDirection direction);

// The server as "host:port" ("[::1]:22"), or "No destination configured" without a host.
std::string destination(const FileTransferModel &model);
std::string localLabel(const FileTransferModel &model);
// "3 selected files", the one path, or what is not selected yet.
std::string localSummary(const FileTransferModel &model);
// Every chosen path, one per line, the first local file first.
std::string localTooltip(const FileTransferModel &model);

// The remote section: the batch editor of a batch download, else the one field.
struct RemoteSection {
    bool batchEditor;
    std::string label;
    std::string placeholder; // the field's; none for the editor
    std::string accessibleName;
    std::string hint; // under the editor; none for the field
};
RemoteSection remoteSection(const FileTransferModel &model);

std::string destinationHelp(const FileTransferModel &model);
std::string pathHelp(const FileTransferModel &model);
// The note under the message line: the resume advice while a partial file is kept.
std::string transferNote(const FileTransferModel &model);

} // namespace app
