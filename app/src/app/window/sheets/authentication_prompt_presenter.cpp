/*
 * AuthenticationPromptPresenter: the sheet's texts by scope, its scrolling accessory (details,
 * one labelled field per prompt, the red validation line), live validation through the reply's
 * own encoder, and the refresh, cancel and completion paths that answer the session's
 * NativeHelperRequests once and leave no typed answer behind in the fields.
 */
#include "app/window/sheets/authentication_prompt_presenter.h"

#include "app/session/terminal_session.h"

#include "bytes/secret_bytes.h"
#include "kit/base/profile_error.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace app {

namespace {

using Scope = kit::SSHAuthenticationRequest::Scope;

constexpr int stackWidth = 540;
constexpr int scrollWidth = 560;
constexpr int detailsHeight = 100;

// Typed answers as UTF-8, zeroed when they go out of scope.
struct Answers {
    std::vector<std::string> values;

    explicit Answers(const std::vector<QPointer<QLineEdit>> &fields)
    {
        for (const QPointer<QLineEdit> &field : fields) {
            QByteArray utf8 = field ? field->text().toUtf8() : QByteArray();
            values.emplace_back(utf8.constData(), static_cast<std::size_t>(utf8.size()));
            common::secureZero(utf8.data(), static_cast<std::size_t>(utf8.size()));
        }
    }
    Answers(const Answers &) = delete;
    Answers &operator=(const Answers &) = delete;
    ~Answers()
    {
        for (std::string &value : values)
            common::secureZero(value.data(), value.size());
    }
};

const char *messageFor(Scope scope)
{
    switch (scope) {
    case Scope::proxy: return "Proxy authentication";
    case Scope::jumpHost: return "SSH jump host authentication";
    case Scope::destination: break;
    }
    return "SSH authentication";
}

std::string originLine(const TerminalSession &session, Scope scope)
{
    switch (scope) {
    case Scope::proxy: return "Proxy: " + proxyEndpoint(session) + "\n";
    case Scope::jumpHost: return "Jump host: " + proxyEndpoint(session) + "\n";
    case Scope::destination: break;
    }
    const std::optional<std::string> &identity = session.sshServerIdentity();
    return identity ? "Server: " + *identity + "\n" : std::string();
}

QLabel *wrappingLabel(const QString &text, int pixelSize, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFixedWidth(stackWidth);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

AuthenticationDetailsView::AuthenticationDetailsView(QWidget *parent) : QTextEdit(parent) {}

void AuthenticationDetailsView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if ((event->modifiers() & chordModifiers) || !(isEnter(key) || key == Qt::Key_Escape)) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    const std::function<void()> &action = isEnter(key) ? submit : cancelDecision;
    if (action)
        action();
}

AuthenticationPromptPresenter::AuthenticationPromptPresenter(QObject *parent) : QObject(parent) {}

std::string AuthenticationPromptPresenter::informativeText(const TerminalSession &session,
                                                           const kit::SSHAuthenticationRequest &request)
{
    std::string text = originLine(session, request.scope);
    text += request.fromServer ? "Server-supplied challenge" : "Local connection prompt";
    text += ". ";
    if (request.toServer)
        text += std::string("Responses are sent to the ") +
                (request.scope == Scope::proxy ? "proxy" : "server") + ".";
    else
        text += "Responses are used locally by the connection helper.";
    if (request.scope == Scope::proxy)
        text += "\nHTTP Basic and SOCKS5 username/password authentication send credentials "
                "without encryption to the proxy.";
    return text;
}

int AuthenticationPromptPresenter::accessoryHeight(std::size_t prompts)
{
    return static_cast<int>(std::min<std::size_t>(64 * prompts + 140, 360));
}

QWidget *AuthenticationPromptPresenter::accessory(const kit::SSHAuthenticationRequest &request)
{
    auto *stack = new QWidget;
    auto *layout = new QVBoxLayout(stack);
    layout->setSpacing(8);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    stack->setFixedWidth(stackWidth);

    std::vector<std::string> parts;
    for (const std::string *part : {&request.name, &request.instruction})
        if (!part->empty())
            parts.push_back(*part);
    if (!parts.empty()) {
        auto *details = new AuthenticationDetailsView(stack);
        details->setReadOnly(true);
        details->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        details->setAcceptRichText(false);
        details->setFrameShape(QFrame::StyledPanel);
        details->setFixedSize(stackWidth, detailsHeight);
        QFont font = details->font();
        font.setPixelSize(13);
        details->setFont(font);
        details->setPlainText(
            QString::fromStdString(parts.size() == 2 ? parts[0] + "\n\n" + parts[1] : parts[0]));
        QPointer<AuthenticationPromptPresenter> self = this;
        details->submit = [self] {
            if (self)
                self->submit();
        };
        details->cancelDecision = [self] {
            if (self)
                self->cancel();
        };
        layout->addWidget(details);
    }

    for (std::size_t j = 0; j < request.prompts.size(); ++j) {
        const kit::SSHAuthenticationRequest::Prompt &prompt = request.prompts[j];
        const QString text = prompt.text.empty() ? QStringLiteral("Response %1").arg(j + 1)
                                                 : QString::fromStdString(prompt.text);
        layout->addWidget(wrappingLabel(text, 13, stack));
        auto *field = new QLineEdit(stack);
        field->setEchoMode(prompt.echo ? QLineEdit::Normal : QLineEdit::Password);
        field->setAccessibleName(text);
        field->setFixedWidth(stackWidth);
        field->installEventFilter(this);
        connect(field, &QLineEdit::textChanged, this, [this] { validate(); });
        layout->addWidget(field);
        fields_.emplace_back(field);
    }

    QLabel *validation = wrappingLabel(QString(), 12, stack);
    QPalette palette = validation->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    validation->setPalette(palette);
    layout->addWidget(validation);
    validation_ = validation;

    auto *scroll = new QScrollArea;
    scroll->setWidget(stack);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedSize(scrollWidth, accessoryHeight(request.prompts.size()));
    return scroll;
}

void AuthenticationPromptPresenter::refresh(TerminalSession *session, QWidget *window)
{
    const kit::SSHAuthenticationRequest *pending =
        session ? session->nativeRequests().authenticationRequest() : nullptr;
    if (!pending || !session->isRunning()) {
        cancel();
        return;
    }
    if (session_ == session && request_ && request_->id == pending->id && alert_)
        return;
    cancel();
    if (!window || !window->isVisible() || attachedSheet(window))
        return;

    auto *alert = new PromptSheet(window, SheetStyle::informational, messageFor(pending->scope),
                                  informativeText(*session, *pending));
    const std::uint64_t token = ++lastToken_;
    alert_ = alert;
    request_ = *pending;
    session_ = session;
    token_ = token;
    alert->setAccessory(accessory(*pending));
    QPushButton *continueButton = alert->addButton("Continue", continueResponse);
    alert->addButton("Cancel", cancelResponse);
    alert->setDefaultButton(continueButton);

    const QPointer<TerminalSession> weakSession = session;
    const std::uint32_t id = pending->id;
    connect(alert, &QDialog::finished, this,
            [this, token, weakSession, id](int response) { completed(token, weakSession, id, response); });
    alert->begin();
    if (!fields_.empty())
        fields_.front()->setFocus();
}

void AuthenticationPromptPresenter::submit()
{
    if (validate() && alert_)
        alert_->buttons().front()->click();
}

bool AuthenticationPromptPresenter::validate()
{
    if (!request_)
        return false;
    const Answers answers(fields_);
    std::optional<std::string> error;
    try {
        (void)request_->response(std::span<const std::string>(answers.values));
    } catch (const kit::ProfileError &refusal) {
        error = refusal.message();
    }
    if (validation_)
        validation_->setText(QString::fromStdString(error.value_or(std::string())));
    if (alert_)
        alert_->buttons().front()->setEnabled(!error);
    return !error;
}

void AuthenticationPromptPresenter::completed(std::uint64_t token, const QPointer<TerminalSession> &session,
                                              std::uint32_t id, int response)
{
    if (token_ != token)
        return;
    std::optional<Answers> answers;
    if (response == continueResponse)
        answers.emplace(fields_);
    clear();
    if (!session)
        return;
    if (answers)
        session->nativeRequests().respondToAuthentication(id, std::span<const std::string>(answers->values));
    else
        session->nativeRequests().respondToAuthentication(id, std::nullopt);
}

void AuthenticationPromptPresenter::cancel()
{
    const QPointer<PromptSheet> alert = alert_;
    const QPointer<TerminalSession> session = session_;
    const std::optional<std::uint32_t> id =
        request_ ? std::optional<std::uint32_t>(request_->id) : std::nullopt;
    clear();
    if (id && session)
        session->nativeRequests().respondToAuthentication(*id, std::nullopt);
    if (alert && alert->isVisible())
        alert->done(cancelResponse);
}

void AuthenticationPromptPresenter::clear()
{
    // The state goes first, so emptying the fields validates nothing.
    const std::vector<QPointer<QLineEdit>> fields = std::exchange(fields_, {});
    alert_ = nullptr;
    session_ = nullptr;
    request_.reset();
    token_.reset();
    validation_ = nullptr;
    // setText drops the field's undo history too, so nothing typed can be brought back.
    for (const QPointer<QLineEdit> &field : fields) {
        if (!field)
            continue;
        field->setText(QString());
        field->clearFocus();
    }
}

bool AuthenticationPromptPresenter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (isEnter(key->key())) {
        submit();
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        cancel();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace app
