/*
 * Fitting the title: the largest whole pixel size from the base down to 0.85 of it that holds
 * the text on one line, else on two, else the smallest with the text elided on one line.
 */
#include "app/config/title_bar.h"

#include "app/config/shrinking_text.h"
#include "app/layout/plain_tool_tip.h"
#include "app/ui/window_style.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QResizeEvent>

namespace app {

namespace {

constexpr int basePixelSize = 13;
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
    QFont font = label_->font();
    font.setWeight(QFont::DemiBold);
    font.setPixelSize(basePixelSize);
    int lines = 1;
    std::optional<int> size = largestSizeWithin(font, text_, available, lines);
    if (!size) {
        lines = 2;
        size = largestSizeWithin(font, text_, available, lines);
    }
    font.setPixelSize(size.value_or(smallestShrunkSize(basePixelSize)));
    label_->setFont(font);
    label_->setWordWrap(size && lines == 2);
    label_->setText(size ? text_ : QFontMetrics(font).elidedText(text_, Qt::ElideRight, available));
    // A second line makes the bar one line taller.
    setFixedHeight(size && lines == 2 ? barHeight + QFontMetrics(font).lineSpacing() : barHeight);
}

} // namespace app
