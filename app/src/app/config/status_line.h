/*
 * The status line of the configuration window's action bar: the storage error, else the last
 * connection error, else the last trust-import notice, else nothing. The texts come from the
 * model and are shown verbatim, as plain text, with the whole text as tooltip.
 */
#pragma once

#include <QLabel>
#include <QWidget>

#include <optional>
#include <string>

namespace app {

struct StatusMessage {
    enum class Kind { problem, notice };
    Kind kind;
    std::string text;
    friend bool operator==(const StatusMessage &, const StatusMessage &) = default;
};

// The one message the line shows; a storage error outranks a connection error, both outrank
// the notice.
std::optional<StatusMessage> statusMessageFor(const std::optional<std::string> &storageError,
                                              const std::optional<std::string> &connectionError,
                                              const std::optional<std::string> &importNotice);

class StatusLine : public QWidget {
    Q_OBJECT

public:
    explicit StatusLine(QWidget *parent = nullptr);

    void present(const std::optional<StatusMessage> &message);

    const std::optional<StatusMessage> &message() const { return message_; }
    QLabel *textLabel() const { return text_; }
    QLabel *iconLabel() const { return icon_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The message in the label's two lines, shrunk to fit them or else cut; the tooltip holds it
    // whole.
    void fitText();

    QFont callout_;
    std::optional<StatusMessage> message_;
    QLabel *icon_;
    QLabel *text_;
};

} // namespace app
