/*
 * User authentication: the server's replies (each a string) fed to an authenticator that
 * answers every prompt, with the methods the first byte leaves on.
 */
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "ssh/auth/authenticator.h"
#include "ssh/transport/transport.h"

using namespace ssh;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (size < 1)
        return 0;
    Transport t(TransportConfig{});
    AuthConfig c;
    c.user = "u";
    c.methods.clear();
    for (auto [bit, method] :
         {std::pair{1, AuthMethod::publicKey}, std::pair{2, AuthMethod::keyboardInteractive},
          std::pair{4, AuthMethod::password}})
        if (bytes[0] & bit)
            c.methods.push_back(method);
    Authenticator *self = nullptr;
    c.prompt = [&](const PromptRequest &r) {
        if (bytes[0] & 8)
            self->answer(std::nullopt);
        else
            self->answer(std::vector<SecretBytes>(r.prompts.size(), SecretBytes(asBytes("answer"))));
    };
    Authenticator auth(t, c);
    self = &auth;
    auth.start();
    fuzz::eachString(ByteView(bytes + 1, size - 1), [&](ByteView payload) {
        if (!payload.empty() && auth.status() == AuthStatus::inProgress)
            auth.handle(SecretBytes(payload));
    });
    return 0;
}
