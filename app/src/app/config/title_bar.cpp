/*
 * Fitting the title: the largest whole pixel size from the base down to 0.85 of it that holds
 * the text on one line, else the smallest with the text elided.
 */
#include "app/config/title_bar.h"

#include "app/ui/window_style.h"
#include "app/layout/plain_tool_tip.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QResizeEvent>

#include <cmath>

namespace app {

namespace {

constexpr int basePixelSize = 13;
constexpr double smallestScale = 0.85;
constexpr int barHeight = 24;
constexpr int textMargin = 4;

} // namespace

TitleBar::TitleBar(QWidget *parent) : QFrame(parent)
{
    setFixedHeight(barHeight);
    setObjectName(QStringLiteral("title-bar"));
    followPalette(this, [this] {
        // The application's colours: the bar's own sheet paints its background into palette().
        const QPalette colours = QApplication::palette(this);
        setStyleSheet(QStringLiteral("#title-bar { background-color: %1; border: 1px solid %2; }")
                          .arg(controlBackgroundColor(colours).name(), separatorColor(colours).name()));
    });
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(textMargin, 0, textMargin, 0);
    label_ = new QLabel(this);
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignCenter);
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(label_);
}

void TitleBar::setText(const QString &text)
{
    text_ = text;
    setToolTip(plainToolTip(text));
    fit();
}

void TitleBar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    fit();
}

void TitleBar::fit()
{
    const int available = std::max(0, width() - 2 * textMargin - 2);
    // Fonts come in whole pixels: 0.85 of the size, to the nearest one.
    const int smallest = static_cast<int>(std::lround(basePixelSize * smallestScale));
    QFont font = label_->font();
    font.setWeight(QFont::DemiBold);
    for (int size = basePixelSize; size >= smallest; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(text_) <= available || size == smallest)
            break;
    }
    label_->setFont(font);
    label_->setText(QFontMetrics(font).elidedText(text_, Qt::ElideRight, available));
}

} // namespace app
