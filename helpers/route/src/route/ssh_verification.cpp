/*
 * Algorithm warnings and the host-key decision (ssh_verification.h).
 */
#include "route/ssh_verification.h"

#include "helper/helper_exit.h"
#include "helper/terminal_output.h"
#include "route/ssh_host_keys.h"

#include "kit/records/server_endpoint.h"

#include <algorithm>

namespace route {

namespace {

using Item = kit::SSHDialogItem;
using Kind = kit::SSHDialogItem::Kind;

std::string joined(const std::vector<std::string> &names)
{
    std::string out;
    for (const std::string &name : names)
        out += (out.empty() ? "" : ",") + name;
    return out;
}

std::string itemsAsText(const std::vector<Item> &items)
{
    std::string text;
    for (const Item &item : items)
        text += item.text + "\r\n";
    return text;
}

} // namespace

void SshVerification::abandon(const std::string &why)
{
    events_.report(why);
    throw helper::HelperExit{1};
}

bool SshVerification::hostKeyBelowWarn(const std::string &algorithm) const
{
    const auto &names = target_.configuredHostKeys.names;
    auto it = std::find(names.begin(), names.end(), algorithm);
    return it != names.end() &&
           target_.configuredHostKeys.belowWarn(static_cast<std::size_t>(it - names.begin()));
}

void SshVerification::warn(kit::SSHAlgorithmWarning::Kind kind, std::vector<Item> items,
                           const std::string &terminalText)
{
    bool proceed;
    if (events_.native().warnings && events_.hasChannel()) {
        kit::SSHAlgorithmWarning warning;
        warning.isJumpHost = target_.jumpHost;
        warning.kind = kind;
        warning.items = std::move(items);
        proceed = events_.askAlgorithmWarning(warning);
    } else {
        helper::writeToTerminal(terminalText);
        auto answer = prompter_.readTerminalLine("Continue with connection? (y/n) ", true);
        proceed = answer && (*answer == "y" || *answer == "Y");
    }
    if (!proceed)
        abandon("Connection abandoned at the weak algorithm warning");
}

void SshVerification::checkChoices(const ssh::NegotiatedAlgorithms &n)
{
    struct Weak {
        const char *what;
        const ssh::AlgorithmChoice &choice;
        bool below;
    };
    bool sameCipher = n.cipherOut.name == n.cipherIn.name;
    bool sameMac = n.macOut.name == n.macIn.name;
    const Weak checks[] = {
        {"key-exchange algorithm", n.kex, n.kex.belowWarn},
        {sameCipher ? "cipher" : "client-to-server cipher", n.cipherOut, n.cipherOut.belowWarn},
        {"server-to-client cipher", n.cipherIn, !sameCipher && n.cipherIn.belowWarn},
        {sameMac ? "MAC algorithm" : "client-to-server MAC algorithm", n.macOut, n.macOut.belowWarn},
        {"server-to-client MAC algorithm", n.macIn, !sameMac && n.macIn.belowWarn},
    };
    for (const Weak &weak : checks) {
        if (!weak.below || goneOnWith_.contains(weak.choice.name))
            continue;
        std::vector<Item> items{{Kind::paragraph, std::string("The first ") + weak.what +
                                                      " supported by the server is " + weak.choice.name +
                                                      ", which is below the configured warning threshold."},
                                {Kind::paragraph, "Do you want to continue with this connection?"}};
        std::string text = itemsAsText(items);
        warn(kit::SSHAlgorithmWarning::Kind::weakAlgorithm, std::move(items), text);
        goneOnWith_.insert(weak.choice.name);
    }
}

void SshVerification::checkAlgorithms(const ssh::Transport &transport)
{
    const ssh::NegotiatedAlgorithms &n = transport.negotiated();
    checkChoices(n);
    const std::string &hostKey = n.hostKey.name;
    if (!hostKeyBelowWarn(hostKey))
        return;
    // A weak key chosen because it is the one on record, while the server also has stronger
    // ones that are not: say so, as the user may want to trust a better one.
    std::vector<std::string> stronger;
    if (target_.preferKnownHostKeys && hasTrustedKey(target_.host, target_.port, hostKey)) {
        for (const std::string &offered : transport.serverHostKeyAlgorithms())
            if (!hostKeyBelowWarn(offered) &&
                std::find(target_.configuredHostKeys.names.begin(), target_.configuredHostKeys.names.end(),
                          offered) != target_.configuredHostKeys.names.end() &&
                !hasTrustedKey(target_.host, target_.port, offered))
                stronger.push_back(offered);
    }
    if (!stronger.empty()) {
        std::vector<Item> items{
            {Kind::paragraph, "The first host key type we have stored for this server is " + hostKey +
                                  ", which is below the configured warning threshold."},
            {Kind::paragraph, "The server also provides the following types of host key above the "
                              "threshold, which we do not have stored:"},
            {Kind::display, joined(stronger)},
            {Kind::paragraph, "Do you want to continue with this connection?"}};
        std::string text = itemsAsText(items);
        warn(kit::SSHAlgorithmWarning::Kind::weakCachedHostKey, std::move(items), text);
        return;
    }
    std::vector<Item> items{{Kind::paragraph, "The first host key type supported by the server is " +
                                                  hostKey +
                                                  ", which is below the configured warning threshold."},
                            {Kind::paragraph, "Do you want to continue with this connection?"}};
    std::string text = itemsAsText(items);
    warn(kit::SSHAlgorithmWarning::Kind::weakAlgorithm, std::move(items), text);
}

void SshVerification::checkHostKey(const ssh::HostKeyOffer &offer)
{
    if (!target_.hostKeyPins.empty()) {
        // Pins decide alone: a match connects without a question or a write, anything else is
        // refused before authentication.
        if (std::find(target_.hostKeyPins.begin(), target_.hostKeyPins.end(), offer.fingerprint) !=
            target_.hostKeyPins.end()) {
            events_.log("Host key matches a manually configured key");
            return;
        }
        events_.log("Host key not in manually configured list");
        throw helper::FatalError("Host key not in manually configured list");
    }
    if (offer.certificate && offer.certificateTrusted)
        return;
    std::optional<CachedHostKey> cached = cachedForm(offer.keyBlob);
    if (!cached)
        throw helper::FatalError("The server's host key cannot be recorded: unsupported key type " +
                                 offer.keyType);
    TrustState state = trustState(target_.host, target_.port, *cached);
    if (state == TrustState::trusted)
        return;
    // A key of a type not on record while others are is as suspect as a changed one: a man in
    // the middle only has to offer a type other than the stored one.
    std::vector<std::string> onRecord;
    if (state == TrustState::unknown)
        onRecord = keyTypesOnRecord(target_.host, target_.port);
    askAboutHostKey(offer, state == TrustState::changed || !onRecord.empty(), onRecord);
}

void SshVerification::askAboutHostKey(const ssh::HostKeyOffer &offer, bool changed,
                                      const std::vector<std::string> &typesOnRecord)
{
    std::string where = kit::formatServerEndpoint(target_.host, target_.port);
    std::string keyLine = offer.keyType + " " + std::to_string(offer.bits) + " " + offer.fingerprint;
    std::vector<Item> items;
    if (changed) {
        items.push_back({Kind::warning, "WARNING - POTENTIAL SECURITY BREACH!"});
        if (typesOnRecord.empty()) {
            items.push_back(
                {Kind::paragraph, "The host key does not match the one on record for this server:"});
            items.push_back({Kind::display, where});
        } else {
            items.push_back({Kind::paragraph, "The server offered a " + offer.keyType +
                                                  " host key, a type not on record for this server:"});
            items.push_back({Kind::display, where});
            items.push_back({Kind::paragraph, "The host key types on record for this server are:"});
            items.push_back({Kind::display, joined(typesOnRecord)});
        }
        items.push_back({Kind::paragraph,
                         "Either the server's administrator has changed the host key, or you have "
                         "connected to another computer pretending to be the server."});
        items.push_back({Kind::informationName, "The new " + offer.keyType + " key fingerprint is:"});
    } else {
        items.push_back({Kind::paragraph, "The host key is not on record for this server:"});
        items.push_back({Kind::display, where});
        items.push_back(
            {Kind::paragraph, "You have no guarantee that the server is the computer you think it is."});
        items.push_back({Kind::informationName, "The server's " + offer.keyType + " key fingerprint is:"});
    }
    items.push_back({Kind::informationValue, keyLine});
    if (offer.certificate)
        items.push_back(
            {Kind::paragraph, "The server's certificate is not trusted: " + offer.certificateProblem});

    kit::SSHHostKeyDecision decision = kit::SSHHostKeyDecision::cancel;
    if (events_.native().hostKeys && events_.hasChannel()) {
        kit::SSHHostKeyRequest request;
        request.isJumpHost = target_.jumpHost;
        request.host = target_.host;
        request.port = static_cast<std::uint16_t>(target_.port);
        request.algorithm = offer.keyType;
        request.items = std::move(items);
        decision = events_.askHostKey(request);
    } else {
        helper::writeToTerminal(itemsAsText(items));
        auto answer = prompter_.readTerminalLine(
            "Trust this key and connect (y), connect once (n), or cancel (Return)? ", true);
        if (answer && (*answer == "y" || *answer == "Y"))
            decision = kit::SSHHostKeyDecision::trustAndConnect;
        else if (answer && (*answer == "n" || *answer == "N"))
            decision = kit::SSHHostKeyDecision::connectOnce;
    }
    if (decision == kit::SSHHostKeyDecision::cancel)
        abandon("Connection abandoned at the host-key question");
    if (decision == kit::SSHHostKeyDecision::trustAndConnect) {
        auto cached = cachedForm(offer.keyBlob);
        // The user chose to store the key: one that could not be stored is shown on the session's
        // terminal as well as logged, or they would take it as stored and be asked again.
        if (auto problem = trustKey(target_.host, target_.port, *cached))
            events_.report(*problem);
        else
            events_.log("Stored the host key for " + where);
    }
}

} // namespace route
