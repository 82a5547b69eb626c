/*
 * The tracker behind gridArea and gridProbe: an event filter on the widget and on every ancestor
 * below its window, since a move of any of them moves the widget within the window's content.
 */
#include "app/layout/grid_probe_tracker.h"

#include "app/layout/window_capture.h"

#include <QEvent>

namespace app {

namespace {

QWidget *attach(QWidget *widget, GridProbes::Kind kind, const std::string &name, const std::string &area,
                const std::optional<std::string> &edge, double inset)
{
    if (!widget || !GridProbes::enabled())
        return widget;
    GridProbes::Probe description;
    description.kind = kind;
    description.name = name;
    description.area = area;
    description.edge = edge;
    description.inset = inset;
    new GridProbeTracker(widget, std::move(description));
    return widget;
}

} // namespace

QWidget *gridArea(QWidget *widget, const std::string &name, double inset)
{
    return attach(widget, GridProbes::Kind::area, name, name, std::nullopt, inset);
}

QWidget *gridProbe(QWidget *widget, const std::string &name, const std::string &area,
                   const std::optional<std::string> &edge)
{
    return attach(widget, GridProbes::Kind::probe, name, area, edge, 0);
}

GridProbeTracker::GridProbeTracker(QWidget *target, GridProbes::Probe description)
    : QObject(target), target_(target), description_(std::move(description))
{
    target_->installEventFilter(this);
    watchAncestors();
    measure(); // already on screen: report now rather than at the next move
}

GridProbeTracker::~GridProbeTracker()
{
    for (const auto &ancestor : watched_)
        if (ancestor)
            ancestor->removeEventFilter(this);
    withdraw();
}

void GridProbeTracker::watchAncestors()
{
    for (const auto &ancestor : watched_)
        if (ancestor)
            ancestor->removeEventFilter(this);
    watched_.clear();
    for (QWidget *w = target_; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        QWidget *ancestor = w->parentWidget();
        if (ancestor->isWindow())
            break; // the window's own moves are on screen, not within its content
        ancestor->installEventFilter(this);
        watched_.emplace_back(ancestor);
    }
}

bool GridProbeTracker::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show: measure(); break;
    case QEvent::Hide:
        if (watched == target_)
            withdraw();
        break;
    case QEvent::ParentChange:
        watchAncestors();
        measure();
        break;
    default: break;
    }
    return false;
}

void GridProbeTracker::measure()
{
    if (!target_->isVisible())
        return;
    QWidget *window = target_->window();
    QWidget *root = contentWidget(window);
    if (root != target_ && !root->isAncestorOf(target_))
        root = window;
    const QRect frame(target_->mapTo(root, QPoint(0, 0)), target_->size());
    if (reported_ == frame)
        return;
    reported_ = frame;
    GridProbes::Probe probe = description_;
    probe.x = frame.x();
    probe.y = frame.y();
    probe.width = frame.width();
    probe.height = frame.height();
    GridProbes::shared().update(probe, owner_);
}

void GridProbeTracker::withdraw()
{
    reported_.reset();
    GridProbes::shared().remove(description_.kind, description_.name, owner_);
}

} // namespace app
