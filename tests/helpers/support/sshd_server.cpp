/*
 * sshd start-up for the helper tests (see sshd_server.h).
 */
#include "sshd_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "bytes/bytes.h"
#include "bytes/wire_writer.h"
#include "../../shared/test_paths.h"

namespace sshtest {

bool waitForPort(int port, int timeout_ms)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < until) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool ok = connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
        close(fd);
        if (ok)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

namespace {

const char *kHostKeys[][2] = {
    {"host_ed25519", "-t ed25519"},       {"host_ecdsa256", "-t ecdsa -b 256"},
    {"host_ecdsa384", "-t ecdsa -b 384"}, {"host_ecdsa521", "-t ecdsa -b 521"},
    {"host_rsa", "-t rsa -b 2048"},       {"host_dsa", "-t dsa"},
};

std::string allAlgorithms(const char *query)
{
    std::string out;
    run(std::string("ssh -Q ") + query + " | tr '\\n' ',' | sed 's/,$//'", &out);
    while (!out.empty() && (out.back() == '\n' || out.back() == ','))
        out.pop_back();
    return out;
}

// True when process pid holds the socket listening on 127.0.0.1:port (a connect alone could
// reach another process that took the port).
bool listensOn(pid_t pid, int port)
{
    char wanted[16];
    snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
    std::istringstream table(readFile("/proc/net/tcp"));
    std::string line, inode;
    std::getline(table, line); // the heading
    while (inode.empty() && std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, node;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >>
            node;
        if (local == wanted && state == "0A")
            inode = node;
    }
    if (inode.empty())
        return false;
    std::error_code error;
    for (const auto &fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error))
        if (std::filesystem::read_symlink(fd.path(), error).string() == "socket:[" + inode + "]")
            return true;
    return false;
}

// A PEM Ed25519 key the test client signs with, and its authorized_keys line.
void writeUserKey(const std::string &pem_path, const std::string &authorized_path)
{
    EVP_PKEY *key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    FILE *f = fopen(pem_path.c_str(), "w");
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    fclose(f);
    uint8_t pub[32];
    size_t len = sizeof pub;
    EVP_PKEY_get_raw_public_key(key, pub, &len);
    EVP_PKEY_free(key);
    common::Bytes blob;
    common::Writer w(blob);
    w.string("ssh-ed25519");
    w.string(common::ByteView(pub, len));
    std::string b64(4 * ((blob.size() + 2) / 3) + 1, '\0');
    b64.resize(static_cast<size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char *>(b64.data()), blob.data(),
                                                   static_cast<int>(blob.size()))));
    writeFile(authorized_path, "ssh-ed25519 " + b64 + " test\n");
}

} // namespace

// A copy of the shadow file whose root entry carries a SHA-512 crypt hash of password.
static bool writeShadowWithRootPassword(const std::string &path, const std::string &password)
{
    std::string hash;
    if (run("openssl passwd -6 -salt kestrune '" + password + "'", &hash) != 0)
        return false;
    while (!hash.empty() && hash.back() == '\n')
        hash.pop_back();
    std::istringstream in(readFile("/etc/shadow"));
    std::string out, line;
    while (std::getline(in, line)) {
        if (line.rfind("root:", 0) == 0) {
            size_t end = line.find(':', 5);
            line = "root:" + hash + line.substr(end);
        }
        out += line + "\n";
    }
    writeFile(path, out);
    return chmod(path.c_str(), 0600) == 0;
}

SshdServer::SshdServer(const std::vector<HostCert> &certs, const std::string &extra_config,
                       const std::string &root_password, const std::string &ca_key)
{
    const std::string d = dir_.path();
    std::string config;
    for (auto &k : kHostKeys) {
        run("ssh-keygen -q -N '' " + std::string(k[1]) + " -f " + d + "/" + k[0]);
        config += "HostKey " + d + "/" + k[0] + "\n";
    }
    run("ssh-keygen -q -N '' " + ca_key + " -f " + d + "/ca");
    for (const auto &c : certs) {
        std::string kind = c.signature.empty() ? "" : " -t " + c.signature;
        run("ssh-keygen -q -s " + d + "/ca" + kind + " -I test-host -h -n " + c.principals + " -V " +
            c.validity + " " + d + "/" + c.key + ".pub");
        config += "HostCertificate " + d + "/" + c.key + "-cert.pub\n";
    }
    writeUserKey(d + "/user_ed25519.pem", d + "/authorized_keys");
    std::string keys = allAlgorithms("HostKeyAlgorithms");
    config += "PidFile " + d + "/sshd.pid\n";
    config += "AuthorizedKeysFile " + d + "/authorized_keys\n";
    config += "StrictModes no\nUsePAM no\n";
    config += root_password.empty()
                  ? "PermitRootLogin prohibit-password\nPasswordAuthentication no\n"
                  : "PermitRootLogin yes\nPasswordAuthentication yes\nPermitEmptyPasswords no\n";
    config += "KbdInteractiveAuthentication no\nMaxAuthTries 50\nLogLevel ERROR\n";
    config += "Ciphers " + allAlgorithms("cipher") + "\n";
    config += "MACs " + allAlgorithms("mac") + "\n";
    config += "KexAlgorithms " + allAlgorithms("kex") + "\n";
    config += "HostKeyAlgorithms " + keys + "\n";
    config += "PubkeyAcceptedAlgorithms " + keys + "\n";
    config += "Compression yes\n";
    run("mkdir -p /run/sshd");
    const std::string shadow = d + "/shadow";
    if (!root_password.empty() && !writeShadowWithRootPassword(shadow, root_password))
        return;

    // The login user's own shell start-up files would run in every session (and print into its
    // output when they race each other); the sessions see empty ones instead.
    std::vector<std::pair<std::string, std::string>> binds;
    if (!root_password.empty())
        binds.emplace_back(shadow, "/etc/shadow");
    writeFile(d + "/empty", "");
    if (const passwd *user = getpwuid(getuid()); user && user->pw_dir)
        for (const char *name : {".bashrc", ".profile", ".bash_profile", ".bash_login"}) {
            const std::string path = std::string(user->pw_dir) + "/" + name;
            if (access(path.c_str(), F_OK) == 0)
                binds.emplace_back(d + "/empty", path);
        }

    // A program outside the port registry can still take the port before sshd binds it: sshd then
    // ends saying so, and a fresh port is tried. Any other end, or no listener within the one bound
    // of the whole start, fails it at once with sshd's log.
    const auto until = std::chrono::steady_clock::now() + kStartBound;
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = freePort();
        writeFile(d + "/sshd_config",
                  "ListenAddress 127.0.0.1:" + std::to_string(port_) + "\n" + extra_config + config);
        const Start start = startSshd(binds, until);
        if (start == Start::listening)
            return;
        if (start == Start::failed)
            break;
    }
    pid_ = -1;
}

SshdServer::Start SshdServer::startSshd(const std::vector<std::pair<std::string, std::string>> &binds,
                                        std::chrono::steady_clock::time_point until)
{
    const std::string d = dir_.path();
    pid_ = fork();
    if (pid_ == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(open((d + "/sshd.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        const bool private_mounts =
            unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        for (const auto &[source, target] : binds) {
            const bool bound =
                private_mounts && mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
            if (!bound && target == "/etc/shadow")
                _exit(126);
        }
        execl("/usr/sbin/sshd", "/usr/sbin/sshd", "-D", "-e", "-f", (d + "/sshd_config").c_str(),
              static_cast<char *>(nullptr));
        _exit(127);
    }
    // Loading six host keys takes seconds on a loaded machine; a server that ended is not waited for.
    int status = 0;
    while (!(waitForPort(port_, 200) && listensOn(pid_, port_))) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            const std::string log = readFile(d + "/sshd.log");
            if (log.find("Address already in use") != std::string::npos)
                return Start::portTaken;
            fprintf(stderr, "sshd ended with wait status %d: %s\n", status, log.c_str());
            return Start::failed;
        }
        if (std::chrono::steady_clock::now() >= until) {
            fprintf(stderr, "sshd did not start (not listening after %lld s): %s\n",
                    static_cast<long long>(kStartBound.count()), readFile(d + "/sshd.log").c_str());
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
            return Start::failed;
        }
    }
    return Start::listening;
}

SshdServer::~SshdServer()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

void SshdServer::authorize(const std::string &public_line) const
{
    std::ofstream(dir_.file("authorized_keys"), std::ios::app)
        << public_line << (public_line.ends_with('\n') ? "" : "\n");
}

std::string SshdServer::caPublicBase64() const
{
    std::string pub = readFile(dir_.file("ca.pub"));
    size_t a = pub.find(' ');
    size_t b = pub.find(' ', a + 1);
    return pub.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
}

} // namespace sshtest

namespace sshtest {

namespace {

// Starts /usr/bin/python3 with `arguments` (the script first), writes `input` to its standard
// input and closes it, and reads the port it prints as its first line; 0 when none came in time.
int startPortPrinter(pid_t &pid, const std::vector<std::string> &arguments, const std::string &input)
{
    int out[2], in[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return 0;
    if (pipe2(in, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return 0;
    }
    std::vector<char *> argv{const_cast<char *>("/usr/bin/python3")};
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    // The settings are small: the pipe takes them whole before the child reads.
    const ssize_t written = write(in[1], input.data(), input.size());
    (void)written;
    close(in[1]);
    // Importing asyncssh is slow on a loaded machine: allow a generous start.
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
        if (poll(&p, 1, 200) <= 0)
            continue;
        char buf[64];
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0)
            break;
        line.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    return line.find('\n') == std::string::npos ? 0 : std::atoi(line.c_str());
}

void stopServer(pid_t pid)
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

// The verification driver's own server with these settings; its port, or 0.
int startDriverServer(pid_t &pid, const std::string &settings)
{
    const std::string script =
        test_support::sourceDir() + "/tests/verification/fixtures/ssh_fixture_server.py";
    return startPortPrinter(pid, {script}, settings);
}

} // namespace

AsyncsshServer::AsyncsshServer(long rekey_bytes, const std::string &mode)
{
    const std::string script = test_support::sourceDir() + "/tests/helpers/fixtures/asyncssh_server.py";
    const std::string rekey = std::to_string(rekey_bytes > 0 ? rekey_bytes : 1L << 30);
    port_ = startPortPrinter(pid_, {script, rekey, mode}, "");
}

AsyncsshServer::~AsyncsshServer() { stopServer(pid_); }

PasswordSftpServer::PasswordSftpServer(const std::string &password)
{
    run("ssh-keygen -q -N '' -t ed25519 -f " + dir_.file("host_ed25519"));
    // The test's own values are plain JSON strings: a folder under /tmp and letters.
    const std::string settings = R"({"user":"test","hostKeys":[")" + dir_.file("host_ed25519") +
                                 R"("],"password":")" + password + R"(","sftp":true,"control":")" +
                                 dir_.path() + R"(","largeReads":1048576})";
    port_ = startDriverServer(pid_, settings);
}

PasswordSftpServer::~PasswordSftpServer() { stopServer(pid_); }

SingleDesServer::SingleDesServer()
{
    for (const char *key : {"host_ed25519", "id_ed25519"})
        run("ssh-keygen -q -N '' -t ed25519 -f " + dir_.file(key));
    // The ciphers of the driver's single-des fixture (tests/verification/transport_fixtures.py).
    const std::string settings =
        R"({"user":"test","hostKeys":[")" + dir_.file("host_ed25519") + R"("],"clientKeys":[")" +
        dir_.file("id_ed25519.pub") + R"("],"control":")" + dir_.path() +
        R"(","sessions":true,"ciphers":["des-cbc","aes256-ctr","aes192-ctr","aes128-ctr",)"
        R"("chacha20-poly1305@openssh.com"]})";
    port_ = startDriverServer(pid_, settings);
}

SingleDesServer::~SingleDesServer() { stopServer(pid_); }

void PacedSftpServer::pace(bool on) const
{
    const std::filesystem::path file = std::filesystem::path(control_.path()) / "pace";
    if (on)
        std::ofstream{file};
    else
        std::filesystem::remove(file);
}

void PacedSftpServer::drop() const { std::ofstream(std::filesystem::path(control_.path()) / "drop") << "x"; }

} // namespace sshtest
