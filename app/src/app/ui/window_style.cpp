/*
 * Palette roles behind the configuration window's named colours, and its group-box style sheet.
 */
#include "app/ui/window_style.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QVBoxLayout>
#include <QWidget>

namespace app {

namespace {

// Reapplies one widget's palette-derived look when its palette changes. Qt delivers the
// application's change (QEvent::ApplicationPaletteChange) before the widget has resolved its new
// palette, so the follower answers the PaletteChange that comes of it, with the new colours in
// place. Restyling may change the palette itself, which must not restyle again.
class PaletteFollower : public QObject {
public:
    PaletteFollower(QWidget *widget, std::function<void()> restyle)
        : QObject(widget), restyle_(std::move(restyle))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::PaletteChange && !restyling_) {
            restyling_ = true;
            restyle_();
            restyling_ = false;
        }
        return false;
    }

private:
    std::function<void()> restyle_;
    bool restyling_ = false;
};

} // namespace

void installWindowStyle() { QCoreApplication::setAttribute(Qt::AA_UseStyleSheetPropagationInWidgetStyles); }

void followPalette(QWidget *widget, std::function<void()> restyle)
{
    restyle();
    new PaletteFollower(widget, std::move(restyle));
}

QColor separatorColor(const QPalette &palette) { return palette.color(QPalette::Mid); }

QColor controlBackgroundColor(const QPalette &palette) { return palette.color(QPalette::Base); }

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
