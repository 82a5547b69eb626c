/*
 * The size editor as the size scenarios type into it: an OpeningSizeEditor over a binding that
 * is never shown (a hidden dialog answers Return only through performKeyEquivalent), its
 * editable fields found by the numbers they show, and a field's whole text replaced as the
 * field editor inserts what is typed.
 */
#pragma once

#include "app/settings/opening_size_editor.h"

#include <QString>
#include <QStringView>

#include <memory>

class QLineEdit;

namespace app::verification {

// Titled "Terminal size fixture", sized as it asks and laid out; never shown.
std::unique_ptr<OpeningSizeEditor> neverShownSizeEditor(const Binding<OpeningSizeEditor::Size> &size,
                                                        bool isLive);

struct SizeFields {
    QLineEdit *columns = nullptr;
    QLineEdit *rows = nullptr;
};

// The first enabled, writable field showing `columns` and the first showing `rows`; either is
// null when no such field is there.
SizeFields sizeFieldsShowing(OpeningSizeEditor &editor, const QString &columns, const QString &rows);

// The field's whole text replaced by `text`, then the editor laid out. A field that is disabled
// or read-only takes no typing: ProfileError "Size field did not receive its native editor".
void typeIntoSizeField(OpeningSizeEditor &editor, QLineEdit &field, QStringView text);

} // namespace app::verification
