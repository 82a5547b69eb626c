/*
 * KeyCommentEditor: the SSH Keys window's sheet for the comment of the next Generate or Convert.
 * Made anew for each showing from the model's current override; it edits locally and hands the
 * choice to KeyManagerModel::setCommentOverride only on Apply, whose comment rule (KeyTool's)
 * also gives the red complaint. Cancel and Escape close it without a change.
 */
#pragma once

#include <QDialog>

#include <optional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace app {

class KeyManagerModel;

class KeyCommentEditor : public QDialog {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 440;

    // Window-modal on `window`; deletes itself once it has finished.
    KeyCommentEditor(KeyManagerModel &model, QWidget *window);

    QCheckBox *replaceToggle() const { return replace_; }
    QLineEdit *field() const { return field_; }
    QLabel *complaintLabel() const { return complaint_; }
    QPushButton *cancelButton() const { return cancel_; }
    QPushButton *applyButton() const { return apply_; }

    // The complaint about the typed comment, none while the toggle is off.
    std::optional<std::string> validation() const;

public slots:
    // Cancel: the model stops asking for the sheet, which closes it.
    void reject() override;

private:
    void apply();
    void refresh();

    KeyManagerModel &model_;
    QCheckBox *replace_;
    QLineEdit *field_;
    QLabel *complaint_;
    QPushButton *cancel_;
    QPushButton *apply_;
};

} // namespace app
