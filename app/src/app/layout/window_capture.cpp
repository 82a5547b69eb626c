/*
 * Window captures for the self-verification mode: the layout report first, as the registry holds
 * it at that moment, then the window's image with each window-modal sheet painted where it sits,
 * encoded in memory and written by the private file writer.
 */
#include "app/layout/window_capture.h"

#include "app/layout/grid_probes.h"

#include "kit/files/private_session_file.h"

#include <QBuffer>
#include <QDialog>
#include <QLayout>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>

#include <system_error>

namespace app {

namespace {

// The one widget of a layout that also holds the window's menu bar.
QWidget *widgetBesideMenuBar(const QWidget *window)
{
    const QLayout *layout = window->layout();
    if (!layout || !layout->menuBar() || layout->count() != 1)
        return nullptr;
    return layout->itemAt(0)->widget();
}

} // namespace

QWidget *contentWidget(QWidget *window)
{
    if (auto *main = qobject_cast<QMainWindow *>(window); main && main->centralWidget())
        return main->centralWidget();
    if (QWidget *content = window ? widgetBesideMenuBar(window) : nullptr)
        return content;
    return window;
}

QString layoutReportPath(const QString &imagePath)
{
    return QString(imagePath).replace(QLatin1String(".png"), QLatin1String("-layout.json"));
}

void writeLayoutReport(QWidget *window, const QString &imagePath)
{
    const QWidget *content = window ? contentWidget(window) : nullptr;
    const GridProbes::WindowSize size =
        content ? GridProbes::WindowSize{double(content->width()), double(content->height())}
                : GridProbes::WindowSize{};
    GridProbes::shared().write(layoutReportPath(imagePath).toStdString(), size);
}

bool saveWindowImage(QWidget *window, const QString &imagePath)
{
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

    QByteArray encoded;
    QBuffer buffer(&encoded);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return false;
    try {
        kit::PrivateSessionFile::write(std::string_view(encoded.constData(), encoded.size()),
                                       imagePath.toStdString());
    } catch (const std::system_error &) {
        return false;
    }
    return true;
}

bool captureWindow(QWidget *window, const QString &imagePath)
{
    writeLayoutReport(window, imagePath);
    return saveWindowImage(window, imagePath);
}

} // namespace app
