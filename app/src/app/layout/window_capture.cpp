/*
 * Window captures for the self-verification mode: the layout report first, as the registry holds
 * it at that moment, then the window's image with each window-modal sheet painted where it sits.
 */
#include "app/layout/window_capture.h"

#include "app/layout/grid_probes.h"

#include <QDialog>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>

namespace app {

QWidget *contentWidget(QWidget *window)
{
    if (auto *main = qobject_cast<QMainWindow *>(window); main && main->centralWidget())
        return main->centralWidget();
    return window;
}

QString layoutReportPath(const QString &imagePath)
{
    QString base = imagePath;
    if (base.endsWith(QLatin1String(".png")))
        base.chop(4);
    return base + QLatin1String("-layout.json");
}

bool captureWindow(QWidget *window, const QString &imagePath)
{
    const QWidget *content = window ? contentWidget(window) : nullptr;
    const GridProbes::WindowSize size =
        content ? GridProbes::WindowSize{double(content->width()), double(content->height())}
                : GridProbes::WindowSize{};
    GridProbes::shared().write(layoutReportPath(imagePath).toStdString(), size);
    if (!window)
        return false;

    QPixmap image = window->grab();
    QPainter painter(&image);
    for (QDialog *sheet : window->findChildren<QDialog *>(Qt::FindDirectChildrenOnly)) {
        if (!sheet->isVisible() || sheet->windowModality() != Qt::WindowModal)
            continue;
        const QPoint at = window->mapFromGlobal(sheet->mapToGlobal(QPoint(0, 0)));
        painter.drawPixmap(at, sheet->grab()); // logical points: the painter scales
    }
    painter.end();
    return image.save(imagePath, "PNG");
}

} // namespace app
