/*
 * Test support for the authentication tests: one connection that runs the authentication layer
 * with a scripted answerer, recording every prompt and log line.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ssh/auth/authenticator.h"
#include "test_client.h"

namespace sshtest {

struct AuthRun {
    ssh::AuthStatus status = ssh::AuthStatus::inProgress;
    std::string method;
    std::vector<ssh::PromptRequest> prompts;
    std::vector<std::string> logs, banners;

    bool logged(const std::string &needle) const
    {
        for (const auto &l : logs)
            if (l.find(needle) != std::string::npos)
                return true;
        return false;
    }
    // The index of the first log line holding needle (prompts are logged as "prompt: " and their
    // name), or the number of lines.
    size_t indexOf(const std::string &needle) const
    {
        for (size_t i = 0; i < logs.size(); i++)
            if (logs[i].find(needle) != std::string::npos)
                return i;
        return logs.size();
    }
    int count(const std::string &needle) const
    {
        int n = 0;
        for (const auto &l : logs)
            n += l.find(needle) != std::string::npos;
        return n;
    }
    std::string all() const
    {
        std::string s;
        for (const auto &l : logs)
            s += l + "\n";
        return s;
    }
};

using Answerer = std::function<ssh::PromptAnswers(const ssh::PromptRequest &, int index)>;

// Answers every prompt of every request with the same text.
inline Answerer answerAll(std::string text)
{
    return [text](const ssh::PromptRequest &r, int) {
        std::vector<ssh::SecretBytes> v;
        for (size_t i = 0; i < r.prompts.size(); i++)
            v.emplace_back(ssh::asBytes(text));
        return ssh::PromptAnswers(std::move(v));
    };
}

inline AuthRun runAuth(int port, ssh::AuthConfig config, const Answerer &answerer = nullptr)
{
    AuthRun run;
    TestClient client(port, ssh::TransportConfig{});
    if (!client.connectReady()) {
        run.logs.push_back("transport failed: " + client.logs());
        return run;
    }
    ssh::Authenticator *self = nullptr;
    config.host = "127.0.0.1";
    config.log = [&](std::string l) { run.logs.push_back(std::move(l)); };
    config.banner = [&](std::string b) { run.banners.push_back(std::move(b)); };
    config.prompt = [&](const ssh::PromptRequest &r) {
        run.prompts.push_back(r);
        run.logs.push_back("prompt: " + r.name);
        self->answer(answerer ? answerer(r, static_cast<int>(run.prompts.size()) - 1) : std::nullopt);
    };
    ssh::Authenticator auth(client.transport(), std::move(config));
    self = &auth;
    run.status = client.authenticate(auth);
    run.method = auth.methodUsed();
    return run;
}

} // namespace sshtest
