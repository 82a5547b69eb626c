/*
 * KeyManagerController: the one SSH Keys window with its KeyManagerModel and KeyManagerView. The
 * window is 640 x 656, not resizable, centred when made, and only hidden when closed, which
 * empties the model's passphrases; a run in progress goes on. The model's file panels are shown
 * by the presenter the application gives, as window-modal dialogs on this window.
 */
#pragma once

#include "app/keys/key_manager_model.h"

#include <QObject>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>

namespace app {

class KeyManagerView;

// Shows a panel on `window`; `chosen` gets the accepted path.
using KeyFilePanelPresenter = std::function<void(QWidget *window, const KeyFilePanel &panel,
                                                 std::function<void(const std::filesystem::path &)> chosen)>;

class KeyManagerController : public QObject {
    Q_OBJECT

public:
    static constexpr char windowTitle[] = "SSH Keys \u2014 Kestrune";

    KeyManagerController(std::function<std::filesystem::path()> helperDirectory,
                         KeyFilePanelPresenter presentPanel, QObject *parent = nullptr);
    ~KeyManagerController() override;

    KeyManagerModel &model() const { return *model_; }
    QWidget &window() const { return *window_; }
    KeyManagerView &view() const { return *view_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<KeyManagerModel> model_;
    std::unique_ptr<QWidget> window_;
    KeyManagerView *view_;
};

} // namespace app
