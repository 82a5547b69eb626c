/*
 * The word-class table and its "Set" action.
 */
#include "app/settings/word_class_editor.h"

#include "app/settings/option_number.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <set>

namespace app {

namespace {

enum Column { codeColumn, characterColumn, classColumn };

QTableWidgetItem *readOnlyItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

WordClassEditor::WordClassEditor(Binding<kit::TerminalOptions> options, QWidget *parent)
    : QWidget(parent), options_(std::move(options)), table_(new QTableWidget(codeCount, 3)),
      classField_(new QLineEdit), set_(new QPushButton(QStringLiteral("Set")))
{
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("Code"), QStringLiteral("Character"), QStringLiteral("Class")});
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table instead of walking its 384 cells; the arrows move the selection.
    table_->setTabKeyNavigation(false);
    table_->setFixedHeight(180);
    table_->setAccessibleName(QStringLiteral("Character classes"));
    for (int code = 0; code < codeCount; ++code) {
        table_->setItem(code, codeColumn, readOnlyItem(QString::number(code)));
        table_->setItem(code, characterColumn, readOnlyItem(codeText(code)));
        table_->setItem(code, classColumn, readOnlyItem(QString()));
    }

    classField_->setAccessibleName(QStringLiteral("Class"));
    auto *assignRow = new QHBoxLayout;
    assignRow->addWidget(new QLabel(QStringLiteral("Class")));
    assignRow->addWidget(classField_, 1);
    assignRow->addWidget(set_);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table_);
    layout->addLayout(assignRow);

    connect(table_, &QTableWidget::itemSelectionChanged, this, &WordClassEditor::updateSetButton);
    connect(classField_, &QLineEdit::textChanged, this, &WordClassEditor::updateSetButton);
    connect(set_, &QPushButton::clicked, this, &WordClassEditor::assign);
    refresh();
    updateSetButton();
}

void WordClassEditor::refresh()
{
    const kit::TerminalOptions options = options_.get();
    for (int code = 0; code < codeCount; ++code)
        table_->item(code, classColumn)->setText(QString::number(options.wordClass(code)));
}

QString WordClassEditor::codeText(int code)
{
    if (code == ' ')
        return QStringLiteral("Space");
    if (code < ' ' || code == 127)
        return QStringLiteral("^") + QChar(code ^ 0x40);
    return QString(QChar(code));
}

void WordClassEditor::updateSetButton()
{
    set_->setEnabled(!table_->selectedItems().isEmpty() && parseWholeNumber(classField_->text()).has_value());
}

void WordClassEditor::assign()
{
    const std::optional<std::int64_t> wordClass = parseWholeNumber(classField_->text());
    if (!wordClass)
        return;
    std::set<int> codes;
    for (const QTableWidgetItem *item : table_->selectedItems())
        codes.insert(item->row());
    if (codes.empty())
        return;
    kit::TerminalOptions options = options_.get();
    for (int code : codes)
        options.wordClasses[code] = *wordClass;
    options_.set(options);
    refresh();
}

} // namespace app
