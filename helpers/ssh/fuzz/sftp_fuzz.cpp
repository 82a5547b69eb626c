/*
 * The SFTP client: the input's first string is parsed as one reply on its own; then the whole
 * run of strings is the server's byte stream in those pieces, fed to a client that, once ready,
 * has a request of each kind outstanding, a download into /dev/null and a folder listing. Every
 * request must be answered exactly once by the end, and nothing read may break a bound.
 */
#include <fcntl.h>

#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "ssh/sftp/file_transfer.h"
#include "ssh/sftp/folder_listing.h"
#include "ssh/sftp/sftp_client.h"
#include "ssh/sftp/sftp_protocol.h"

using namespace ssh;
using namespace ssh::sftp;

namespace {

void checkReply(ByteView message)
{
    Reply r;
    if (parseReply(message, r) != SftpError::none)
        return;
    fuzz::require(r.handle.size() <= maxHandle && r.data.size() <= maxChunk);
    for (const auto &n : r.names)
        fuzz::require(n.name.find('\0') == std::string::npos);
}

struct Requests {
    size_t sent = 0, answered = 0;
    void count(bool sent_one) { sent += sent_one; }
    void answer() { answered++; }
};

void askEverything(SftpClient &c, Requests &q, int null_fd)
{
    auto status = [&q](const Status &) { q.answer(); };
    auto handle = [&q](const Status &, const Handle &) { q.answer(); };
    auto attrs = [&q](const Status &, const Attrs &) { q.answer(); };
    auto names = [&q](const Status &, std::vector<NameEntry> &) { q.answer(); };
    q.count(c.open("/f", open_flag::read, {}, handle));
    q.count(c.stat("/f", attrs));
    q.count(c.realpath(".", names));
    q.count(c.read("h", 0, 100, [&q](const Status &, ByteView data) {
        fuzz::require(data.size() <= 100);
        q.answer();
    }));
    q.count(c.readdir("h", names));
    q.count(c.closeHandle("h", status));
    q.count(c.rename("/a", "/b", status));
    q.count(download(c, "h", null_fd, 0, nullptr, [&q](const TransferResult &) { q.answer(); }));
    q.count(listFolder(c, "/", nullptr, names));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    static const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ByteView data(bytes, size);
    {
        ssh::Reader first(data);
        ByteView message;
        if (first.string(message, maxMessage))
            checkReply(message);
    }
    Requests q;
    bool asked = false;
    SftpClient client({[&] {}, nullptr});
    client.start();
    fuzz::eachString(data, [&](ByteView piece) {
        client.receive(piece);
        if (client.ready() && !asked) {
            asked = true;
            askEverything(client, q, null_fd);
        }
        client.consumeOutput(client.output().size());
    });
    client.receiveEof();
    fuzz::require(client.ended() && client.outstanding() == 0 && q.answered == q.sent);
    return 0;
}
