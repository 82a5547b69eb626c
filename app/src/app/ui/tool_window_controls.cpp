/*
 * The tool windows' shared controls (tool_window_controls.h).
 */
#include "app/ui/tool_window_controls.h"

#include "app/ui/one_line_label.h"
#include "app/ui/text_styles.h"

#include "bytes/secret_bytes.h"

#include <QByteArray>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

QString toolText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void showText(QLineEdit *field, std::string_view text)
{
    const QString value = toolText(text);
    if (field->text() != value)
        field->setText(value);
}

QLineEdit *secureField(const char *title, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setEchoMode(QLineEdit::Password);
    field->setPlaceholderText(QString::fromUtf8(title));
    field->setAccessibleName(QString::fromUtf8(title));
    return field;
}

void bindSecretText(QLineEdit *field, QObject *context, std::function<void(std::string_view)> set)
{
    QObject::connect(field, &QLineEdit::textEdited, context, [set = std::move(set)](const QString &text) {
        QByteArray bytes = text.toUtf8();
        set(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        common::secureZero(bytes.data(), static_cast<std::size_t>(bytes.size()));
    });
}

QVBoxLayout *toolColumn(QWidget *widget, int margin, int spacing)
{
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(spacing);
    return column;
}

QLabel *captionLabel(QWidget *parent, std::string_view text)
{
    QLabel *label = styledLabel(TextStyle::caption, true, parent);
    label->setWordWrap(true);
    if (!text.empty())
        label->setText(toolText(text));
    return label;
}

QProgressBar *busyIndicator(QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(32, 12);
    return bar;
}

QWidget *toolRow(QWidget *parent, QHBoxLayout *&layout, int spacing)
{
    auto *widget = new QWidget(parent);
    layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    if (spacing >= 0)
        layout->setSpacing(spacing);
    return widget;
}

QWidget *fileRow(QWidget *parent, OneLineLabel *&label, QPushButton *&button, const QString &title)
{
    QHBoxLayout *layout;
    QWidget *row = toolRow(parent, layout);
    label = new OneLineLabel(row);
    button = new QPushButton(title, row);
    layout->addWidget(label, 1);
    layout->addWidget(button);
    return row;
}

} // namespace app
