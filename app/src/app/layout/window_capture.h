/*
 * A window's content (the area below its own menu bar, where probe frames are measured) and the
 * capture of a window to PNG with its layout report beside it. The self-verification mode calls
 * the capture; probes (grid_probe_tracker.h) measure against contentWidget().
 */
#pragma once

#include <QString>
#include <QWidget>

namespace app {

// A main window's central widget; for a window whose layout holds a menu bar and one widget,
// that widget; otherwise the window itself.
QWidget *contentWidget(QWidget *window);

// The image path with every ".png" replaced by "-layout.json".
QString layoutReportPath(const QString &imagePath);

// Writes the layout report of GridProbes::shared() with the size of the window's content (zero
// without a window) beside the image; its outcome is not checked.
void writeLayoutReport(QWidget *window, const QString &imagePath);

// Writes the window's image, with its open sheets drawn over it, as a private file that replaces
// whatever held the name (a link included, never followed). Answers whether it was written.
bool saveWindowImage(QWidget *window, const QString &imagePath);

// The layout report, then the image.
bool captureWindow(QWidget *window, const QString &imagePath);

} // namespace app
