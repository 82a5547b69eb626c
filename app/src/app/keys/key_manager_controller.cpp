/*
 * The SSH Keys window (key_manager_controller.h): built once around the view, closed by hiding,
 * and the model's panels routed to the presenter with this window as their parent.
 */
#include "app/keys/key_manager_controller.h"

#include "app/keys/key_manager_view.h"
#include "app/ui/window_placement.h"

#include <QApplication>
#include <QEvent>
#include <QVBoxLayout>

namespace app {

KeyManagerController::KeyManagerController(std::function<std::filesystem::path()> helperDirectory,
                                           KeyFilePanelPresenter presentPanel, QObject *parent)
    : QObject(parent), model_(std::make_unique<KeyManagerModel>(std::move(helperDirectory))),
      window_(std::make_unique<QWidget>(nullptr, Qt::Window))
{
    window_->setWindowTitle(QString::fromUtf8(windowTitle));
    window_->setObjectName(QStringLiteral("ssh-keys"));
    auto *layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    view_ = new KeyManagerView(*model_, window_.get());
    layout->addWidget(view_);
    // The fixed-size layout keeps the window at the view's size, plus the menu bar it is given.
    layout->activate();
    openCentred(*window_, QApplication::primaryScreen());
    window_->installEventFilter(this);

    model_->showPanel = [window = window_.get(), present = std::move(presentPanel)](
                            const KeyFilePanel &panel,
                            std::function<void(const std::filesystem::path &)> chosen) {
        present(window, panel, std::move(chosen));
    };
}

KeyManagerController::~KeyManagerController() { window_->removeEventFilter(this); }

bool KeyManagerController::eventFilter(QObject *watched, QEvent *event)
{
    // A window without WA_DeleteOnClose is only hidden by its close.
    if (watched == window_.get() && event->type() == QEvent::Close)
        model_->clearSecrets();
    return QObject::eventFilter(watched, event);
}

} // namespace app
