/*
 * Typing into a native transport field (transport_field.h).
 */
#include "app/verification/core/transport_field.h"

#include "app/verification/core/key_window.h"
#include "app/verification/core/require.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/transport_views.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QTextBoundaryFinder>

using namespace std::chrono_literals;

namespace app::verification {

namespace {

constexpr QChar deleteCharacter(0x7f);

KeyEvent graphemeKey(const QString &grapheme)
{
    if (grapheme == deleteCharacter)
        return keyEvent(keyCode::deleteKey);
    return {grapheme, grapheme, 0, 0, false};
}

bool hasKeyboardFocus(const QLineEdit &field, const QWidget &window)
{
    return window.isActiveWindow() && QGuiApplication::applicationState() == Qt::ApplicationActive &&
           field.hasFocus();
}

} // namespace

std::vector<KeyEvent> transportFieldKeys(const QString &text, bool commit)
{
    std::vector<KeyEvent> keys;
    if (text.isEmpty())
        keys.push_back(keyEvent(keyCode::deleteKey));
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end > 0; end = graphemes.toNextBoundary()) {
        keys.push_back(graphemeKey(text.mid(start, end - start)));
        start = end;
    }
    if (commit)
        keys.push_back(keyEvent(keyCode::tab));
    return keys;
}

Task<> typeTransportField(const QString &text, QLineEdit &field, QWidget &window, bool commit)
{
    makeKeyAndFront(window);
    field.setFocus(Qt::OtherFocusReason);
    field.selectAll();
    co_await pause(100ms);
    require(hasKeyboardFocus(field, window), "Native transport field is not focused");
    for (const KeyEvent &key : transportFieldKeys(text, commit))
        sendKeyDown(window, key);
    co_await pause(100ms);
}

QLineEdit &editableField(QWidget &window, const std::optional<QString> &text, std::string_view missing)
{
    for (QLineEdit *field : transportViews<QLineEdit>(&window))
        if (!field->isReadOnly() && (!text || field->text() == *text))
            return *field;
    throw kit::ProfileError(std::string(missing));
}

Task<> typeIntoField(QWidget &window, std::optional<QString> shown, std::string missing, QString text,
                     bool commit)
{
    Task<> typing = typeTransportField(text, editableField(window, shown, missing), window, commit);
    co_await typing;
}

} // namespace app::verification
