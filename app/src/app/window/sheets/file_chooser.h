/*
 * FileChooser: the file dialogs of the configuration window's choosers, of session import and
 * export and of the File Transfer window, window-modal on their window and opened without a
 * nested event loop. The answer arrives later through the callback, only for an accepted dialog
 * with a file. A dialog starts at the path its field holds, else in the folder the last accepted
 * dialog of the run was showing, else in the home folder. The settings file where Qt's dialog
 * keeps its history and places is readable by its owner only. AppModel's choosers
 * (application/app_model_choosers.cpp), the import folder and the File Transfer window's model use
 * it.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

class QFileDialog;
class QWidget;

namespace app {

struct FileChooser {
    // openSeveral: several files may be chosen; openFolder: one existing folder; openItems:
    // several files and folders together.
    enum class Purpose { open, save, openSeveral, openFolder, openItems };

    Purpose purpose = Purpose::open;
    std::string title; // empty: the dialog's own
    std::string message; // a line under the file list; empty: none
    std::string proposedName; // the save dialog's starting file name
    std::vector<std::string> nameFilters = {}; // "Label (*.ext)", the first chosen; empty: none
    // The path the field holds: a folder starts the dialog in it; a file, or a file to save in an
    // existing folder, starts it in that folder with the file selected. Empty, relative or in no
    // existing folder: not used.
    std::string startPath = {};

    // Shows the dialog on `window` and returns it at once, for the caller's further settings
    // (filters, button texts); it deletes itself when closed.
    // `chosen` gets the chosen file's path; the accessory, shown under the message, still
    // exists while `chosen` runs.
    QFileDialog *open(QWidget *window, std::function<void(const std::string &path)> chosen,
                      QWidget *accessory = nullptr) const;
    // The same, `chosen` getting every chosen path in the dialog's order.
    QFileDialog *openForPaths(QWidget *window,
                              std::function<void(const std::vector<std::string> &paths)> chosen,
                              QWidget *accessory = nullptr) const;
};

} // namespace app
