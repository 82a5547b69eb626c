/*
 * A real ssh-agent on a socket in a temporary folder with one Ed25519 key loaded, to which a
 * test can add keys (ssh-add, which also loads a certificate lying beside its key), empty
 * (ssh-add -D) or stop; stopped by its pid. Shared by the agent tests of the connection layer,
 * of the authentication layer and of trelk and by the application's agent exchange tests.
 */
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "temp_dir.h"
#include "unix_socket.h"

namespace test_support {

class AgentProcess {
public:
    // Throws, with what it last saw, if the agent does not take connections within the deadline
    // (a loaded machine can take seconds to start it) or its key cannot be loaded.
    AgentProcess()
    {
        socket_ = dir_.file("agent.sock");
        std::string out;
        failUnless(run("ssh-keygen -q -N '' -t ed25519 -C forwarded-key -f " + dir_.file("key"), &out) == 0,
                   "ssh-keygen could not make the agent's key: " + out);
        pid_ = fork();
        if (pid_ == 0) {
            int quiet = open("/dev/null", O_WRONLY); // it prints its socket and pid
            dup2(quiet, STDOUT_FILENO);
            execl("/usr/bin/ssh-agent", "ssh-agent", "-D", "-a", socket_.c_str(),
                  static_cast<char *>(nullptr));
            _exit(127);
        }
        failUnless(waitUntilListening(),
                   "ssh-agent did not take connections on " + socket_ + ": " + last_seen_);
        out.clear();
        int status = add(dir_.file("key"), &out);
        failUnless(status == 0, "ssh-add ended with " + std::to_string(status) + ": " + out);
        out.clear();
        status = run("ssh-keygen -lf " + dir_.file("key.pub"), &out);
        failUnless(status == 0, "ssh-keygen -l ended with " + std::to_string(status) + ": " + out);
        fingerprint_ = out.substr(out.find(' ') + 1);
        fingerprint_ = fingerprint_.substr(0, fingerprint_.find(' '));
    }
    ~AgentProcess() { stop(); }
    AgentProcess(const AgentProcess &) = delete;
    AgentProcess &operator=(const AgentProcess &) = delete;

    const std::string &socket() const { return socket_; }
    // SHA256 fingerprint of the loaded key, and its public-key file (comment "forwarded-key").
    const std::string &fingerprint() const { return fingerprint_; }
    std::string publicKeyPath() const { return dir_.file("key.pub"); }
    // The agent's folder, where a test may make further keys.
    const TempDir &dir() const { return dir_; }
    // ssh-add's exit status for the private key at `key_path`; its messages go to `output` if given.
    int add(const std::string &key_path, std::string *output = nullptr) const
    {
        return run("SSH_AUTH_SOCK=" + socket_ + " ssh-add " + key_path, output);
    }
    // ssh-add -D's exit status.
    int removeAllKeys() const { return run("SSH_AUTH_SOCK=" + socket_ + " ssh-add -D"); }
    // Whether the agent is still alive; one that ended is reaped.
    bool running()
    {
        if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_)
            pid_ = -1;
        return pid_ > 0;
    }
    void stop()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    bool waitUntilListening()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            if (acceptsConnections(socket_, &last_seen_))
                return true;
            if (!running()) {
                last_seen_ = "the agent ended; " + last_seen_;
                return false;
            }
            usleep(10000);
        }
        return false;
    }

    void failUnless(bool ok, const std::string &what)
    {
        if (ok)
            return;
        stop();
        throw std::runtime_error(what);
    }

    TempDir dir_;
    std::string socket_, fingerprint_, last_seen_ = "nothing yet";
    pid_t pid_ = -1;
};

} // namespace test_support
