/*
 * The import panels' rows (import_panel_rows.h). The widths are fixed, so the middle cut is made
 * once, when the row is built.
 */
#include "app/import/import_panel_rows.h"

#include "app/layout/plain_tool_tip.h"
#include "app/ui/text_styles.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

constexpr int rowSpacing = 12;
constexpr int rowHeight = 88;
constexpr int maximumRowsHeight = 320;
constexpr int scrollerRoom = 24;
constexpr int detailPixelSize = 11;

// One line in `font`, cut in the middle to `width`, with the whole text as tooltip.
QLabel *truncatedLine(const std::string &text, int width, const QFont &font, QWidget *parent)
{
    const QString whole = QString::fromStdString(text);
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setToolTip(plainToolTip(whole));
    label->setFixedWidth(width);
    label->setText(QFontMetrics(font).elidedText(whole, Qt::ElideMiddle, width));
    return label;
}

} // namespace

QWidget *importPanelRow(const std::string &title, const std::string &detail, const std::string &detailTip,
                        QWidget *field, QWidget *button, int width)
{
    auto *row = new QWidget;
    row->setFixedWidth(width);
    auto *lines = new QVBoxLayout(row);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);

    QFont bold = row->font();
    bold.setBold(true);
    QLabel *titleLine = truncatedLine(title, width, bold, row);
    QFont small = row->font();
    small.setPixelSize(detailPixelSize);
    QLabel *detailLine = truncatedLine(detail, width, small, row);
    detailLine->setToolTip(plainToolTip(detailTip));
    makeSecondary(detailLine);

    auto *controls = new QHBoxLayout;
    controls->setSpacing(8);
    field->setParent(row);
    button->setParent(row);
    controls->addWidget(field, 1, Qt::AlignVCenter);
    controls->addWidget(button, 0, Qt::AlignVCenter);

    lines->addWidget(titleLine);
    lines->addWidget(detailLine);
    lines->addLayout(controls);
    return row;
}

QScrollArea *importPanelRows(const std::vector<QWidget *> &rows, int width)
{
    auto *stack = new QWidget;
    auto *layout = new QVBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(rowSpacing);
    for (QWidget *row : rows)
        layout->addWidget(row, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch(1);
    stack->setFixedWidth(width);

    auto *area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setWidgetResizable(false);
    area->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    area->viewport()->setAutoFillBackground(false);
    area->setWidget(stack);
    stack->adjustSize();
    area->setFixedSize(width + scrollerRoom,
                       std::min(rowHeight * static_cast<int>(rows.size()), maximumRowsHeight));
    return area;
}

} // namespace app
