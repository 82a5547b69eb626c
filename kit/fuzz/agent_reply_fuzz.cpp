/*
 * The private agent's replies as the application reads them: an identities answer (keys and the
 * user certificates in it, parsed for the agent window), the success reply and a confirmation
 * request's contents, each from the same bytes. A refusal is one ProfileError; a list that is
 * accepted has printable key types, reads back the same once written out again, and gives every
 * text the agent window and the public-key export show; shown confirmation details are UTF-8.
 */
#include "kit/agent/agent_protocol.h"
#include "kit/base/profile_error.h"
#include "kit/text/unicode_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

using namespace kit;

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

void word(std::vector<std::uint8_t> &out, std::size_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void string(std::vector<std::uint8_t> &out, std::string_view bytes)
{
    word(out, bytes.size());
    out.insert(out.end(), bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> identitiesAnswer(const std::vector<AgentIdentity> &list)
{
    std::vector<std::uint8_t> out{12};
    word(out, list.size());
    for (const auto &identity : list) {
        string(out, {reinterpret_cast<const char *>(identity.blob().data()), identity.blob().size()});
        string(out, identity.comment());
    }
    return out;
}

std::optional<std::vector<AgentIdentity>> identities(AgentProtocol::ByteView reply)
{
    try {
        return AgentProtocol::identities(reply);
    } catch (const ProfileError &) {
        return std::nullopt;
    }
}

void checkShownTexts(const AgentIdentity &identity)
{
    const auto &algorithm = identity.algorithm();
    require(!algorithm.empty() && algorithm.size() <= 128);
    for (char c : algorithm)
        require(c > ' ' && c < 0x7f);
    require(identity.fingerprint().starts_with("SHA256:"));
    require(identity.authorizedKey().starts_with(algorithm + " "));
    require(!identity.displayName().empty());
    identity.details();
    identity.displayAlgorithm();
    require(!AgentProtocol::remove(identity).empty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    const AgentProtocol::ByteView reply(bytes, size);
    if (const auto list = identities(reply)) {
        for (const auto &identity : *list)
            checkShownTexts(identity);
        const auto again = identities(identitiesAnswer(*list));
        require(again && *again == *list);
    }
    try {
        AgentProtocol::requireSuccess(reply);
        require(size == 1);
    } catch (const ProfileError &) {
    }
    try {
        const auto details =
            AgentProtocol::confirmationDetails({reinterpret_cast<const char *>(bytes), size});
        require(details.find('\0') == std::string::npos && text::isWellFormedUtf8(details));
    } catch (const ProfileError &) {
    }
    return 0;
}
