/*
 * PromptSheet: the alert form of the window's SSH prompts, a window-modal dialog on a terminal
 * window with an icon for its style, a message, an informative text, an optional accessory and
 * buttons that each end it with their own response code. Every text is shown as plain text.
 * attachedSheet() finds the sheet a window already shows, proxyEndpoint() names a session's
 * proxy in the prompt texts. Used by the two prompt presenters and AppModel's close question.
 */
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace app {

class TerminalSession;

// Shift, Control, Alt and Super: with any of them held, a key is a chord, not a plain key.
inline constexpr Qt::KeyboardModifiers chordModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

enum class SheetStyle { informational, warning, critical };

class PromptSheet : public QDialog {
    Q_OBJECT

public:
    PromptSheet(QWidget *window, SheetStyle style, const std::string &message,
                const std::string &informative);

    SheetStyle style() const { return style_; }
    QString message() const;
    QString informativeText() const;
    QLabel *messageLabel() const { return message_; }
    QLabel *informativeLabel() const { return informative_; }
    QWidget *accessory() const { return accessory_; }
    const std::vector<QPushButton *> &buttons() const { return buttons_; }

    // Placed between the texts and the buttons; the sheet takes ownership.
    void setAccessory(QWidget *accessory);
    // Buttons sit in the order added; a click ends the sheet with `response`.
    QPushButton *addButton(const std::string &title, int response);
    // The one button that Return presses; every other button loses that role.
    void setDefaultButton(QPushButton *button);

    // Opens the sheet on its window without a nested event loop; it deletes itself once it
    // has finished.
    void begin();

private:
    SheetStyle style_;
    QLabel *message_;
    QLabel *informative_;
    QWidget *accessory_ = nullptr;
    QVBoxLayout *texts_;
    QWidget *buttonRow_;
    std::vector<QPushButton *> buttons_;
};

// The host and port of the session's connection proxy, as the prompts name it; empty without one.
std::string proxyEndpoint(const TerminalSession &session);

// The visible window-modal dialog that `window` shows, or none.
QDialog *attachedSheet(const QWidget *window);

} // namespace app
