/*
 * sheet_text.h.
 */
#include "app/import/sheet_text.h"

#include "app/layout/grid_probe_tracker.h"
#include "app/layout/plain_tool_tip.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace app {

namespace {

constexpr char monospacedFamily[] = "DejaVu Sans Mono";
constexpr int noticesHeight = 64;

} // namespace

QFont monospacedFontOf(const QWidget *widget, std::optional<TextStyle> style)
{
    QFont font = style ? styledFont(widget, *style) : widget->font();
    font.setWeight(QFont::Normal);
    font.setFamily(QString::fromLatin1(monospacedFamily));
    font.setStyleHint(QFont::Monospace);
    return font;
}

QPlainTextEdit *scrollingText(const std::string &text, const QFont &font, int height, QWidget *parent)
{
    auto *area = new QPlainTextEdit(parent);
    area->setReadOnly(true);
    area->setPlainText(QString::fromStdString(text));
    area->setFont(font);
    area->setFixedHeight(height);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    area->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return area;
}

QPlainTextEdit *noticesText(const std::vector<std::string> &notices, QWidget *parent)
{
    std::string joined;
    for (const std::string &notice : notices)
        joined += (joined.empty() ? "" : "\n") + notice;
    return scrollingText(joined, styledFont(parent, TextStyle::caption), noticesHeight, parent);
}

QVBoxLayout *sheetColumn(QDialog *sheet, const std::string &area, int inset)
{
    auto *content = new QWidget(sheet);
    auto *outer = new QVBoxLayout(sheet);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(content);
    gridArea(content, area, inset);
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(inset, inset, inset, inset);
    rows->setSpacing(12);
    return rows;
}

QLabel *sourceLabel(const std::string &name, int width, QWidget *parent)
{
    QLabel *source = plainLabel(name, parent);
    source->setToolTip(plainToolTip(name));
    source->setText(source->fontMetrics().elidedText(source->text(), Qt::ElideMiddle, width));
    makeSecondary(source);
    return source;
}

SheetActions sheetActions(QDialog *sheet, const QString &confirmTitle)
{
    SheetActions actions;
    actions.row = new QWidget;
    auto *layout = new QHBoxLayout(actions.row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addStretch(1);
    actions.cancel = new QPushButton(QStringLiteral("Cancel"), actions.row);
    actions.cancel->setAutoDefault(false);
    actions.confirm = new QPushButton(confirmTitle, actions.row);
    actions.confirm->setDefault(true);
    layout->addWidget(actions.cancel, 0, Qt::AlignVCenter);
    layout->addWidget(actions.confirm, 0, Qt::AlignVCenter);
    QObject::connect(actions.cancel, &QPushButton::clicked, sheet, &QDialog::reject);
    return actions;
}

QWidget *probed(QWidget *row, const std::string &name, const std::string &area, bool leadingEdge)
{
    return gridProbe(row, name, area, leadingEdge ? std::optional<std::string>("lead") : std::nullopt);
}

} // namespace app
