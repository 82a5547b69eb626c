/*
 * The status line: a warning symbol and red text for problems, a check mark and dimmed text for
 * notices, at most two lines in the callout size.
 */
#include "app/config/status_line.h"

#include "app/ui/text_styles.h"
#include "app/ui/window_style.h"
#include "app/layout/plain_tool_tip.h"

#include <QHBoxLayout>
#include <QStyle>

namespace app {

namespace {

constexpr int iconSize = 14;
const QColor problemColour(0xFF, 0x3B, 0x30);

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
    const QFont callout = styledFont(text_, TextStyle::callout);
    text_->setFont(callout);
    // Room for two whole lines, so the action bar holds them; one line sits in their middle.
    text_->setFixedHeight(2 * QFontMetrics(callout).lineSpacing());
    text_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(icon_, 0, Qt::AlignVCenter);
    layout->addWidget(text_, 1, Qt::AlignVCenter);
    // The message's colour and icon are taken from the palette and style again on a change.
    followPalette(this, [this] { present(message_); });
}

void StatusLine::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    alignText();
}

void StatusLine::alignText()
{
    // Past two lines the first two show, not the middle of the text; the rest is in the tooltip.
    const bool longer = text_->heightForWidth(text_->width()) > text_->height();
    text_->setAlignment(Qt::AlignLeft | (longer ? Qt::AlignTop : Qt::AlignVCenter));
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
    text_->setText(text);
    alignText();
    setToolTip(plainToolTip(text));
    text_->setToolTip(plainToolTip(text));
    setTextColor(text_, problem ? problemColour : secondaryTextColor(palette()));
    icon_->setPixmap(style()
                         ->standardIcon(problem ? QStyle::SP_MessageBoxWarning : QStyle::SP_DialogApplyButton)
                         .pixmap(iconSize, iconSize));
}

} // namespace app
