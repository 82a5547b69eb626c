/*
 * The transport line of TransportOverrides (transport_overrides.h): fields joined with "|", in
 * one of two layouts. Layout A (no jump host) is cut after its last present group; layout B (an
 * SSH jump host) is always written in full and carries the jump user and key path. No field can
 * hold "|" or ",": texts that could are hex-coded or refused by validation. The decoder reads the
 * same line back for the helper programs and accepts exactly what the encoder writes.
 */
#include "kit/records/transport_overrides.h"

#include "kit/base/profile_error.h"
#include "kit/records/ssh_rekey_limits.h"

#include <array>
#include <charconv>

namespace kit {

namespace {

using Fields = std::vector<std::string>;

// Layout A positions, 0-based.
namespace pos {
enum : std::size_t {
    marker,
    compression,
    tcpNoDelay,
    tcpKeepalives,
    keepaliveSeconds,
    terminalType,
    proxyMethod,
    proxyHost,
    proxyPort,
    proxyRemoteDNS,
    proxyLocalhost,
    localPortAcceptAll,
    exclusions,
    telnetPassive,
    telnetRFCEnvironment,
    rloginUsername,
    rloginSpeed,
    localEcho,
    localEdit,
    rekeyMinutes,
    rekeyData,
    kexOrder,
    hostKeyOrder,
    cipherOrder,
    preferKnownHostKeys,
    ssh2DES,
    count
};
} // namespace pos

constexpr std::string_view layoutAMarker = "1";
constexpr std::string_view jumpMarker = "14";
constexpr std::string_view jumpWithKeyMarker = "15";

std::string flag(const std::optional<bool> &v) { return v ? (*v ? "1" : "0") : "-1"; }

std::string number(const std::optional<std::int64_t> &v) { return v ? std::to_string(*v) : "-1"; }

std::string orEmpty(const std::optional<std::string> &v) { return v.value_or(""); }

std::string order(const std::optional<std::vector<std::string>> &v)
{
    std::string out;
    if (v)
        for (const auto &id : *v)
            out.append(out.empty() ? "" : ",").append(id);
    return out;
}

std::string hex(std::string_view bytes)
{
    static constexpr std::string_view digits = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0xf]);
    }
    return out;
}

bool proxyInEffect(const TransportOverrides &t)
{
    return t.proxy && t.proxy->method != ProxyMethod::backendDefault;
}

bool hasJumpKey(const ProxyOptions &p) { return p.jumpPrivateKeyPath && !p.jumpPrivateKeyPath->empty(); }

// Every layout A position, absent values in their absent forms. `proxyFields` fills 7-11.
Fields layoutAFields(const TransportOverrides &t, const std::array<std::string, 5> &proxyFields)
{
    Fields f(pos::count);
    f[pos::marker] = layoutAMarker;
    f[pos::compression] = flag(t.compression);
    f[pos::tcpNoDelay] = flag(t.tcpNoDelay);
    f[pos::tcpKeepalives] = flag(t.tcpKeepalives);
    f[pos::keepaliveSeconds] = number(t.keepaliveSeconds);
    f[pos::terminalType] = orEmpty(t.terminalType);
    std::copy(proxyFields.begin(), proxyFields.end(), f.begin() + pos::proxyMethod);
    f[pos::localPortAcceptAll] = flag(t.localPortAcceptAll);
    f[pos::exclusions] = proxyInEffect(t) ? t.proxy->exclusionList() : "";
    f[pos::telnetPassive] = flag(t.telnetPassive);
    f[pos::telnetRFCEnvironment] = flag(t.telnetRFCEnvironment);
    f[pos::rloginUsername] = t.rloginLocalUsername ? hex(*t.rloginLocalUsername) : "-1";
    f[pos::rloginSpeed] = orEmpty(t.rloginTerminalSpeed);
    f[pos::localEcho] = number(t.localEcho);
    f[pos::localEdit] = number(t.localEdit);
    f[pos::rekeyMinutes] = number(SSHRekeyLimits::minutes(t.sshRekeyMinutes));
    f[pos::rekeyData] = orEmpty(t.sshRekeyData);
    f[pos::kexOrder] = order(t.sshKexOrder);
    f[pos::hostKeyOrder] = order(t.sshHostKeyOrder);
    f[pos::cipherOrder] = order(t.sshCipherOrder);
    f[pos::preferKnownHostKeys] = flag(t.sshPreferKnownHostKeys);
    f[pos::ssh2DES] = flag(t.ssh2DES);
    return f;
}

// The number of layout A fields written: through the last present group.
std::size_t layoutALength(const TransportOverrides &t)
{
    struct Group {
        std::size_t end; // one past its last position
        bool present;
    };
    bool inEffect = proxyInEffect(t);
    const Group groups[] = {
        {pos::terminalType + 1, true},
        {pos::proxyLocalhost + 1, inEffect},
        {pos::localPortAcceptAll + 1, t.localPortAcceptAll.has_value()},
        {pos::exclusions + 1, inEffect && t.proxy->excludeHosts.has_value()},
        {pos::telnetRFCEnvironment + 1, t.telnetPassive || t.telnetRFCEnvironment},
        {pos::rloginSpeed + 1, t.rloginLocalUsername || t.rloginTerminalSpeed},
        {pos::localEdit + 1, t.localEcho || t.localEdit},
        {pos::rekeyData + 1, t.sshRekeyMinutes || t.sshRekeyData},
        {pos::kexOrder + 1, t.sshKexOrder.has_value()},
        {pos::hostKeyOrder + 1, t.sshHostKeyOrder.has_value()},
        {pos::cipherOrder + 1, t.sshCipherOrder.has_value()},
        {pos::preferKnownHostKeys + 1, t.sshPreferKnownHostKeys.has_value()},
        {pos::ssh2DES + 1, t.ssh2DES.has_value()},
    };
    std::size_t length = 0;
    for (const auto &g : groups)
        if (g.present)
            length = g.end;
    return length;
}

// Nothing to pass: every field absent, a proxy that is not in effect counting as absent.
bool isNeutral(const TransportOverrides &t)
{
    TransportOverrides rest = t;
    if (!proxyInEffect(t))
        rest.proxy.reset();
    return rest == TransportOverrides{};
}

std::string joined(const Fields &fields)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i)
        line.append(i ? "|" : "").append(fields[i]);
    return line;
}

// Reads the fields of a line; any malformed field clears `ok`, and the decoder then gives up.
class FieldReader {
public:
    explicit FieldReader(Fields fields) : fields_(std::move(fields)) {}

    bool ok() const { return ok_; }
    std::string_view at(std::size_t i) const { return fields_[i]; }

    std::optional<bool> flag(std::size_t i)
    {
        auto f = at(i);
        if (f == "-1")
            return std::nullopt;
        if (f != "0" && f != "1")
            ok_ = false;
        return f == "1";
    }

    std::optional<std::int64_t> number(std::size_t i)
    {
        auto f = at(i);
        std::int64_t v = 0;
        auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), v);
        if (ec != std::errc() || end != f.data() + f.size())
            ok_ = false;
        return v == -1 ? std::nullopt : std::optional(v);
    }

    std::optional<std::string> text(std::size_t i)
    {
        auto f = at(i);
        return f.empty() ? std::nullopt : std::optional<std::string>(f);
    }

    std::optional<std::vector<std::string>> order(std::size_t i)
    {
        auto f = at(i);
        if (f.empty())
            return std::nullopt;
        std::vector<std::string> ids;
        for (std::size_t start = 0;;) {
            auto comma = f.find(',', start);
            ids.emplace_back(f.substr(start, comma - start));
            if (comma == std::string_view::npos)
                return ids;
            start = comma + 1;
        }
    }

    // "-1" is absent when `absentMarker` is set; otherwise every field is hex.
    std::optional<std::string> hex(std::size_t i, bool absentMarker)
    {
        auto f = at(i);
        if (absentMarker && f == "-1")
            return std::nullopt;
        std::string bytes;
        if (f.size() % 2 != 0)
            ok_ = false;
        for (std::size_t k = 0; ok_ && k + 1 < f.size(); k += 2) {
            int hi = nibble(f[k]), lo = nibble(f[k + 1]);
            if (hi < 0 || lo < 0)
                ok_ = false;
            bytes.push_back(static_cast<char>(hi << 4 | lo));
        }
        return bytes;
    }

    std::optional<ProxyMethod> method(std::size_t i)
    {
        auto code = number(i).value_or(-1);
        for (const auto &row : EnumTable<ProxyMethod>::rows)
            if (row.code == code)
                return row.value;
        ok_ = false;
        return std::nullopt;
    }

private:
    static int nibble(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    }

    Fields fields_;
    bool ok_ = true;
};

// Reads layout A positions from `r`, whose fields start at layout A's position 1 (the marker).
TransportOverrides readLayoutA(FieldReader &r, std::size_t writtenLength)
{
    TransportOverrides t;
    t.compression = r.flag(pos::compression);
    t.tcpNoDelay = r.flag(pos::tcpNoDelay);
    t.tcpKeepalives = r.flag(pos::tcpKeepalives);
    t.keepaliveSeconds = r.number(pos::keepaliveSeconds);
    t.terminalType = r.text(pos::terminalType);

    ProxyOptions p;
    p.method = r.method(pos::proxyMethod).value_or(ProxyMethod::backendDefault);
    p.host = r.at(pos::proxyHost);
    p.port = r.number(pos::proxyPort).value_or(-1);
    p.remoteDNS = r.flag(pos::proxyRemoteDNS).value_or(false);
    p.includeLocalhost = r.flag(pos::proxyLocalhost).value_or(false);
    // An exclusion list is written empty also when absent; alone at the end it was present.
    auto excluded = r.at(pos::exclusions);
    if (!excluded.empty() || writtenLength == pos::exclusions + 1)
        p.excludeHosts = std::string(excluded);
    if (p != ProxyOptions{})
        t.proxy = p;

    t.localPortAcceptAll = r.flag(pos::localPortAcceptAll);
    t.telnetPassive = r.flag(pos::telnetPassive);
    t.telnetRFCEnvironment = r.flag(pos::telnetRFCEnvironment);
    t.rloginLocalUsername = r.hex(pos::rloginUsername, true);
    t.rloginTerminalSpeed = r.text(pos::rloginSpeed);
    t.localEcho = r.number(pos::localEcho);
    t.localEdit = r.number(pos::localEdit);
    auto minutes = r.number(pos::rekeyMinutes);
    t.sshRekeyMinutes = minutes ? std::optional(std::to_string(*minutes)) : std::nullopt;
    t.sshRekeyData = r.text(pos::rekeyData);
    t.sshKexOrder = r.order(pos::kexOrder);
    t.sshHostKeyOrder = r.order(pos::hostKeyOrder);
    t.sshCipherOrder = r.order(pos::cipherOrder);
    t.sshPreferKnownHostKeys = r.flag(pos::preferKnownHostKeys);
    t.ssh2DES = r.flag(pos::ssh2DES);
    return t;
}

Fields split(std::string_view line)
{
    Fields fields;
    for (std::size_t start = 0;;) {
        auto bar = line.find('|', start);
        fields.emplace_back(line.substr(start, bar - start));
        if (bar == std::string_view::npos)
            return fields;
        start = bar + 1;
    }
}

} // namespace

std::optional<std::string> TransportOverrides::encodedValue() const
{
    validate();
    if (isNeutral(*this))
        return std::nullopt;

    if (proxy && proxy->method == ProxyMethod::sshJump) {
        Fields f = layoutAFields(*this, proxy->encodedFields());
        f[pos::exclusions] = "";
        f[pos::rloginUsername] = "-1"; // Rlogin never runs through a jump host
        f[pos::rloginSpeed] = "";
        bool key = hasJumpKey(*proxy);
        f.insert(f.begin(), std::string(key ? jumpWithKeyMarker : jumpMarker));
        f.push_back(orEmpty(proxy->jumpUsername));
        if (key)
            f.push_back(hex(*proxy->jumpPrivateKeyPath));
        return joined(f);
    }

    std::size_t length = layoutALength(*this);
    // A line that ends with the local-ports group carries a "Backend default" proxy's own fields.
    bool ownFields = length == pos::localPortAcceptAll + 1 && proxy;
    bool proxyFields = ownFields || proxyInEffect(*this);
    Fields f = layoutAFields(*this, proxyFields ? proxy->encodedFields() : ProxyOptions{}.encodedFields());
    f.resize(length);
    return joined(f);
}

std::optional<TransportOverrides> TransportOverrides::decode(std::string_view line)
{
    Fields fields = split(line);
    std::optional<TransportOverrides> decoded;
    bool jump = fields.front() == jumpMarker || fields.front() == jumpWithKeyMarker;
    if (jump) {
        bool key = fields.front() == jumpWithKeyMarker;
        if (fields.size() != pos::count + 2 + (key ? 1 : 0))
            return std::nullopt;
        FieldReader r(Fields(fields.begin() + 1, fields.begin() + 1 + pos::count));
        decoded = readLayoutA(r, pos::count);
        FieldReader tail(Fields(fields.begin() + 1 + pos::count, fields.end()));
        if (decoded->proxy) {
            decoded->proxy->jumpUsername = tail.text(0);
            if (key)
                decoded->proxy->jumpPrivateKeyPath = tail.hex(1, false);
        }
        if (!r.ok() || !tail.ok())
            return std::nullopt;
    } else {
        if (fields.front() != layoutAMarker || fields.size() > pos::count)
            return std::nullopt;
        std::size_t written = fields.size();
        // Positions after the cut take their absent forms.
        Fields padded = layoutAFields(TransportOverrides{}, ProxyOptions{}.encodedFields());
        std::copy(fields.begin(), fields.end(), padded.begin());
        FieldReader r(std::move(padded));
        decoded = readLayoutA(r, written);
        if (!r.ok())
            return std::nullopt;
    }

    // Only a line the encoder writes for the decoded record is accepted.
    try {
        if (decoded->encodedValue() != line)
            return std::nullopt;
    } catch (const ProfileError &) {
        return std::nullopt;
    }
    return decoded;
}

} // namespace kit
