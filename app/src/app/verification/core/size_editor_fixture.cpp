/*
 * The size editor fixture (size_editor_fixture.h).
 */
#include "app/verification/core/size_editor_fixture.h"

#include "app/verification/core/require.h"
#include "app/verification/core/transport_views.h"
#include "app/verification/core/window_steps.h"

#include <QLineEdit>

#include <algorithm>
#include <vector>

namespace app::verification {

namespace {

bool editable(const QLineEdit *field) { return field->isEnabled() && !field->isReadOnly(); }

} // namespace

std::unique_ptr<OpeningSizeEditor> neverShownSizeEditor(const Binding<OpeningSizeEditor::Size> &size,
                                                        bool isLive)
{
    auto editor = std::make_unique<OpeningSizeEditor>(size, isLive);
    editor->setWindowTitle(QStringLiteral("Terminal size fixture"));
    editor->resize(editor->sizeHint());
    layoutContent(*editor);
    return editor;
}

SizeFields sizeFieldsShowing(OpeningSizeEditor &editor, const QString &columns, const QString &rows)
{
    const std::vector<QLineEdit *> fields = transportViews<QLineEdit>(&editor);
    const auto showing = [&fields](const QString &text) -> QLineEdit * {
        const auto found = std::ranges::find_if(
            fields, [&text](const QLineEdit *field) { return editable(field) && field->text() == text; });
        return found == fields.end() ? nullptr : *found;
    };
    return {showing(columns), showing(rows)};
}

void typeIntoSizeField(OpeningSizeEditor &editor, QLineEdit &field, QStringView text)
{
    require(editable(&field), "Size field did not receive its native editor");
    field.selectAll();
    field.insert(text.toString());
    layoutContent(editor);
}

} // namespace app::verification
