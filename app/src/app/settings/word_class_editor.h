/*
 * WordClassEditor: the word-selection classes of character codes 0-127 as a table, with a class
 * field and "Set" that assigns the class to every selected code. Only assigned codes are stored
 * in the bound terminal record; the selection and the typed class are the view's own state and
 * start empty whenever the page is built (copy_settings.h holds it).
 */
#pragma once

#include "app/settings/binding.h"
#include "app/settings/settings_page.h"

#include "kit/records/terminal_options.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>

namespace app {

class WordClassEditor : public QWidget, public SettingControl {
    Q_OBJECT

public:
    static constexpr int codeCount = 128;

    explicit WordClassEditor(Binding<kit::TerminalOptions> options, QWidget *parent = nullptr);

    // Shows each code's class; the selection is kept.
    void refresh() override;

    QTableWidget *table() const { return table_; }
    QLineEdit *classField() const { return classField_; }
    QPushButton *setButton() const { return set_; }

    // How a code is shown in the table: the character, or a caret form for controls.
    static QString codeText(int code);

private:
    void assign();
    void updateSetButton();

    Binding<kit::TerminalOptions> options_;
    QTableWidget *table_;
    QLineEdit *classField_;
    QPushButton *set_;
};

} // namespace app
