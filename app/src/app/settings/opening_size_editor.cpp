/*
 * The size dialog: two whole-number fields checked against the terminal size ranges, the
 * message line and the three buttons, with its layout probes.
 */
#include "app/settings/opening_size_editor.h"

#include "app/layout/grid_probe_tracker.h"
#include "app/settings/option_number.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace app {

namespace {

// What the fields start from when no size is stored.
constexpr std::int64_t standardColumns = 80, standardRows = 24;

std::optional<std::int64_t> inRange(const QLineEdit *field, kit::IntegerRange range)
{
    const auto number = parseWholeNumber(field->text());
    if (number && range.contains(*number))
        return number;
    return std::nullopt;
}

QWidget *probed(QWidget *widget, const std::string &name)
{
    return gridProbe(widget, name, "size-editor", "lead");
}

} // namespace

OpeningSizeEditor::OpeningSizeEditor(Binding<Size> dimensions, bool isLive, QWidget *parent)
    : QDialog(parent), dimensions_(std::move(dimensions)), columns_(new QLineEdit), rows_(new QLineEdit),
      message_(new QLabel)
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(isLive ? QStringLiteral("Terminal Size") : QStringLiteral("Opening Size"));
    auto *heading = new QLabel(isLive ? QStringLiteral("Size of this running terminal")
                                      : QStringLiteral("Size of new terminal windows"));

    const kit::TerminalDimensions shown =
        dimensions_.get().value_or(kit::TerminalDimensions(standardColumns, standardRows));
    columns_->setText(formatWholeNumber(shown.columns()));
    rows_->setText(formatWholeNumber(shown.rows()));
    columns_->setAccessibleName(QStringLiteral("Columns"));
    rows_->setAccessibleName(QStringLiteral("Rows"));
    auto *fields = new QWidget;
    auto *fieldRows = new QFormLayout(fields);
    fieldRows->setContentsMargins(0, 0, 0, 0);
    fieldRows->addRow(QStringLiteral("Columns"), columns_);
    fieldRows->addRow(QStringLiteral("Rows"), rows_);
    message_->setWordWrap(true);
    message_->setTextFormat(Qt::PlainText);

    auto *automatic = new QPushButton(QStringLiteral("Automatic Size"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    auto *set = new QPushButton(QStringLiteral("Set Size"));
    for (QPushButton *button : {automatic, cancel})
        button->setAutoDefault(false);
    set->setDefault(true);
    auto *actions = new QWidget;
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->addWidget(automatic);
    actionRow->addStretch(1);
    actionRow->addWidget(cancel);
    actionRow->addWidget(set);
    connect(automatic, &QPushButton::clicked, this, &OpeningSizeEditor::automaticSize);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(set, &QPushButton::clicked, this, &OpeningSizeEditor::setSize);

    auto *column = new QVBoxLayout(this);
    for (QWidget *part : {probed(heading, "size-heading"), probed(fields, "size-fields"),
                          probed(message_, "size-error"), probed(actions, "size-actions")})
        column->addWidget(part);
    gridArea(this, "size-editor");
}

void OpeningSizeEditor::setSize()
{
    const auto columns = inRange(columns_, kit::TerminalDimensions::columnRange);
    const auto rows = inRange(rows_, kit::TerminalDimensions::rowRange);
    if (!columns || !rows) {
        QStringList problems;
        if (!columns)
            problems << QStringLiteral("Enter a whole number from 2 to 1,000 for columns.");
        if (!rows)
            problems << QStringLiteral("Enter a whole number from 2 to 500 for rows.");
        message_->setText(problems.join(QLatin1Char('\n')));
        return;
    }
    dimensions_.set(kit::TerminalDimensions(*columns, *rows));
    accept();
}

void OpeningSizeEditor::automaticSize()
{
    dimensions_.set(std::nullopt);
    accept();
}

bool OpeningSizeEditor::performKeyEquivalent(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: setSize(); return true;
    case Qt::Key_Escape: reject(); return true;
    default: return false;
    }
}

} // namespace app
