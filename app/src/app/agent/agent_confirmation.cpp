/*
 * AgentConfirmation (agent_confirmation.h): the scan, the checked read of a request file through
 * one descriptor, the sheet with its accessory and the answer. The request's text reaches the
 * sheet only through kit's confirmation details (the display filter).
 */
#include "app/agent/agent_confirmation.h"

#include "app/agent/confirmation_reply.h"
#include "app/window/sheets/prompt_sheet.h"

#include "kit/agent/agent_protocol.h"
#include "kit/files/posix_file.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace app {

namespace {

constexpr int detailsWidth = 480;
constexpr int detailsHeight = 128;
// The small system font's size.
constexpr int detailsFontPixels = 11;

// Every name in the folder in listing order; none when it cannot be listed.
std::vector<std::string> listNames(const std::filesystem::path &folder)
{
    std::vector<std::string> names;
    const int opened = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (opened < 0)
        return names;
    DIR *listing = ::fdopendir(opened); // owns the descriptor from here
    if (!listing) {
        ::close(opened);
        return names;
    }
    while (const dirent *entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(listing);
    return names;
}

// A file of that name, a symbolic link's target counted.
bool fileExists(const std::filesystem::path &path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

std::string replyName(const std::filesystem::path &request) { return request.stem().string() + ".reply"; }

QPlainTextEdit *detailsView(const std::string &details)
{
    auto *view = new QPlainTextEdit;
    view->setReadOnly(true);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    view->setFixedSize(detailsWidth, detailsHeight);
    QFont font("DejaVu Sans Mono");
    font.setPixelSize(detailsFontPixels);
    font.setWeight(QFont::Normal);
    view->setFont(font);
    view->setPlainText(QString::fromStdString(details));
    return view;
}

} // namespace

AgentConfirmation::AgentConfirmation(std::filesystem::path root, std::function<bool()> canPresent,
                                     std::function<QWidget *()> parentWindow)
    : root_(std::move(root)), canPresent_(std::move(canPresent)), parentWindow_(std::move(parentWindow))
{
    poller_.setTimerType(Qt::PreciseTimer);
    poller_.setInterval(pollMilliseconds);
    connect(&poller_, &QTimer::timeout, this, &AgentConfirmation::poll);
    poller_.start();
    QTimer::singleShot(0, this, [this] {
        if (poller_.isActive())
            poll();
    });
}

AgentConfirmation::~AgentConfirmation() = default;

void AgentConfirmation::stopPolling() { poller_.stop(); }

std::optional<std::string> AgentConfirmation::readRequest(const std::filesystem::path &file)
{
    kit::posix::Descriptor opened(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!opened.valid())
        return std::nullopt;
    struct stat status {};
    if (::fstat(opened.get(), &status) != 0 || status.st_uid != ::geteuid() || status.st_nlink != 1 ||
        !S_ISREG(status.st_mode) || (status.st_mode & 0777) != 0600 || status.st_size < 1 ||
        std::size_t(status.st_size) > largestRequest)
        return std::nullopt;
    std::string contents(std::size_t(status.st_size), '\0');
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t count = ::read(opened.get(), contents.data() + done, contents.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return std::nullopt;
        done += std::size_t(count);
    }
    try {
        return kit::AgentProtocol::confirmationDetails(contents);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void AgentConfirmation::poll()
{
    if (request_ && !fileExists(*request_))
        complete(false, true);
    if (request_)
        return;
    const std::vector<std::string> names = listNames(root_);
    std::erase_if(answered_,
                  [&](const std::string &name) { return std::ranges::find(names, name) == names.end(); });
    const std::size_t examined = std::min(names.size(), entriesPerScan);
    for (std::size_t index = 0; index < examined; ++index) {
        const std::string &name = names[index];
        if (!kit::AgentProtocol::isConfirmationRequestName(name) || answered_.contains(name))
            continue;
        request_ = root_ / name;
        if (canPresent_()) {
            if (std::optional<std::string> details = readRequest(*request_)) {
                QWidget *window = parentWindow_();
                if (window && !attachedSheet(window)) {
                    present(*details, window);
                    return;
                }
            }
        }
        complete(false, true);
    }
}

void AgentConfirmation::present(const std::string &details, QWidget *window)
{
    auto *sheet = new PromptSheet(window, SheetStyle::informational, question, explanation);
    QPushButton *deny = sheet->addButton("Deny", denyResponse);
    QPushButton *allow = sheet->addButton("Allow Once", allowResponse);
    // Return answers "Deny"; no key reaches "Allow Once".
    sheet->setDefaultButton(deny);
    allow->setFocusPolicy(Qt::NoFocus);
    sheet->setAccessory(detailsView(details));
    alert_ = sheet;
    connect(sheet, &QDialog::finished, this,
            [this, shown = *request_, alert = QPointer<PromptSheet>(sheet)](int response) {
                if (request_ != shown || !alert || alert_ != alert)
                    return;
                complete(response == allowResponse, false);
            });
    sheet->begin();
}

void AgentConfirmation::complete(bool allow, bool endSheet)
{
    if (!request_)
        return;
    const std::filesystem::path request = *std::exchange(request_, std::nullopt);
    QPointer<PromptSheet> alert = std::exchange(alert_, nullptr);
    answered_.insert(request.filename().string());
    if (fileExists(request)) {
        const char byte = allow && canPresent_() ? '1' : '0';
        writeConfirmationReply(root_, replyName(request), byte);
    }
    if (endSheet && alert && alert->isVisible())
        alert->done(denyResponse);
}

} // namespace app
