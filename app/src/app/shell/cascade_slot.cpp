/*
 * The record is one line per instance, "<pid> <place> <display>", rewritten whole under an
 * exclusive lock on the file itself, so two instances starting at once take two places. A line
 * whose process is gone is dropped at the next rewrite. The lock is never waited for: a holder
 * that is stopped or stuck costs a start about a second and a quit nothing, and the instance
 * then keeps no record (its line, if any, counts for nothing once it has gone).
 */
#include "app/shell/cascade_slot.h"

#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <chrono>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace app {

namespace {

// A record larger than this is no record of ours: it is left as it is.
constexpr std::size_t recordLimit = 64 * 1024;

// How long a start tries for a lock another process holds: tries a pause apart.
constexpr int startLockTries = 20;
constexpr std::chrono::milliseconds lockPause(50);

struct Holder {
    pid_t pid = 0;
    int slot = 0;
    std::string display;
};

bool alive(pid_t pid) { return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM); }

bool lockWithin(int descriptor, int tries)
{
    for (int tried = 1;; ++tried) {
        if (flock(descriptor, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK || tried == tries)
            return false;
        std::this_thread::sleep_for(lockPause);
    }
}

// Only a file this user made for the record is rewritten: a second name (a hard link) or a size
// no record reaches means another file stands there.
bool isOurRecord(int descriptor)
{
    struct stat status {};
    return fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid() &&
           status.st_nlink == 1 && status.st_size <= off_t(recordLimit);
}

// The file, opened and locked for this object's lifetime; closed (and unlocked) when it goes.
class LockedRecord {
public:
    LockedRecord(const std::string &path, int lockTries)
        : descriptor_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600))
    {
        if (descriptor_ >= 0 && !(isOurRecord(descriptor_) && lockWithin(descriptor_, lockTries))) {
            close(descriptor_);
            descriptor_ = -1;
        }
    }
    ~LockedRecord()
    {
        if (descriptor_ >= 0)
            close(descriptor_);
    }
    LockedRecord(const LockedRecord &) = delete;
    LockedRecord &operator=(const LockedRecord &) = delete;

    bool usable() const { return descriptor_ >= 0; }

    // The live holders other than this process.
    std::vector<Holder> others() const
    {
        std::string text;
        char buffer[4096];
        ssize_t count = 0;
        while (text.size() < recordLimit &&
               (count = pread(descriptor_, buffer, sizeof buffer, off_t(text.size()))) > 0)
            text.append(buffer, std::size_t(count));
        std::vector<Holder> holders;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            Holder holder;
            if (fields >> holder.pid >> holder.slot && fields.get() == ' ' &&
                std::getline(fields, holder.display) && holder.pid != getpid() && alive(holder.pid))
                holders.push_back(std::move(holder));
        }
        return holders;
    }

    void write(const std::vector<Holder> &holders) const
    {
        std::string text;
        for (const Holder &holder : holders)
            text +=
                std::to_string(holder.pid) + ' ' + std::to_string(holder.slot) + ' ' + holder.display + '\n';
        if (ftruncate(descriptor_, 0) == 0)
            (void)!pwrite(descriptor_, text.data(), text.size(), 0);
    }

private:
    int descriptor_;
};

} // namespace

CascadeSlot::CascadeSlot(std::string recordPath, std::string display)
    : recordPath_(std::move(recordPath)), display_(std::move(display))
{
    if (display_.find('\n') != std::string::npos)
        return;
    const LockedRecord record(recordPath_, startLockTries);
    if (!record.usable())
        return;
    std::vector<Holder> holders = record.others();
    std::set<int> taken;
    for (const Holder &holder : holders)
        if (holder.display == display_)
            taken.insert(holder.slot);
    while (taken.count(slot_))
        ++slot_;
    holders.push_back({getpid(), slot_, display_});
    record.write(holders);
    held_ = true;
}

CascadeSlot::~CascadeSlot()
{
    if (!held_)
        return;
    const LockedRecord record(recordPath_, 1);
    if (record.usable())
        record.write(record.others());
}

std::optional<std::string> CascadeSlot::defaultRecordPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return std::nullopt;
    return (folder + QStringLiteral("/kestrune-configuration-windows")).toStdString();
}

} // namespace app
