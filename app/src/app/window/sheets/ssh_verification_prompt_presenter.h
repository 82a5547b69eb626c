/*
 * SSHVerificationPromptPresenter: the host-key and algorithm-warning sheet of one terminal
 * window. It shows at most one PromptSheet, for one request id of the session's
 * NativeHelperRequests at a time, and answers each shown request exactly once: with the user's
 * choice, or with cancel when the request changes, the session ends or the window controller
 * cancels. HostKeyDetailsView is the sheet's details text.
 */
#pragma once

#include "app/window/sheets/prompt_sheet.h"

#include "kit/channel/ssh_dialog_items.h"

#include <QPointer>
#include <QTextEdit>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app {

class TerminalSession;

class HostKeyDetailsView : public QTextEdit {
    Q_OBJECT
public:
    explicit HostKeyDetailsView(QWidget *parent = nullptr);

    // Return, keypad Enter and Escape without modifiers run it; the key is consumed either way.
    std::function<void()> cancelDecision;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

class SSHVerificationPromptPresenter : public QObject {
    Q_OBJECT

public:
    static constexpr int cancelResponse = 1000;
    static constexpr int secondResponse = 1001;
    static constexpr int thirdResponse = 1002;

    explicit SSHVerificationPromptPresenter(QObject *parent = nullptr);

    // Shows, keeps, replaces or withdraws the sheet for the session's pending request.
    void refresh(TerminalSession *session, QWidget *window);
    // Withdraws the sheet, if any, and answers its request with cancel.
    void cancel();

    PromptSheet *alert() const { return alert_; }
    std::optional<std::uint32_t> requestID() const { return requestID_; }
    bool isAlgorithmWarning() const { return isAlgorithmWarning_; }

    // The accessory: the prefix in semibold monospace, then each item's text styled by kind.
    static HostKeyDetailsView *details(const std::vector<kit::SSHDialogItem> &items,
                                       const std::string &prefix, std::function<void()> cancel);

private:
    void clear();
    void completed(std::uint64_t token, std::uint32_t id, bool warning,
                   const QPointer<TerminalSession> &session, int response);

    QPointer<PromptSheet> alert_;
    QPointer<TerminalSession> session_;
    std::optional<std::uint32_t> requestID_;
    std::optional<std::uint64_t> token_;
    bool isAlgorithmWarning_ = false;
    std::uint64_t lastToken_ = 0;
};

} // namespace app
