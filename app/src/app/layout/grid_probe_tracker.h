/*
 * gridArea and gridProbe: mark a widget as a layout area or as a probe inside an area. While
 * probes are switched on, a tracker watches the widget and its ancestors and keeps the widget's
 * frame, in the coordinates of its window's content (window_capture.h), current in
 * GridProbes::shared(); hiding or destroying the widget takes its entry away again.
 */
#pragma once

#include "app/layout/grid_probes.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <optional>
#include <string>

namespace app {

// Both return the widget so calls chain where widgets are made. With probes off they do nothing.
QWidget *gridArea(QWidget *widget, const std::string &name, double inset = 0);
QWidget *gridProbe(QWidget *widget, const std::string &name, const std::string &area,
                   const std::optional<std::string> &edge = std::nullopt);

// One widget's report. It is the widget's child, so it lives exactly as long as the widget, and
// its owner token is made once for that widget.
class GridProbeTracker : public QObject {
    Q_OBJECT

public:
    GridProbeTracker(QWidget *target, GridProbes::Probe description);
    ~GridProbeTracker() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchAncestors();
    void measure();
    void withdraw();

    QWidget *target_;
    GridProbes::Probe description_;
    kit::Uuid owner_ = kit::Uuid::random();
    std::optional<QRect> reported_;
    std::vector<QPointer<QWidget>> watched_;
};

} // namespace app
