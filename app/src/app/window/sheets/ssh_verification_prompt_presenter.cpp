/*
 * SSHVerificationPromptPresenter: the sheet texts of host-key requests and algorithm warnings,
 * the details text built as styled plain-text runs, and the refresh, cancel and completion
 * paths that answer the session's NativeHelperRequests once per shown request.
 */
#include "app/window/sheets/ssh_verification_prompt_presenter.h"

#include "app/session/terminal_session.h"

#include "kit/records/server_endpoint.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

constexpr int detailsWidth = 560;
constexpr int detailsHeight = 240;
constexpr int tallestDetailsHeight = 2 * detailsHeight;
constexpr int detailsInset = 8;

struct SheetText {
    SheetStyle style;
    std::string message;
    std::string informative;
    std::vector<std::string> buttons;
};

const std::vector<std::string> hostKeyButtons = {"Cancel", "Connect Once", "Trust and Connect"};
const std::vector<std::string> warningButtons = {"Cancel", "Continue Once"};

SheetText hostKeyText(const kit::SSHHostKeyRequest &request)
{
    if (request.isChangedKey())
        return {SheetStyle::critical, "SSH host key changed",
                "The server's key differs from its stored identity. Cancel unless you have "
                "independently verified this change.",
                hostKeyButtons};
    return {SheetStyle::warning, "Verify SSH host key",
            "Compare this key with a trusted source before connecting. Connect Once leaves "
            "stored trust unchanged.",
            hostKeyButtons};
}

std::string warningOrigin(const TerminalSession &session, const kit::SSHAlgorithmWarning &warning)
{
    if (warning.isJumpHost)
        return "Jump host: " + proxyEndpoint(session);
    return "Server: " + session.sshServerIdentity().value_or("SSH connection");
}

SheetText warningText(const TerminalSession &session, const kit::SSHAlgorithmWarning &warning)
{
    const bool cachedKey = warning.kind == kit::SSHAlgorithmWarning::Kind::weakCachedHostKey;
    return {SheetStyle::critical, cachedKey ? "Weak cached SSH host key" : "SSH algorithm warning",
            warningOrigin(session, warning) +
                "\nCancel unless you accept the risk described below. Continue Once leaves your "
                "algorithm settings unchanged.",
            warningButtons};
}

std::string hostKeyPrefix(const kit::SSHHostKeyRequest &request)
{
    return std::string(request.isJumpHost ? "Jump host" : "Server") + ": " +
           kit::formatServerEndpoint(request.host, request.port) + "\nAlgorithm: " + request.algorithm +
           "\n\n";
}

QTextCharFormat runFormat(bool monospaced, int size, QFont::Weight weight, const QColor &colour)
{
    QFont font = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont();
    font.setPixelSize(size);
    font.setWeight(weight);
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(colour);
    return format;
}

QTextCharFormat itemFormat(kit::SSHDialogItem::Kind kind, const QColor &label)
{
    using Kind = kit::SSHDialogItem::Kind;
    switch (kind) {
    case Kind::paragraph: return runFormat(false, 13, QFont::Normal, label);
    case Kind::warning: return runFormat(false, 13, QFont::Bold, Qt::red);
    case Kind::display:
    case Kind::informationName:
    case Kind::informationValue:
    case Kind::informationBlob: break;
    }
    return runFormat(true, 12, QFont::Normal, label);
}

} // namespace

HostKeyDetailsView::HostKeyDetailsView(QWidget *parent) : QTextEdit(parent) {}

void HostKeyDetailsView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool decides = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
    if (!decides || (event->modifiers() & chordModifiers)) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    if (cancelDecision)
        cancelDecision();
}

SSHVerificationPromptPresenter::SSHVerificationPromptPresenter(QObject *parent) : QObject(parent) {}

HostKeyDetailsView *SSHVerificationPromptPresenter::details(const std::vector<kit::SSHDialogItem> &items,
                                                            const std::string &prefix,
                                                            std::function<void()> cancel)
{
    auto *view = new HostKeyDetailsView;
    view->cancelDecision = std::move(cancel);
    view->setReadOnly(true);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view->setAcceptRichText(false);
    view->setLineWrapMode(QTextEdit::WidgetWidth);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->document()->setDocumentMargin(detailsInset);
    view->setAccessibleName(QStringLiteral("SSH server identity and verification details"));

    // Every run is inserted as plain text: nothing the helper sends is parsed as markup.
    const QColor label = view->palette().color(QPalette::Text);
    QTextCursor cursor(view->document());
    cursor.insertText(QString::fromStdString(prefix), runFormat(true, 13, QFont::DemiBold, label));
    for (const kit::SSHDialogItem &item : items)
        cursor.insertText(QString::fromStdString(item.text + "\n\n"), itemFormat(item.kind, label));
    view->moveCursor(QTextCursor::Start);

    // As tall as the text, so a changed key's fingerprint is in sight without scrolling, within
    // half the screen; past that it scrolls.
    const int frame = 2 * view->frameWidth();
    view->document()->setTextWidth(detailsWidth - frame);
    const int wanted = static_cast<int>(std::ceil(view->document()->size().height())) + frame;
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int tallest =
        std::max(detailsHeight, std::min(tallestDetailsHeight,
                                         screen ? screen->availableGeometry().height() / 2 : detailsHeight));
    view->setFixedSize(detailsWidth, std::clamp(wanted, detailsHeight, tallest));
    return view;
}

void SSHVerificationPromptPresenter::refresh(TerminalSession *session, QWidget *window)
{
    const NativeHelperRequests *requests = session ? &session->nativeRequests() : nullptr;
    const kit::SSHHostKeyRequest *hostKey = requests ? requests->hostKeyRequest() : nullptr;
    const kit::SSHAlgorithmWarning *warning = requests ? requests->algorithmWarning() : nullptr;
    if (!hostKey && !warning) {
        cancel();
        return;
    }
    if (!session->isRunning()) {
        cancel();
        return;
    }
    const std::uint32_t id = hostKey ? hostKey->id : warning->id;
    if (session_ == session && requestID_ == id && alert_)
        return;
    cancel();
    if (!window || !window->isVisible() || attachedSheet(window))
        return;

    const SheetText text = warning ? warningText(*session, *warning) : hostKeyText(*hostKey);
    auto *alert = new PromptSheet(window, text.style, text.message, text.informative);
    const std::uint64_t token = ++lastToken_;
    QPointer<PromptSheet> weakAlert = alert;
    auto clickCancel = [weakAlert] {
        if (weakAlert)
            weakAlert->buttons().front()->click();
    };
    alert->setAccessory(warning ? details(warning->items, {}, clickCancel)
                                : details(hostKey->items, hostKeyPrefix(*hostKey), clickCancel));
    for (std::size_t i = 0; i < text.buttons.size(); ++i)
        alert->addButton(text.buttons[i], cancelResponse + static_cast<int>(i));
    QPushButton *cancelButton = alert->buttons().front();
    alert->setDefaultButton(cancelButton);

    alert_ = alert;
    session_ = session;
    requestID_ = id;
    isAlgorithmWarning_ = warning != nullptr;
    token_ = token;
    const bool isWarning = isAlgorithmWarning_;
    const QPointer<TerminalSession> weakSession = session;
    connect(alert, &QDialog::finished, this, [this, token, id, isWarning, weakSession](int response) {
        completed(token, id, isWarning, weakSession, response);
    });
    alert->begin();
    cancelButton->setFocus();
}

void SSHVerificationPromptPresenter::completed(std::uint64_t token, std::uint32_t id, bool warning,
                                               const QPointer<TerminalSession> &session, int response)
{
    if (token_ != token)
        return;
    clear();
    if (!session)
        return;
    if (warning) {
        session->nativeRequests().respondToAlgorithmWarning(id, response == secondResponse);
        return;
    }
    const kit::SSHHostKeyDecision decision =
        response == thirdResponse    ? kit::SSHHostKeyDecision::trustAndConnect
        : response == secondResponse ? kit::SSHHostKeyDecision::connectOnce
                                     : kit::SSHHostKeyDecision::cancel;
    session->nativeRequests().respondToHostKey(id, decision);
}

void SSHVerificationPromptPresenter::cancel()
{
    const QPointer<PromptSheet> alert = alert_;
    const QPointer<TerminalSession> session = session_;
    const std::optional<std::uint32_t> id = requestID_;
    const bool warning = isAlgorithmWarning_;
    clear();
    if (id && session) {
        if (warning)
            session->nativeRequests().respondToAlgorithmWarning(*id, false);
        else
            session->nativeRequests().respondToHostKey(*id, kit::SSHHostKeyDecision::cancel);
    }
    if (alert && alert->isVisible())
        alert->done(cancelResponse);
}

void SSHVerificationPromptPresenter::clear()
{
    alert_ = nullptr;
    session_ = nullptr;
    requestID_.reset();
    token_.reset();
}

} // namespace app
