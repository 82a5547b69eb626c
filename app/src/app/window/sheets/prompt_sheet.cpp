/*
 * PromptSheet: the icon column, the plain-text message and informative labels, the accessory
 * and the right-aligned button row of the SSH prompt sheets; attachedSheet() over a window's
 * direct children.
 */
#include "app/window/sheets/prompt_sheet.h"

#include "app/session/terminal_session.h"
#include "app/ui/text_styles.h"

#include "kit/records/server_endpoint.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace app {

namespace {

constexpr int iconSize = 48;

QStyle::StandardPixmap iconFor(SheetStyle style)
{
    switch (style) {
    case SheetStyle::warning: return QStyle::SP_MessageBoxWarning;
    case SheetStyle::critical: return QStyle::SP_MessageBoxCritical;
    case SheetStyle::informational: break;
    }
    return QStyle::SP_MessageBoxInformation;
}

QLabel *selectableLabel(const std::string &text, QWidget *parent)
{
    QLabel *label = plainLabel(text, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

PromptSheet::PromptSheet(QWidget *window, SheetStyle style, const std::string &message,
                         const std::string &informative)
    : QDialog(window), style_(style)
{
    setWindowModality(Qt::WindowModal);
    connect(this, &QDialog::finished, this, &QObject::deleteLater);

    auto *icon = new QLabel(this);
    icon->setPixmap(QApplication::style()->standardIcon(iconFor(style)).pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop);

    message_ = selectableLabel(message, this);
    QFont bold = message_->font();
    bold.setBold(true);
    message_->setFont(bold);
    informative_ = selectableLabel(informative, this);
    informative_->setVisible(!informative.empty());

    texts_ = new QVBoxLayout;
    texts_->setSpacing(8);
    texts_->addWidget(message_);
    texts_->addWidget(informative_);

    auto *top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts_, 1);

    buttonRow_ = new QWidget(this);
    auto *row = new QHBoxLayout(buttonRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->addLayout(top);
    layout->addWidget(buttonRow_);
}

QString PromptSheet::message() const { return message_->text(); }

QString PromptSheet::informativeText() const { return informative_->text(); }

void PromptSheet::setAccessory(QWidget *accessory)
{
    delete accessory_;
    accessory_ = accessory;
    if (accessory)
        texts_->addWidget(accessory);
}

QPushButton *PromptSheet::addButton(const std::string &title, int response)
{
    auto *button = new QPushButton(QString::fromStdString(title), buttonRow_);
    button->setAutoDefault(false);
    buttonRow_->layout()->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, response] { done(response); });
    buttons_.push_back(button);
    return button;
}

void PromptSheet::setDefaultButton(QPushButton *button)
{
    for (QPushButton *each : buttons_) {
        each->setDefault(each == button);
        each->setAutoDefault(each == button);
    }
}

void PromptSheet::begin() { open(); }

std::string proxyEndpoint(const TerminalSession &session)
{
    const auto &proxy = session.nativeRequests().permissions().connectionProxy;
    return proxy ? kit::formatServerEndpoint(proxy->host, proxy->port) : std::string();
}

QDialog *attachedSheet(const QWidget *window)
{
    if (!window)
        return nullptr;
    for (QObject *child : window->children()) {
        auto *dialog = qobject_cast<QDialog *>(child);
        if (dialog && dialog->isVisible() && dialog->windowModality() == Qt::WindowModal)
            return dialog;
    }
    return nullptr;
}

} // namespace app
