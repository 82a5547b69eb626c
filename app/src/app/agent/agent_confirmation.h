/*
 * AgentConfirmation: the application's side of the guardian's confirmation requests. Every
 * 100 ms on the main thread it scans the agent folder for request files, shows one at a time as
 * the "Allow this SSH key signature?" sheet (a PromptSheet) on the window it is given, and
 * answers with the one-byte reply file (confirmation_reply.h). Whatever cannot be shown, or is
 * not a genuine request file, is denied at once without a sheet. ManagedAgent makes one per run.
 */
#pragma once

#include "app/window/sheets/prompt_sheet.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>

class QWidget;

namespace app {

class AgentConfirmation : public QObject {
    Q_OBJECT

public:
    static constexpr int pollMilliseconds = 100;
    static constexpr std::size_t entriesPerScan = 512;
    static constexpr std::size_t largestRequest = 2048;
    static constexpr int denyResponse = 1000;
    static constexpr int allowResponse = 1001;
    static constexpr const char *question = "Allow this SSH key signature?";
    static constexpr const char *explanation =
        "OpenSSH supplied the key details below. The requester and destination are not verified "
        "here. Allow only a request you expected. Unanswered requests are denied after 60 seconds.";

    // `canPresent`: a request may be shown and allowed now. `parentWindow`: the window a sheet
    // attaches to, or none. The first scan runs once the event loop gets to it.
    AgentConfirmation(std::filesystem::path root, std::function<bool()> canPresent,
                      std::function<QWidget *()> parentWindow);
    // No reply is written and no sheet is closed.
    ~AgentConfirmation() override;

    // No scan runs any more.
    void stopPolling();
    bool polling() const { return poller_.isActive(); }

    // Answers the pending request ("1" only when allowed and canPresent() still holds, else "0")
    // unless its file has gone or a reply exists; `endSheet` also closes its sheet. Nothing
    // without a pending request.
    void complete(bool allow, bool endSheet);

    // The request shown or being answered now, and its sheet.
    const std::optional<std::filesystem::path> &request() const { return request_; }
    PromptSheet *sheet() const { return alert_; }
    const std::set<std::string> &answered() const { return answered_; }

    // The sheet text of an acceptable request file, else none: a regular file of this user with
    // one link, mode 0600 and 1-2048 bytes, opened without following a link or blocking.
    static std::optional<std::string> readRequest(const std::filesystem::path &file);

private:
    void poll();
    void present(const std::string &details, QWidget *window);

    std::filesystem::path root_;
    std::function<bool()> canPresent_;
    std::function<QWidget *()> parentWindow_;
    QTimer poller_;
    std::set<std::string> answered_;
    std::optional<std::filesystem::path> request_;
    QPointer<PromptSheet> alert_;
};

} // namespace app
