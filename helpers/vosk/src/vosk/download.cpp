/*
 * Downloading (download.h): a plan of the whole remote selection first, then the copy.
 */
#include "vosk/download.h"

#include "helper/helper_exit.h"
#include "vosk/local_files.h"
#include "vosk/partial_transfer.h"
#include "vosk/pending_closes.h"
#include "vosk/progress_line.h"

#include "ssh/sftp/folder_listing.h"
#include "ssh/sftp/sftp_protocol.h"

#include "text/peer_text.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <string_view>

namespace vosk {

namespace {

// One remote item of the plan, examined, with a folder's entries.
struct RemoteItem {
    std::string path;
    std::string name; // its name in the folder above, checked
    bool folder = false;
    Attrs attrs;
    std::vector<RemoteItem> entries;
};

[[noreturn]] void notRegular(const std::string &path)
{
    throw helper::FatalError(
        "Remote " + path +
        " is not a regular file or folder: downloads accept only regular files and folders.");
}

// Items bound for one local folder, each under its name: two with one name (batch operands, or
// a folder the server lists a name twice in) would have the second meet the first's file, so
// the plan is refused before either is written.
void checkDistinctNames(const std::vector<RemoteItem> &items)
{
    std::map<std::string_view, const RemoteItem *> taken;
    for (const RemoteItem &item : items) {
        auto [earlier, added] = taken.emplace(item.name, &item);
        if (!added)
            throw helper::FatalError("Remote " + item.path + " and remote " + earlier->second->path +
                                     " would both be written as local " + item.name +
                                     "; a download never replaces conflicting local names.");
    }
}

class Planner {
public:
    Planner(RemoteFiles &remote, const CopyOptions &options) : remote_(remote), options_(options) {}

    RemoteItem root(const std::string &path)
    {
        std::optional<Attrs> attrs = remote_.lstat(path);
        if (!attrs)
            throw helper::FatalError("Remote " + path + " does not exist.");
        RemoteItem item = examined(path, lastComponent(path), *attrs);
        if (item.folder && !options_.recursive)
            throw helper::FatalError("Remote " + path + " is a folder; folders are copied with -r.");
        if (item.folder)
            listInto(item, 1);
        return item;
    }

private:
    static RemoteItem examined(const std::string &path, const std::string &name, const Attrs &attrs)
    {
        if (!attrs.permissions || !(S_ISREG(*attrs.permissions) || S_ISDIR(*attrs.permissions)))
            notRegular(path);
        return {path, name, S_ISDIR(*attrs.permissions), attrs, {}};
    }

    void listInto(RemoteItem &folder, int level)
    {
        if (level > kMaxFolderLevels)
            throw helper::FatalError("Remote " + folder.path + " lies deeper than 64 directory levels.");
        std::vector<NameEntry> names;
        // One more than the budget leaves, to see it broken.
        Status status = remote_.list(folder.path, kMaxDownloadEntries - entries_ + 1, names);
        if (!status.ok() && status.message == ssh::sftp::listingTooLong)
            overBudget();
        if (!status.ok())
            throw helper::FatalError("Cannot list remote " + folder.path + ": " + status.message);
        // Every entry's LSTAT goes out before the first answer is read, so the folder costs
        // about one round trip rather than one per entry; the answers are judged in order.
        std::vector<std::pair<const NameEntry *, RemoteFiles::LaterPtr>> asked;
        for (const NameEntry &entry : names) {
            if (entry.name == "." || entry.name == "..")
                continue; // the folder itself and its parent, never copied
            if (!safeRemoteName(entry.name))
                throw helper::FatalError("The server listed an unsafe name in remote " + folder.path +
                                         "; names may not be empty, \".\", \"..\" or hold \"/\".");
            // The application refuses a downloaded folder holding such a name once it is copied;
            // refused here, nothing is copied in vain.
            if (common::containsUnsafeDisplayScalar(entry.name))
                throw helper::FatalError("Remote " + joined(folder.path, entry.name) +
                                         " has a control character in its name, which no file of a "
                                         "downloaded folder may have; nothing was saved.");
            if (++entries_ > kMaxDownloadEntries)
                overBudget();
            asked.emplace_back(&entry, remote_.lstatLater(joined(folder.path, entry.name)));
        }
        for (const auto &[entry, answer] : asked) {
            std::string path = joined(folder.path, entry->name);
            std::optional<Attrs> attrs = remote_.attributesOf(path, answer);
            if (!attrs)
                throw helper::FatalError("Remote " + path + " went away while it was examined.");
            folder.entries.push_back(examined(path, entry->name, *attrs));
        }
        std::sort(folder.entries.begin(), folder.entries.end(),
                  [](const RemoteItem &a, const RemoteItem &b) { return a.name < b.name; });
        checkDistinctNames(folder.entries);
        for (RemoteItem &entry : folder.entries)
            if (entry.folder)
                listInto(entry, level + 1);
    }

    [[noreturn]] static void overBudget()
    {
        throw helper::FatalError("Native SFTP folder limit exceeded: a download holds at most 4096 entries.");
    }

    RemoteFiles &remote_;
    CopyOptions options_;
    std::size_t entries_ = 0;
};

class Fetcher {
public:
    Fetcher(RemoteFiles &remote, const CopyOptions &options, PartialTransfer *partial,
            const std::vector<RemoteItem> &roots)
        : remote_(remote), options_(options), partial_(partial), closes_(remote, "Downloading")
    {
        for (const RemoteItem &root : roots)
            listFiles(root);
    }

    void fetch(const LocalFolder &parent, const RemoteItem &item, const std::string &localName)
    {
        if (!item.folder)
            return fetchFile(parent, item, localName);
        LocalFolder folder = parent.createFolder(localName);
        for (const RemoteItem &entry : item.entries)
            fetch(folder, entry, entry.name);
    }

    // Waits for the files still being closed. Every file is kept by then, and closing what was
    // read changes nothing copied: a stop or an interrupt ends the wait, not the copy, which has
    // succeeded.
    void finish()
    {
        try {
            closes_.judge(true);
        } catch (const helper::HelperExit &) {
        } catch (const helper::Interrupted &) {
        }
    }

private:
    void listFiles(const RemoteItem &item)
    {
        if (!item.folder)
            files_.push_back(&item);
        for (const RemoteItem &entry : item.entries)
            listFiles(entry);
    }

    // The handle of the next file in order, its OPEN answered; those of the files after it go out
    // now, so a run of small files does not wait a round trip before each one.
    Status opened(Handle &handle)
    {
        while (opening_.size() < kOpensAhead && nextOpen_ < files_.size())
            opening_.push_back(remote_.openLater(files_[nextOpen_++]->path, ssh::sftp::open_flag::read, {}));
        RemoteFiles::LaterPtr open = std::move(opening_.front());
        opening_.pop_front();
        handle = remote_.wait(open).handle;
        return open->status;
    }

    // A kept partial stays where a resume finds it; any other file goes again unless all of it
    // was written (and with -p its times kept).
    void fetchFile(const LocalFolder &parent, const RemoteItem &item, const std::string &localName)
    {
        std::optional<CreatedFile> created;
        std::uint64_t offset = 0;
        int file = partial_ ? partial_->beginDownload(parent, localName, item.path, item.attrs, offset)
                            : created.emplace(parent, localName).get();
        Handle handle;
        Status status = opened(handle);
        if (!status.ok())
            throw helper::FatalError("Cannot read remote " + item.path + ": " + status.message);
        ProgressLine progress(item.name, item.attrs.size.value_or(0));
        ssh::sftp::TransferResult result = remote_.download(
            handle, file, [&progress, offset](std::uint64_t bytes) { progress.update(offset + bytes); },
            offset, partial_ ? partial_->options() : ssh::sftp::TransferOptions{});
        RemoteFiles::LaterPtr closed = closes_.add(item.path, handle);
        if (partial_) {
            remote_.wait(closed);
            partial_->checkCommits();
        }
        if (!result.ok())
            throw helper::FatalError(
                "Downloading " + item.path + " failed: " +
                (result.localErrno ? std::string(std::strerror(result.localErrno)) : result.status.message));
        if (options_.preserveTimes && item.attrs.mtime) {
            timespec times[2] = {{static_cast<time_t>(*item.attrs.atime), 0},
                                 {static_cast<time_t>(*item.attrs.mtime), 0}};
            if (::futimens(file, times) != 0)
                throw helper::FatalError("Cannot keep the times of local " + localName + ": " +
                                         std::strerror(errno) + ".");
        }
        if (created)
            created->keep();
        closes_.judge(false);
        progress.finish(result.end);
    }

    static constexpr std::size_t kOpensAhead = 8;

    RemoteFiles &remote_;
    CopyOptions options_;
    PartialTransfer *partial_;
    std::vector<const RemoteItem *> files_; // every file of the plan, in the order they are fetched
    std::size_t nextOpen_ = 0; // the first of files_ whose OPEN has not gone out
    std::deque<RemoteFiles::LaterPtr> opening_;
    PendingCloses closes_;
};

// Each file of a batch takes its remote name locally: a name no local file can have is refused
// with the whole plan, before the first file is written.
void checkBatchName(const std::string &source, const std::string &name)
{
    if (safeRemoteName(name))
        return;
    if (name.size() > ssh::sftp::maxName)
        throw helper::FatalError("Cannot download remote " + source + ": its name is longer than 255 bytes");
    throw helper::FatalError("Remote " + source + " has no name to download it under.");
}

} // namespace

void download(RemoteFiles &remote, const CopyRequest &request, const CopyOptions &options,
              PartialTransfer *partial)
{
    Planner planner(remote, options);
    std::vector<RemoteItem> roots;
    for (const std::string &source : request.sources) {
        roots.push_back(planner.root(source));
        if (request.sources.size() > 1)
            checkBatchName(source, roots.back().name);
    }
    checkDistinctNames(roots);
    Fetcher fetcher(remote, options, partial, roots);
    if (roots.size() == 1) {
        std::string name;
        LocalFolder parent = LocalFolder::parentOf(request.target, name);
        fetcher.fetch(parent, roots.front(), name);
    } else {
        LocalFolder folder = LocalFolder::open(request.target);
        for (const RemoteItem &root : roots)
            fetcher.fetch(folder, root, root.name);
    }
    fetcher.finish();
}

} // namespace vosk
