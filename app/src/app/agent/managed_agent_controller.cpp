/*
 * The SSH Agent window (managed_agent_controller.h): built once around the view, closed by
 * hiding, its close and minimise state changes turned into the agent's observation switch.
 */
#include "app/agent/managed_agent_controller.h"

#include "app/agent/agent_confirmation.h"
#include "app/agent/managed_agent.h"
#include "app/agent/managed_agent_view.h"
#include "app/ui/window_placement.h"

#include <QApplication>
#include <QEvent>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

namespace app {

ManagedAgentController::ManagedAgentController(ManagedAgent &model, QObject *parent)
    : QObject(parent), model_(model), window_(std::make_unique<QWidget>(nullptr, Qt::Window))
{
    window_->setWindowTitle(QString::fromUtf8(windowTitle));
    window_->setObjectName(QStringLiteral("ssh-agent"));
    auto *layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    view_ = new ManagedAgentView(model_, window_.get());
    layout->addWidget(view_);
    // The fixed-size layout keeps the window at the view's size, plus the menu bar it is given.
    layout->activate();
    openCentred(*window_, QApplication::primaryScreen());
    window_->installEventFilter(this);
}

ManagedAgentController::~ManagedAgentController() { window_->removeEventFilter(this); }

void ManagedAgentController::windowWillClose()
{
    if (AgentConfirmation *confirmation = model_.confirmation())
        confirmation->complete(false, true);
    // Also cancels the identity monitor.
    model_.setObservingIdentities(false);
    model_.clearSecrets();
}

void ManagedAgentController::windowDidMiniaturize() { model_.setObservingIdentities(false); }

void ManagedAgentController::windowDidDeminiaturize()
{
    // Also (re)starts the identity monitor.
    model_.setObservingIdentities(true);
}

bool ManagedAgentController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != window_.get())
        return QObject::eventFilter(watched, event);
    // A window without WA_DeleteOnClose is only hidden by its close.
    if (event->type() == QEvent::Close) {
        windowWillClose();
    } else if (event->type() == QEvent::WindowStateChange) {
        const bool was = static_cast<QWindowStateChangeEvent *>(event)->oldState() & Qt::WindowMinimized;
        const bool is = window_->windowState() & Qt::WindowMinimized;
        if (!was && is)
            windowDidMiniaturize();
        else if (was && !is)
            windowDidDeminiaturize();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace app
