/*
 * TerminalWindowContent: the canvas made for the workspace's current session with its layout
 * probes and the application's default font size, swapped whole on a new session, above the
 * footer.
 */
#include "app/window/terminal_window_content.h"

#include "app/canvas/session_grid_source.h"
#include "app/canvas/terminal_canvas.h"
#include "app/layout/grid_probe_tracker.h"
#include "app/window/terminal_window_host.h"
#include "app/session/session_workspace.h"

#include <QPainter>
#include <QVBoxLayout>

namespace app {

TerminalWindowContent::TerminalWindowContent(TerminalWindowHost &host, SessionWorkspace &workspace,
                                             FooterActions actions, QWidget *parent)
    : QWidget(parent), host_(host), workspace_(workspace), actions_(actions)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    stack_ = new QVBoxLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(0);
    footer_ = new TerminalWindowFooter(host, workspace, std::move(actions), this);
    stack_->addWidget(footer_);
    showSession();

    connect(&workspace, &SessionWorkspace::sessionChanged, this, &TerminalWindowContent::showSession);
    connect(&workspace, &SessionWorkspace::changed, this, &TerminalWindowContent::updateCanvas);
    connect(&host, &TerminalWindowHost::fontSizeChanged, this, &TerminalWindowContent::updateCanvas);
    connect(&host, &TerminalWindowHost::optionAsMetaChanged, this, &TerminalWindowContent::updateCanvas);
}

TerminalWindowContent::~TerminalWindowContent() { detachCanvas(); }

void TerminalWindowContent::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

void TerminalWindowContent::showSession()
{
    detachCanvas();
    attachCanvas();
}

void TerminalWindowContent::attachCanvas()
{
    source_ = std::make_unique<SessionGridSource>(workspace_.session());
    canvas_ = new TerminalCanvas(*source_, this);
    updateCanvas();
    gridProbe(canvas_, "terminal", "terminal-area");
    gridArea(canvas_, "terminal-area", 0);
    stack_->insertWidget(0, canvas_, 1);
    emit canvasChanged(canvas_);
}

void TerminalWindowContent::detachCanvas()
{
    // The canvas reads its source until it is gone.
    delete canvas_;
    canvas_ = nullptr;
    source_.reset();
}

void TerminalWindowContent::updateCanvas()
{
    if (!canvas_)
        return;
    canvas_->applyDefaultFontSize(host_.fontSize());
    canvas_->optionAsMeta = host_.optionAsMeta();
    canvas_->newSession = actions_.newSession;
    canvas_->restartSession = actions_.restartSession;
    canvas_->canRestart = workspace_.canReconnect();
}

} // namespace app
