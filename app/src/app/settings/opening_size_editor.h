/*
 * OpeningSizeEditor: the dialog that edits an optional terminal size through its binding, the
 * draft's opening size or, during a reconfiguration, the running terminal's size. "Set Size"
 * (the default button, so Return) reads what both fields show at that moment, "Cancel"
 * (Escape) only closes, "Automatic Size" empties the binding. Opened by WindowSettings.
 */
#pragma once

#include "app/settings/binding.h"

#include "kit/records/terminal_dimensions.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace app {

class OpeningSizeEditor : public QDialog {
    Q_OBJECT

public:
    using Size = std::optional<kit::TerminalDimensions>;

    OpeningSizeEditor(Binding<Size> dimensions, bool isLive, QWidget *parent = nullptr);

    QLineEdit *columnsField() const { return columns_; }
    QLineEdit *rowsField() const { return rows_; }
    QLabel *message() const { return message_; }

    // Stores the fields' size and closes when both are in range; otherwise keeps the binding
    // and shows what to enter.
    void setSize();
    // Stores no size, so the window picks its own, and closes.
    void automaticSize();
    // A key delivered straight to the dialog, also one never shown (a dialog ignores Return
    // while its default button is hidden): Return and Enter set the size, Escape closes without
    // storing. Answers whether the key was taken.
    bool performKeyEquivalent(int key);

private:
    Binding<Size> dimensions_;
    QLineEdit *columns_;
    QLineEdit *rows_;
    QLabel *message_;
};

} // namespace app
