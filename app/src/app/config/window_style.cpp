/*
 * Palette roles behind the configuration window's named colours, and its group-box style sheet.
 */
#include "app/config/window_style.h"

#include <QGroupBox>
#include <QVBoxLayout>
#include <QWidget>

namespace app {

QColor separatorColor(const QPalette &palette)
{
    return palette.color(QPalette::Mid);
}

QColor controlBackgroundColor(const QPalette &palette)
{
    return palette.color(QPalette::Base);
}

QColor secondaryTextColor(const QPalette &palette)
{
    return palette.color(QPalette::PlaceholderText);
}

QColor tertiaryTextColor(const QPalette &palette)
{
    return palette.color(QPalette::Disabled, QPalette::WindowText);
}

void setTextColor(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::WindowText, colour);
        palette.setColor(group, QPalette::Text, colour);
    }
    widget->setPalette(palette);
}

QString configurationGroupBoxStyle(const QPalette &palette)
{
    return QStringLiteral("QGroupBox { border: 1px solid %1; margin-top: 8px; padding: 8px; }"
                          "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: "
                          "top left; left: 8px; padding: 0 4px; background-color: %2; }")
        .arg(separatorColor(palette).name(), palette.color(QPalette::Window).name());
}

QGroupBox *configurationGroupBox(const QString &title, QWidget *content)
{
    auto *box = new QGroupBox(title);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return box;
}

} // namespace app
