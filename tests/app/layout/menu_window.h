/*
 * A test window built as the configuration window is: a 300 x 200 content below a menu bar, the
 * content carrying one probe. Used by the offscreen capture tests and their twin on a real X
 * server, so both capture the same window.
 */
#pragma once

#include "app/layout/grid_probe_tracker.h"

#include <QMenuBar>
#include <QVBoxLayout>
#include <QWidget>

#include <string>

namespace app_test {

struct MenuWindow {
    static constexpr int contentWidth = 300;
    static constexpr int contentHeight = 200;

    MenuWindow(const std::string &probe, const std::string &area)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        auto *bar = new QMenuBar(&window);
        bar->addMenu(QStringLiteral("File"));
        layout->setMenuBar(bar);
        content = new QWidget(&window);
        content->setFixedSize(contentWidth, contentHeight);
        layout->addWidget(content);
        app::gridProbe(content, probe, area);
    }

    QWidget window;
    QWidget *content;
};

} // namespace app_test
