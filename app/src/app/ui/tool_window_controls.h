/*
 * The controls the tool windows (SSH Keys, SSH Agent, File Transfer) build their forms from and
 * bind to their models: a picker over a tabled enumeration, fields written only when their text
 * differs (so typing keeps its cursor), password fields whose typed text reaches the model
 * through a wiped copy, columns, captions, the busy bar and plain rows. The user's edits come back through
 * activated and textEdited, which programmatic changes do not send. A file row is a one-line
 * label with its button.
 */
#pragma once

#include "kit/base/tabled_enum.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <string_view>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace app {

class OneLineLabel;

QString toolText(std::string_view text);

// Sets the field's text unless it already shows it.
void showText(QLineEdit *field, std::string_view text);

// A password field whose title is its placeholder and accessible name.
QLineEdit *secureField(const char *title, QWidget *parent);

// Each typed text goes to `set` as UTF-8; the copy made on the way is wiped after the call.
void bindSecretText(QLineEdit *field, QObject *context, std::function<void(std::string_view)> set);

template <typename Model>
void bindSecret(QLineEdit *field, Model &model, void (Model::*set)(std::string_view))
{
    bindSecretText(field, &model, [&model, set](std::string_view text) { (model.*set)(text); });
}

// A column in `widget`, `margin` from every side, its items `spacing` apart.
QVBoxLayout *toolColumn(QWidget *widget, int margin, int spacing);

// A word-wrapped caption in the secondary look.
QLabel *captionLabel(QWidget *parent, std::string_view text = {});

// The small busy bar shown while a run is in progress: no end, no text.
QProgressBar *busyIndicator(QWidget *parent);

// A widget holding a horizontal row without margins; `layout` receives the row.
QWidget *toolRow(QWidget *parent, QHBoxLayout *&layout, int spacing = -1);

// A row of a one-line file label taking the width and a button at its end ("Choose…").
QWidget *fileRow(QWidget *parent, OneLineLabel *&label, QPushButton *&button, const QString &title);

// Every case of a tabled enumeration, in declaration order, by raw value.
template <typename E>
QStringList caseTitles()
{
    QStringList titles;
    for (E value : kit::allCases<E>())
        titles.append(toolText(kit::rawValue(value)));
    return titles;
}

// A picker over every case of a tabled enumeration, labelled by its titles.
template <typename E>
QComboBox *picker(QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->addItems(caseTitles<E>());
    return combo;
}

template <typename E>
int caseIndex(E value)
{
    const auto cases = kit::allCases<E>();
    return static_cast<int>(std::find(cases.begin(), cases.end(), value) - cases.begin());
}

template <typename E>
void showCase(QComboBox *combo, E value)
{
    if (combo->currentIndex() != caseIndex(value))
        combo->setCurrentIndex(caseIndex(value));
}

// A user's choice in a picker over the cases of E goes to `choose`.
template <typename E, typename Choose>
void bindCases(QComboBox *combo, QObject *context, Choose choose)
{
    QObject::connect(combo, &QComboBox::activated, context, [choose](int index) {
        const auto cases = kit::allCases<E>();
        if (index >= 0 && static_cast<std::size_t>(index) < cases.size())
            choose(cases[static_cast<std::size_t>(index)]);
    });
}

// A user's choice in the picker goes to the model's setter.
template <typename Model, typename E>
void bindPicker(QComboBox *combo, Model &model, void (Model::*set)(E))
{
    bindCases<E>(combo, &model, [&model, set](E value) { (model.*set)(value); });
}

} // namespace app
