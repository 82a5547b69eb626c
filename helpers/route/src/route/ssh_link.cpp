/*
 * One SSH transport in the helper's loop (ssh_link.h).
 */
#include "route/ssh_link.h"

#include "helper/helper_exit.h"

#include <cassert>

namespace route {

namespace {

// Events the login has not taken yet (a prompt may be open for minutes) stop the reading of
// the socket at this many bytes, so a server cannot fill memory with messages meanwhile.
constexpr std::size_t kPendingHigh = 1u << 20;
constexpr std::size_t kEventOverhead = 64;

std::size_t eventCost(const ssh::Event &event)
{
    if (auto *packet = std::get_if<ssh::event::Packet>(&event))
        return kEventOverhead + packet->payload.size();
    if (auto *log = std::get_if<ssh::event::Log>(&event))
        return kEventOverhead + log->text.size();
    return kEventOverhead;
}

} // namespace

SshLink::SshLink(helper::EventLoop &loop, helper::EventClient &events, int fd, const std::string &firstBytes,
                 ssh::TransportConfig config, WeakAlgorithmCheck checkWeak)
    : loop_(loop), events_(events), checkWeak_(std::move(checkWeak)),
      transport_(std::make_unique<ssh::Transport>(std::move(config)))
{
    driver_ = std::make_unique<ssh::PollDriver>(fd, *transport_, [this] { queueEvents(); });
    group_ = std::make_unique<ssh::PollGroup>(
        *driver_, [this] { takeEvents(); },
        [this] {
            if (connection_)
                connection_->pump();
        });
    transport_->start();
    if (!firstBytes.empty())
        transport_->receive(
            ssh::ByteView(reinterpret_cast<const std::uint8_t *>(firstBytes.data()), firstBytes.size()));
    takeEvents();
    joined_ = loop_.join(*this);
    withdrawal_ = events_.addWithdrawal(*this);
}

SshLink::~SshLink()
{
    // Whatever registered with the link went before it.
    assert(!handlers_.holds({}) && sources_.empty());
    // The session's end: the counts of repeated lines not told yet reach the event channel,
    // which outlives the link, before the transport and the connection go.
    transport_->endLog();
    queueEvents();
    if (connection_) {
        group_->remove(&connection_->logCounts());
        connection_->setLog(nullptr);
    }
    connection_.reset(); // channel owners hear of the end while the transport still exists
}

ssh::Connection &SshLink::connection()
{
    if (!connection_) {
        packetLink_ = std::make_unique<ssh::TransportLink>(*transport_);
        connection_ = std::make_unique<ssh::Connection>(*packetLink_);
        connection_->setLog([this](std::string line) { events_.log(line); },
                            [this] { return events_.linesHeld(); });
        group_->add(&connection_->logCounts());
    }
    return *connection_;
}

std::string closedSentence(const ssh::event::Closed &closed)
{
    if (!closed.message.empty())
        return closed.message;
    return closed.error == ssh::Error::connectionLost
               ? "Server unexpectedly closed network connection"
               : "The SSH connection ended: " + std::string(ssh::errorName(closed.error));
}

ssh::Event SshLink::nextEvent()
{
    for (;;) {
        loop_.runUntil([this] { return !pending_.empty(); });
        if (std::optional<ssh::Event> event = unqueueUnshown(); event && !checkedWeak(*event))
            return std::move(*event);
    }
}

std::optional<ssh::Event> SshLink::unqueueUnshown()
{
    ssh::Event event = unqueue();
    if (auto *log = std::get_if<ssh::event::Log>(&event)) {
        events_.report(log->text);
        return std::nullopt;
    }
    if (auto *closed = std::get_if<ssh::event::Closed>(&event))
        throw ConnectionEnded(closedSentence(*closed));
    return event;
}

bool SshLink::checkedWeak(const ssh::Event &event)
{
    const auto *weak = std::get_if<ssh::event::WeakAlgorithms>(&event);
    if (!weak)
        return false;
    checkWeak_(weak->algorithms);
    transport_->acceptAlgorithms();
    return true;
}

bool SshLink::checkWaits() const
{
    return !pending_.empty() && std::holds_alternative<ssh::event::WeakAlgorithms>(pending_.front()) &&
           events_.questionOpen();
}

// What else waits ahead of the end is of no use once the connection is gone, a question too.
void SshLink::throwIfEnded()
{
    while (endQueued_)
        unqueueUnshown();
}

helper::Registration SshLink::onEvent(std::function<void(ssh::Event &)> handler)
{
    const std::uint64_t id = nextId_++;
    handlers_.add({}, id, std::move(handler));
    takeEvents();
    return helper::Registration(*this, id);
}

helper::Registration SshLink::addSource(ssh::PollSource &source)
{
    const std::uint64_t id = nextId_++;
    sources_[id] = &source;
    group_->add(&source);
    return helper::Registration(*this, id);
}

void SshLink::release(std::uint64_t id) noexcept
{
    if (auto source = sources_.find(id); source != sources_.end()) {
        group_->remove(source->second);
        sources_.erase(source);
        return;
    }
    handlers_.remove(id);
}

// Between the driver's calls too: the hold it asks for is looked at before the next call decodes.
void SshLink::queueEvents()
{
    // A line shown on the terminal keeps its place behind the channel data received before it.
    while (auto event = transport_->nextEvent()) {
        if (auto *log = std::get_if<ssh::event::Log>(&*event); log && !log->shown)
            events_.log(log->text);
        else
            queue(std::move(*event));
    }
    holdInput();
}

void SshLink::takeEvents()
{
    queueEvents();
    // The handler may wait in the loop itself (a rekey answer goes out at once, but nothing
    // stops a handler from asking the user): events arriving meanwhile queue up behind it.
    if (handling_)
        return;
    handling_ = true;
    if (!handlers_.holds({}))
        serveUnowned();
    while (!pending_.empty() && handlers_.holds({}) && !checkWaits()) {
        ssh::Event event = unqueue();
        if (!served(event) && !checkedWeak(event))
            handlers_.call({}, event);
    }
    handling_ = false;
}

bool SshLink::served(ssh::Event &event)
{
    if (auto *log = std::get_if<ssh::event::Log>(&event)) {
        events_.report(log->text);
        return true;
    }
    auto *packet = std::get_if<ssh::event::Packet>(&event);
    if (!packet || !connection_ || packet->payload.empty() || !ssh::Connection::owns(packet->payload[0]))
        return false;
    connection_->handle(packet->payload.view());
    return true;
}

// Logged in, and no handler yet (a question before the session waits on the user): the lines are
// shown and the connection's packets handled as they come, so the server's requests are answered
// and its end is read behind any amount of them; the rest waits in order for the handler, within
// the queue's bound.
void SshLink::serveUnowned()
{
    if (!connection_)
        return;
    for (std::size_t at = 0; at < pending_.size();) {
        if (!served(pending_[at])) {
            at++;
            continue;
        }
        pendingBytes_ -= eventCost(pending_[at]);
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(at));
    }
    holdInput();
}

void SshLink::queue(ssh::Event event)
{
    pendingBytes_ += eventCost(event);
    endQueued_ = endQueued_ || std::holds_alternative<ssh::event::Closed>(event);
    pending_.push_back(std::move(event));
}

ssh::Event SshLink::unqueue()
{
    ssh::Event event = std::move(pending_.front());
    pending_.pop_front();
    pendingBytes_ -= eventCost(event);
    endQueued_ = endQueued_ && !std::holds_alternative<ssh::event::Closed>(event);
    holdInput();
    return event;
}

// Also asked on every turn, as the terminal and the event channel drain without a word to the link.
void SshLink::holdInput() { driver_->holdInput(pendingBytes_ >= kPendingHigh || events_.linesHeld()); }

void SshLink::collect(std::vector<pollfd> &fds)
{
    holdInput();
    group_->collect(fds);
}

int SshLink::timeoutMs() const
{
    if (!pending_.empty() && handlers_.holds({}) && !handling_ && !checkWaits())
        return 0;
    return group_->timeoutMs();
}

} // namespace route
