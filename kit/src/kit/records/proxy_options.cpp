/*
 * Checks, exclusion list, transport-line fields and JSON coding of ProxyOptions
 * (proxy_options.h).
 */
#include "kit/records/proxy_options.h"

#include "kit/base/profile_error.h"
#include "kit/text/text_checks.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace kit {

namespace {

constexpr std::size_t maximumExclusionBytes = 1024;
constexpr std::size_t maximumPatterns = 32;
constexpr std::size_t maximumProxyHostBytes = 253;

bool isExclusionByte(char c)
{
    return text::isAsciiAlphanumeric(c) || c == ' ' || c == ',' || c == '-' || c == '*' || c == '.' ||
           c == ':';
}

bool isProxyHostByte(char c)
{
    return text::isAsciiAlphanumeric(c) || c == '-' || c == '.' || c == ':' || c == '_';
}

// At most 253 bytes and at most one "*", which must be at one end.
bool isExclusionPattern(std::string_view p)
{
    auto star = p.find('*');
    if (star == std::string_view::npos)
        return p.size() <= maximumProxyHostBytes;
    return p.size() <= maximumProxyHostBytes && p.find('*', star + 1) == std::string_view::npos &&
           (star == 0 || star == p.size() - 1);
}

bool isIPv6Address(const std::string &host)
{
    in6_addr address;
    return inet_pton(AF_INET6, host.c_str(), &address) == 1;
}

bool isJumpUsernameByte(char c) { return c >= '!' && c <= '~' && c != '|'; }

bool hasKeyPath(const std::optional<std::string> &path) { return path && !path->empty(); }

} // namespace

std::string ProxyOptions::exclusionList() const
{
    std::string_view text = excludeHosts ? std::string_view(*excludeHosts) : std::string_view{};
    if (text.size() > maximumExclusionBytes || !text::allBytes(text, isExclusionByte))
        throw ProfileError("Use at most 1024 ASCII bytes of comma-separated host/IP patterns, "
                           "without control characters.");

    std::vector<std::string_view> patterns;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find_first_of(", ", start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            patterns.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    const char *patternError = "Use at most 32 host/IP patterns of 253 bytes each, with * only at one end.";
    if (patterns.size() > maximumPatterns)
        throw ProfileError(patternError);
    std::string joined;
    for (auto p : patterns) {
        if (!isExclusionPattern(p))
            throw ProfileError(patternError);
        joined.append(joined.empty() ? "" : ",").append(p);
    }
    return joined;
}

void ProxyOptions::validate() const
{
    exclusionList();
    bool hostValid = host.size() <= maximumProxyHostBytes && text::allBytes(host, isProxyHostByte) &&
                     !host.starts_with('-') && !(host.empty() && usesServer(method));
    if (!hostValid)
        throw ProfileError("Enter a proxy host of 1\u2013253 ASCII letters, numbers, dots, dashes or "
                           "an unbracketed IP address.");
    if (port < 1 || port > 65535)
        throw ProfileError("Choose a proxy port from 1 to 65535.");
    if (method == ProxyMethod::sshJump && host.find(':') != std::string::npos && !isIPv6Address(host))
        throw ProfileError("Enter the jump host port separately. Use an unbracketed address for IPv6.");
    if (jumpUsername && (jumpUsername->size() > 128 || !text::allBytes(*jumpUsername, isJumpUsernameByte)))
        throw ProfileError(
            "Use at most 128 ASCII characters for the jump host username, without spaces or |.");
    if (hasKeyPath(jumpPrivateKeyPath) && !text::isAbsolutePathText(*jumpPrivateKeyPath))
        throw ProfileError("Choose an absolute jump host private-key path of at most 4096 UTF-8 "
                           "bytes without control characters.");
}

std::array<std::string, 5> ProxyOptions::encodedFields() const
{
    bool server = usesServer(method);
    bool jump = method == ProxyMethod::sshJump;
    return {
        std::to_string(code(method)),           server ? host : "",
        server ? std::to_string(port) : "8080", jump || remoteDNS ? "1" : "0",
        jump || includeLocalhost ? "1" : "0",
    };
}

void ProxyOptions::checkJumpPrivateKeyFile() const
{
    if (method != ProxyMethod::sshJump || !hasKeyPath(jumpPrivateKeyPath))
        return;
    // A relative or network path would be looked up from the current folder, not the helper's;
    // stat follows links, so a link to a readable regular file passes.
    const std::string &path = *jumpPrivateKeyPath;
    struct stat st;
    bool readable = text::isLocalAbsolutePath(path) && ::stat(path.c_str(), &st) == 0 &&
                    S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
    if (!readable)
        throw ProfileError("The jump host private-key file cannot be read. Choose an existing QKF "
                           "file under Connection \u2192 Proxy.");
}

ProxyOptions ProxyOptions::fromJson(const Json &j, const std::string &path)
{
    JsonObject o(j, path);
    ProxyOptions p;
    p.method = o.required<ProxyMethod>("method");
    p.host = o.required<std::string>("host");
    p.port = o.required<std::int64_t>("port");
    p.remoteDNS = o.required<bool>("remoteDNS");
    p.includeLocalhost = o.required<bool>("includeLocalhost");
    p.excludeHosts = o.ifPresent<std::string>("excludeHosts");
    p.jumpUsername = o.ifPresent<std::string>("jumpUsername");
    p.jumpPrivateKeyPath = o.ifPresent<std::string>("jumpPrivateKeyPath");
    return p;
}

Json ProxyOptions::toJson() const
{
    Json j = {
        {"method", encodeJson(method)},         {"host", host}, {"port", port}, {"remoteDNS", remoteDNS},
        {"includeLocalhost", includeLocalhost},
    };
    putIfPresent(j, "excludeHosts", excludeHosts);
    putIfPresent(j, "jumpUsername", jumpUsername);
    putIfPresent(j, "jumpPrivateKeyPath", jumpPrivateKeyPath);
    return j;
}

} // namespace kit
