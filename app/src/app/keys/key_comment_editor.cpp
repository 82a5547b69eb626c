/*
 * The comment sheet (key_comment_editor.h): its column of texts and controls, the complaint
 * from KeyTool::validateComment, Apply through the model (a refusal goes to the status line and
 * keeps the sheet), and the two layout probes over its content.
 */
#include "app/keys/key_comment_editor.h"

#include "app/keys/key_manager_model.h"
#include "app/ui/text_styles.h"
#include "app/keys/key_tool.h"
#include "app/layout/grid_probe_tracker.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {

constexpr int padding = 20;
constexpr int spacing = 12;

} // namespace

KeyCommentEditor::KeyCommentEditor(KeyManagerModel &model, QWidget *window) : QDialog(window), model_(model)
{
    setWindowModality(Qt::WindowModal);
    setFixedWidth(sheetWidth);
    connect(this, &QDialog::finished, this, &QObject::deleteLater);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);

    auto *title = new QLabel(tr("Private key comment"), this);
    setTextStyle(title, TextStyle::headline);
    replace_ = new QCheckBox(tr("Replace key comment"), this);
    field_ = new QLineEdit(this);
    field_->setPlaceholderText(tr("Comment (empty removes the comment)"));
    field_->setAccessibleName(tr("New key comment"));
    QLabel *help = styledLabel(TextStyle::caption, true, this);
    help->setText(tr("Applies when generating or converting a private key. Reading or exporting "
                     "public keys keeps their existing comment."));
    complaint_ = styledLabel(TextStyle::caption, true, this);
    setComplaintColour(complaint_, true);
    for (QLabel *label : {help, complaint_})
        label->setWordWrap(true);

    auto *buttons = new QWidget(this);
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    cancel_ = new QPushButton(tr("Cancel"), buttons);
    cancel_->setAutoDefault(false);
    apply_ = new QPushButton(tr("Apply"), buttons);
    apply_->setDefault(true);
    buttonRow->addStretch(1);
    buttonRow->addWidget(cancel_);
    buttonRow->addWidget(apply_);

    for (QWidget *widget :
         {static_cast<QWidget *>(title), static_cast<QWidget *>(replace_), static_cast<QWidget *>(field_),
          static_cast<QWidget *>(help), static_cast<QWidget *>(complaint_), buttons})
        column->addWidget(widget);
    field_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    buttons->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    gridArea(this, "key-comment-sheet");
    gridProbe(this, "key-comment-content", "key-comment-sheet");

    // Each showing starts from the model's override.
    const std::optional<std::string> &current = model_.commentOverride();
    replace_->setChecked(current.has_value());
    field_->setText(QString::fromStdString(current.value_or("")));

    connect(replace_, &QCheckBox::toggled, this, &KeyCommentEditor::refresh);
    connect(field_, &QLineEdit::textChanged, this, &KeyCommentEditor::refresh);
    connect(cancel_, &QPushButton::clicked, this, &KeyCommentEditor::reject);
    connect(apply_, &QPushButton::clicked, this, &KeyCommentEditor::apply);
    connect(&model_, &KeyManagerModel::busyChanged, this, &KeyCommentEditor::refresh);
    refresh();
}

std::optional<std::string> KeyCommentEditor::validation() const
{
    if (!replace_->isChecked())
        return std::nullopt;
    try {
        KeyTool::validateComment(field_->text().toStdString());
    } catch (const std::exception &error) {
        return error.what();
    }
    return std::nullopt;
}

void KeyCommentEditor::refresh()
{
    const std::optional<std::string> complaint = validation();
    field_->setEnabled(replace_->isChecked());
    if (complaint_->isVisibleTo(this) != complaint.has_value()) {
        complaint_->setVisible(complaint.has_value());
        adjustSize(); // the sheet grows and shrinks with the complaint
    }
    complaint_->setText(QString::fromStdString(complaint.value_or("")));
    apply_->setEnabled(!complaint && !model_.busy());
}

void KeyCommentEditor::apply()
{
    std::optional<std::string> proposal;
    if (replace_->isChecked())
        proposal = field_->text().toStdString();
    try {
        model_.setCommentOverride(std::move(proposal));
    } catch (const std::exception &error) {
        model_.setMessage(error.what());
    }
}

void KeyCommentEditor::reject()
{
    if (model_.commentEditorPresented())
        model_.setCommentEditorPresented(false); // the window's view closes the sheet
    if (isVisible())
        QDialog::reject();
}

} // namespace app
