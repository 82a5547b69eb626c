/*
 * A window's content (the area below its own menu bar, where probe frames are measured) and the
 * capture of a window to PNG with its layout report beside it. The self-verification mode calls
 * the capture; probes (grid_probe_tracker.h) measure against contentWidget().
 */
#pragma once

#include <QString>
#include <QWidget>

namespace app {

// A main window's central widget, otherwise the window itself.
QWidget *contentWidget(QWidget *window);

// "-layout.json" in place of a trailing ".png" (appended when the path has none).
QString layoutReportPath(const QString &imagePath);

// Writes the layout report of GridProbes::shared() with the content size, then the window's image
// with its open sheets drawn over it. Answers whether the image was written; the report's outcome
// is not checked.
bool captureWindow(QWidget *window, const QString &imagePath);

} // namespace app
