/*
 * PtyWriteQueue: the bytes a session has taken from the engine's output queue and not yet
 * written to its pseudo-terminal master. A flush writes at most InputLimits::writeBudget without
 * blocking; while bytes remain, a QSocketNotifier for write readiness (one at most) emits
 * writable() so the session flushes again. The session owns one and reports the failures.
 */
#pragma once

#include <QObject>

#include <cstddef>
#include <string>
#include <string_view>

class QSocketNotifier;

namespace app {

class PtyWriteQueue : public QObject {
    Q_OBJECT

public:
    struct FlushResult {
        std::size_t written = 0;
        int error = 0; // the error number of a failed write, else 0
    };

    explicit PtyWriteQueue(QObject *parent = nullptr);

    // The master to write to; -1 for none, which also drops the readiness notifier.
    void setDescriptor(int fd);
    int descriptor() const { return fd_; }

    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    // What append may still add within InputLimits::pendingLimit.
    std::size_t room() const;
    void append(std::string_view bytes);
    void clear() { bytes_.clear(); }

    // Writes up to the budget. Without a descriptor nothing is written and nothing reported.
    // Bytes left after EAGAIN or a used-up budget keep (or create) the one notifier; once the
    // queue is empty the notifier is dropped. A failed write leaves the notifier alone.
    FlushResult flush();
    bool waitingForWritable() const { return notifier_ != nullptr; }

    // The error number a write's result stands for: a write of 0 bytes is an input/output
    // error, not whatever errno last held.
    static int writeError(long result, int errorNumber);

signals:
    void writable();

private:
    void watchWritable();
    void dropNotifier();

    int fd_ = -1;
    std::string bytes_;
    QSocketNotifier *notifier_ = nullptr;
};

} // namespace app
