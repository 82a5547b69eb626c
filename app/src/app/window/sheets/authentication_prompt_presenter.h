/*
 * AuthenticationPromptPresenter: the authentication sheet of one terminal window. It shows the
 * session's pending authentication request with one answer field per prompt (hidden for prompts
 * that must not echo), keeps "Continue" enabled only while the answers would be accepted, and
 * answers each shown request exactly once, with the answers or as cancelled. The fields are
 * emptied as soon as the sheet is answered. AuthenticationDetailsView shows name and instruction.
 */
#pragma once

#include "app/window/sheets/prompt_sheet.h"

#include "kit/channel/ssh_authentication_request.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTextEdit>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace app {

class TerminalSession;

class AuthenticationDetailsView : public QTextEdit {
    Q_OBJECT
public:
    explicit AuthenticationDetailsView(QWidget *parent = nullptr);

    // Without modifiers, Return and keypad Enter run submit and Escape runs cancelDecision; the
    // key is consumed even when the action is unset.
    std::function<void()> submit;
    std::function<void()> cancelDecision;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

class AuthenticationPromptPresenter : public QObject {
    Q_OBJECT

public:
    static constexpr int continueResponse = 1000;
    static constexpr int cancelResponse = 1001;

    explicit AuthenticationPromptPresenter(QObject *parent = nullptr);

    void refresh(TerminalSession *session, QWidget *window);
    // Withdraws the sheet, if any, and answers its request with no values.
    void cancel();

    PromptSheet *alert() const { return alert_; }
    const std::vector<QPointer<QLineEdit>> &fields() const { return fields_; }
    const std::optional<kit::SSHAuthenticationRequest> &request() const { return request_; }
    QLabel *validation() const { return validation_; }

    // The sheet's informative text for a request of this session.
    static std::string informativeText(const TerminalSession &session,
                                       const kit::SSHAuthenticationRequest &request);
    // The height of the scrolling accessory for that many prompts.
    static int accessoryHeight(std::size_t prompts);

protected:
    // Return, keypad Enter and Escape in an answer field.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *accessory(const kit::SSHAuthenticationRequest &request);
    void submit();
    bool validate();
    void clear();
    void completed(std::uint64_t token, const QPointer<TerminalSession> &session, std::uint32_t id,
                   int response);

    QPointer<PromptSheet> alert_;
    std::vector<QPointer<QLineEdit>> fields_;
    QPointer<TerminalSession> session_;
    std::optional<kit::SSHAuthenticationRequest> request_;
    std::optional<std::uint64_t> token_;
    QPointer<QLabel> validation_;
    std::uint64_t lastToken_ = 0;
};

} // namespace app
