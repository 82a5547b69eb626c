/*
 * SignalAnswer: awaits the one answer a dialog gives through a signal with one argument, also an
 * answer given while the dialog is being destroyed. QCoro's signal awaiter delivers through a call
 * queued to the sender itself, which is dropped once the sender is gone, so a dialog that answers
 * from its destructor would leave the awaiting task suspended for ever. The task resumes through
 * the event loop, never inside the sender's emit. The sender must answer exactly once.
 */
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <coroutine>
#include <optional>
#include <utility>

namespace app {

template <typename Sender, typename Answer>
class SignalAnswer {
public:
    SignalAnswer(Sender *sender, void (Sender::*signal)(Answer)) : sender_(sender), signal_(signal) {}

    bool await_ready() const noexcept { return false; }

    // The task's promise may await a copy: the connection belongs to the object awaited.
    void await_suspend(std::coroutine_handle<> task)
    {
        // Direct, without a context object: still delivered from the sender's destructor.
        connection_ = QObject::connect(sender_, signal_, [this, task](Answer answer) {
            QObject::disconnect(connection_);
            answer_.emplace(std::move(answer));
            if (QCoreApplication *application = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    application, [task] { task.resume(); }, Qt::QueuedConnection);
        });
    }

    Answer await_resume() { return std::move(*answer_); }

private:
    Sender *sender_;
    void (Sender::*signal_)(Answer);
    std::optional<Answer> answer_;
    QMetaObject::Connection connection_;
};

} // namespace app
