/*
 * FileChooser: the file dialogs of the configuration window's choosers, window-modal on that
 * window and opened without a nested event loop. The answer arrives later through the callback,
 * only for an accepted dialog with a file. AppModel's choosers (app_model_choosers.cpp) use it.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

class QFileDialog;
class QWidget;

namespace app {

struct FileChooser {
    // openSeveral: an open dialog in which several files may be chosen.
    enum class Purpose { open, save, openSeveral };

    Purpose purpose = Purpose::open;
    std::string title;        // empty: the dialog's own
    std::string message;      // a line under the file list; empty: none
    std::string proposedName; // the save dialog's starting file name

    // Shows the dialog on `window` and returns it at once; it deletes itself when closed.
    // `chosen` gets the chosen file's path.
    QFileDialog *open(QWidget *window, std::function<void(const std::string &path)> chosen) const;
    // The same, `chosen` getting every chosen path in the dialog's order.
    QFileDialog *openForPaths(QWidget *window,
                              std::function<void(const std::vector<std::string> &paths)> chosen) const;
};

} // namespace app
