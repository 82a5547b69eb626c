/*
 * The status line: a warning symbol and red text for problems, a check mark and dimmed text for
 * notices, at most two lines in the callout size, shrinking down to 0.85 of it so a longer text
 * still shows whole, and only a text too long even then cut with an ellipsis.
 */
#include "app/config/status_line.h"

#include "app/config/shrinking_text.h"
#include "app/layout/plain_tool_tip.h"
#include "app/ui/text_styles.h"
#include "app/ui/window_style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QStyle>
#include <QTextLayout>

namespace app {

namespace {

constexpr int iconSize = 14;
const QColor problemColour(0xFF, 0x3B, 0x30);

// `text` as two lines of `width` show it: whole when it fits them, else its first line and the
// rest cut to the second line with an ellipsis, so a reader sees that more is in the tooltip.
QString inTwoLines(const QString &message, const QFont &font, int width)
{
    if (width <= 0)
        return message;
    // A line feed breaks the label's line, as the separator breaks the layout's.
    const QString text = QString(message).replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font);
    layout.beginLayout();
    int secondStart = -1;
    bool third = false;
    for (int line = 0; line < 3; ++line) {
        QTextLine next = layout.createLine();
        if (!next.isValid())
            break;
        next.setLineWidth(width);
        if (line == 1)
            secondStart = next.textStart();
        third = line == 2;
    }
    layout.endLayout();
    if (!third)
        return message;
    QString first = text.left(secondStart);
    while (first.endsWith(QLatin1Char(' ')) || first.endsWith(QChar::LineSeparator))
        first.chop(1);
    const QString rest = text.mid(secondStart).replace(QChar::LineSeparator, QLatin1Char(' '));
    return first + QLatin1Char('\n') + QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
}

} // namespace

std::optional<StatusMessage> statusMessageFor(const std::optional<std::string> &storageError,
                                              const std::optional<std::string> &connectionError,
                                              const std::optional<std::string> &importNotice)
{
    if (storageError)
        return StatusMessage{StatusMessage::Kind::problem, *storageError};
    if (connectionError)
        return StatusMessage{StatusMessage::Kind::problem, *connectionError};
    if (importNotice)
        return StatusMessage{StatusMessage::Kind::notice, *importNotice};
    return std::nullopt;
}

StatusLine::StatusLine(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    icon_ = new QLabel(this);
    text_ = new QLabel(this);
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    callout_ = styledFont(text_, TextStyle::callout);
    text_->setFont(callout_);
    // Room for two whole lines, so the action bar holds them; one line sits in their middle.
    text_->setFixedHeight(2 * QFontMetrics(callout_).lineSpacing());
    // Fitted again whenever the label's width changes, also when the icon coming or going
    // narrows or widens it inside a line of the same width.
    text_->installEventFilter(this);
    text_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(icon_, 0, Qt::AlignVCenter);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(text_, 1, Qt::AlignVCenter);
    // The message's colour and icon are taken from the palette and style again on a change.
    followPalette(this, [this] { present(message_); });
}

bool StatusLine::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == text_ && event->type() == QEvent::Resize)
        fitText();
    return QWidget::eventFilter(watched, event);
}

void StatusLine::fitText()
{
    if (!message_)
        return;
    const QString message = QString::fromStdString(message_->text);
    const int width = text_->contentsRect().width();
    QFont font = callout_;
    font.setPixelSize(
        largestSizeWithin(callout_, message, width, 2).value_or(smallestShrunkSize(callout_.pixelSize())));
    text_->setFont(font);
    text_->setText(inTwoLines(message, font, width));
}

void StatusLine::present(const std::optional<StatusMessage> &message)
{
    message_ = message;
    icon_->setVisible(message.has_value());
    text_->setVisible(message.has_value());
    if (!message) {
        text_->clear();
        setToolTip({});
        return;
    }
    const bool problem = message->kind == StatusMessage::Kind::problem;
    const QString text = QString::fromStdString(message->text);
    fitText();
    setToolTip(plainToolTip(text));
    text_->setToolTip(plainToolTip(text));
    setTextColor(text_, problem ? problemColour : secondaryTextColor(palette()));
    icon_->setPixmap(style()
                         ->standardIcon(problem ? QStyle::SP_MessageBoxWarning : QStyle::SP_DialogApplyButton)
                         .pixmap(iconSize, iconSize));
}

} // namespace app
