/*
 * Test support: an OpenSSH sshd started on 127.0.0.1 on a port from the registry, its own host
 * keys of every type, optional host certificates, and a configuration that enables every
 * algorithm it has, in a temporary folder; stopped by its pid. Also the wait for a port's
 * listener.
 */
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "../../shared/temp_dir.h"
#include "port_registry.h"

namespace sshtest {

// The temporary folder and process helpers are shared with the other suites.
using test_support::readFile;
using test_support::run;
using test_support::TempDir;
using test_support::writeFile;

// Whether something accepts connections on the loopback port within timeout_ms.
bool waitForPort(int port, int timeout_ms);

struct HostCert {
    std::string key; // host key file name in the server's folder, e.g. "host_ed25519"
    std::string principals; // -n argument
    std::string validity; // -V argument
    std::string signature = ""; // -t argument: the authority's signature kind (an RSA one's SHA-2 forms)
};

class SshdServer {
public:
    // extra_config lines come first in the configuration, so a keyword they name (Ciphers, MACs)
    // replaces the default: sshd keeps a keyword's first value. A root_password turns on password
    // logins for root with that password: sshd then runs in a private mount namespace where a
    // copy of the shadow file carrying it is mounted over /etc/shadow, so the machine's own
    // accounts never change.
    // ca_key: ssh-keygen's options for the certification authority's key.
    explicit SshdServer(const std::vector<HostCert> &certs = {}, const std::string &extra_config = "",
                        const std::string &root_password = "", const std::string &ca_key = "-t ed25519");
    ~SshdServer();
    bool running() const { return pid_ > 0; }
    int port() const { return port_; }
    // The listening sshd, whose descendants serve the connections.
    pid_t pid() const { return pid_; }
    const TempDir &dir() const { return dir_; }
    // The certification authority's public-key blob (base64 field of its .pub file).
    std::string caPublicBase64() const;
    std::string userKeyPath() const { return dir_.file("user_ed25519.pem"); }
    // Appends a public-key line (the text of a .pub file) to the authorized keys.
    void authorize(const std::string &public_line) const;

private:
    // The whole start's bound, a port taken meanwhile and tried again included.
    static constexpr std::chrono::seconds kStartBound{60};
    enum class Start { listening, portTaken, failed };
    // Starts sshd on port_ with the written configuration, until it is the one listening there,
    // it ends (saying whether the port was taken) or `until` has passed.
    Start startSshd(const std::vector<std::pair<std::string, std::string>> &binds,
                    std::chrono::steady_clock::time_point until);

    TempDir dir_;
    int port_ = 0;
    pid_t pid_ = -1;
};

} // namespace sshtest

namespace sshtest {

// The python3-asyncssh fixture server (fixtures/asyncssh_server.py), stopped by its pid.
class AsyncsshServer {
public:
    // mode "auth": the fixture's authenticating server (see asyncssh_server.py).
    explicit AsyncsshServer(long rekey_bytes = 0, const std::string &mode = "");
    ~AsyncsshServer();
    bool running() const { return port_ > 0; }
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

// The verification driver's own SSH/SFTP server (tests/verification/fixtures/ssh_fixture_server.py)
// with a fresh host key in a temporary folder, as its password fixture runs it: only the user
// "test" with `password` (no key, no keyboard-interactive), SFTP of this machine's files, reads of
// files over 1 MiB always paced. Stopped by its pid.
class PasswordSftpServer {
public:
    explicit PasswordSftpServer(const std::string &password);
    ~PasswordSftpServer();
    bool running() const { return port_ > 0; }
    int port() const { return port_; }
    const TempDir &dir() const { return dir_; }

private:
    TempDir dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// The verification driver's server as its "single-des" fixture runs it, with a fresh host key
// and a fresh Ed25519 client key in a temporary folder: only the user "test" with that key,
// commands through /bin/sh -c, and des-cbc offered beside the AES counter modes and
// ChaCha20-Poly1305. Stopped by its pid.
class SingleDesServer {
public:
    SingleDesServer();
    ~SingleDesServer();
    bool running() const { return port_ > 0; }
    int port() const { return port_; }
    std::string clientKeyPath() const { return dir_.file("id_ed25519"); }

private:
    TempDir dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// The asyncssh fixture in its "files" mode, serving this machine's files without authentication,
// with its control folder: every read and write waits a little while pacing is on, and drop()
// cuts the connections it has now (later ones are served).
class PacedSftpServer {
public:
    PacedSftpServer() : server_(0, "files:" + control_.path()) {}
    bool running() const { return server_.running(); }
    int port() const { return server_.port(); }
    void pace(bool on) const;
    void drop() const;

private:
    TempDir control_;
    AsyncsshServer server_;
};

} // namespace sshtest
