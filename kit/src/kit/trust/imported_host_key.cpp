/*
 * ImportedHostKey (imported_host_key.h): the identity of a registry value name, the numbers of its
 * data in canonical hexadecimal, and the SSH blob of each key type, written with the shared wire
 * writer (bytes/wire_writer.h); then the texts derived from a record.
 */
#include "kit/trust/imported_host_key.h"

#include "bytes/wire_writer.h"
#include "kit/trust/key_fingerprint.h"
#include "kit/base/profile_error.h"
#include "kit/text/text_checks.h"

#include <arpa/inet.h>
#include <array>
#include <bit>
#include <netinet/in.h>
#include <span>

namespace kit {

namespace {

using common::Bytes;

constexpr const char *identityFailure = "Unsupported host-key identity.";
constexpr const char *dataFailure = "Unsupported host-key identity or key data.";

constexpr std::size_t maximumNameBytes = 512;
constexpr std::size_t maximumValueBytes = 8192;
constexpr std::size_t maximumHostBytes = 253;
constexpr std::size_t maximumLabelBytes = 63;

enum class Layout { rsa, dsa, ed25519, ed448, ecdsa };

struct KeyFormat {
    std::string_view type; // the cache identifier
    std::string_view display;
    std::string_view algorithm; // the name the blob starts with
    Layout layout;
    std::array<std::size_t, 4> limits; // the byte limit of each number, in order
    std::size_t count;

    // ECDSA data starts with the curve name, the type without "ecdsa-sha2-".
    std::string_view curve() const { return layout == Layout::ecdsa ? type.substr(11) : ""; }
};

constexpr std::array formats{
    KeyFormat{"rsa2", "RSA", "ssh-rsa", Layout::rsa, {4, 2048}, 2},
    KeyFormat{"dss", "DSA (legacy)", "ssh-dss", Layout::dsa, {256, 20, 256, 256}, 4},
    KeyFormat{"ssh-ed25519", "Ed25519", "ssh-ed25519", Layout::ed25519, {32, 32}, 2},
    KeyFormat{"ssh-ed448", "Ed448", "ssh-ed448", Layout::ed448, {56, 56}, 2},
    KeyFormat{"ecdsa-sha2-nistp256", "ECDSA P-256", "ecdsa-sha2-nistp256", Layout::ecdsa, {32, 32}, 2},
    KeyFormat{"ecdsa-sha2-nistp384", "ECDSA P-384", "ecdsa-sha2-nistp384", Layout::ecdsa, {48, 48}, 2},
    KeyFormat{"ecdsa-sha2-nistp521", "ECDSA P-521", "ecdsa-sha2-nistp521", Layout::ecdsa, {66, 66}, 2},
};

const KeyFormat *formatOf(std::string_view type)
{
    for (const KeyFormat &format : formats)
        if (format.type == type)
            return &format;
    return nullptr;
}

[[noreturn]] void refuseData() { throw ProfileError(dataFailure); }

// ---- identity ----

int portOf(std::string_view text)
{
    const auto value = text::decimalValue(text);
    if (!value || *value < 1 || *value > 65535 || std::to_string(*value) != text)
        throw ProfileError(identityFailure);
    return static_cast<int>(*value);
}

constexpr bool isHostByte(char c)
{
    return text::isAsciiAlphanumeric(c) || c == '-' || c == '.' || c == '_' || c == ':';
}

bool isIPv6Literal(const std::string &host)
{
    in6_addr address;
    return ::inet_pton(AF_INET6, host.c_str(), &address) == 1;
}

bool isLabel(std::string_view label)
{
    return !label.empty() && label.size() <= maximumLabelBytes && !label.starts_with('-') &&
           !label.ends_with('-');
}

// The host as it is kept: an IPv6 literal as written, a name without one trailing dot.
std::string checkedHost(std::string host)
{
    if (host.empty() || host.size() > maximumHostBytes || !text::allBytes(host, isHostByte))
        throw ProfileError(identityFailure);
    if (host.find(':') != std::string::npos) {
        if (!isIPv6Literal(host))
            throw ProfileError(identityFailure);
        return host;
    }
    if (host.ends_with('.'))
        host.pop_back();
    for (std::size_t start = 0;;) {
        const std::size_t dot = host.find('.', start);
        if (!isLabel(std::string_view(host).substr(start, dot - start)))
            throw ProfileError(identityFailure);
        if (dot == std::string::npos)
            return host;
        start = dot + 1;
    }
}

// ---- numbers ----

struct Number {
    std::string text; // "0x" and lower-case digits without leading zeros
    Bytes bytes; // big-endian; only zero has a leading zero byte
};

Number number(std::string_view text, std::size_t maximumBytes)
{
    if (!text.starts_with("0x") || text.size() < 3 || text.size() > 2 + 2 * maximumBytes)
        refuseData();
    std::string digits;
    for (char c : text.substr(2)) {
        const int value = text::hexDigitValue(c);
        if (value < 0)
            refuseData();
        if (value != 0 || !digits.empty())
            digits += "0123456789abcdef"[value];
    }
    if (digits.empty())
        digits = "0";
    Number result{"0x" + digits, {}};
    if (digits.size() % 2 != 0)
        digits.insert(digits.begin(), '0');
    for (std::size_t at = 0; at < digits.size(); at += 2)
        result.bytes.push_back(static_cast<std::uint8_t>(text::hexDigitValue(digits[at]) << 4 |
                                                         text::hexDigitValue(digits[at + 1])));
    return result;
}

std::size_t bitLength(const Bytes &bytes)
{
    return 8 * bytes.size() - 8 + static_cast<std::size_t>(std::bit_width(bytes.front()));
}

bool isOdd(const Bytes &bytes) { return (bytes.back() & 1) != 0; }

// ---- blobs ----

// An SSH public-key blob built field by field with the shared wire writer.
class BlobWriter {
public:
    BlobWriter() = default;
    BlobWriter(const BlobWriter &) = delete;
    BlobWriter &operator=(const BlobWriter &) = delete;

    void string(std::span<const std::uint8_t> bytes) { writer_.string(bytes); }
    void string(std::string_view text) { writer_.string(text); }
    // The number's bytes as they are (zero stays one zero byte), behind a zero byte when the
    // top bit is set, so it reads as positive.
    void mpint(const Bytes &bytes)
    {
        if ((bytes.front() & 0x80) == 0)
            return string(bytes);
        Bytes positive{0};
        positive.insert(positive.end(), bytes.begin(), bytes.end());
        string(positive);
    }

    Bytes bytes() const { return blob_; }

private:
    Bytes blob_;
    common::Writer writer_{blob_};
};

// Little-endian, zero-padded at the high end to `size` bytes; the caller keeps `bigEndian` within it.
Bytes littleEndian(const Bytes &bigEndian, std::size_t size)
{
    Bytes out(bigEndian.rbegin(), bigEndian.rend());
    out.resize(size, 0);
    return out;
}

// Left-padded with zero bytes to `size`.
Bytes padded(const Bytes &bigEndian, std::size_t size)
{
    Bytes out(size - bigEndian.size(), 0);
    out.insert(out.end(), bigEndian.begin(), bigEndian.end());
    return out;
}

Bytes blobOf(const KeyFormat &format, const std::vector<Number> &numbers)
{
    BlobWriter blob;
    blob.string(format.algorithm);
    const Bytes &x = numbers[0].bytes;
    const Bytes &y = numbers[1].bytes;
    switch (format.layout) {
    case Layout::rsa: { // e, n
        const std::size_t modulusBits = bitLength(y);
        if (!isOdd(x) || (x.size() == 1 && x[0] < 3) || !isOdd(y) || modulusBits < 1024 ||
            modulusBits > 16384)
            refuseData();
        blob.mpint(x);
        blob.mpint(y);
        break;
    }
    case Layout::dsa: { // p, q, g, y
        const std::size_t primeBits = bitLength(numbers[0].bytes);
        if (primeBits < 1024 || primeBits > 2048 || bitLength(numbers[1].bytes) != 160)
            refuseData();
        for (const Number &n : numbers)
            blob.mpint(n.bytes);
        break;
    }
    case Layout::ed25519: {
        Bytes point = littleEndian(y, 32);
        if ((point[31] & 0x80) != 0)
            refuseData();
        point[31] |= static_cast<std::uint8_t>((x.back() & 1) << 7);
        blob.string(point);
        break;
    }
    case Layout::ed448: {
        Bytes point = littleEndian(y, 56);
        point.push_back(static_cast<std::uint8_t>((x.back() & 1) << 7));
        blob.string(point);
        break;
    }
    case Layout::ecdsa: {
        blob.string(format.curve());
        Bytes point{0x04};
        for (const Bytes &coordinate : {padded(x, format.limits[0]), padded(y, format.limits[1])})
            point.insert(point.end(), coordinate.begin(), coordinate.end());
        blob.string(point);
        break;
    }
    }
    return blob.bytes();
}

std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

} // namespace

HostKeyIdentity ImportedHostKey::identity(std::string_view name)
{
    const std::size_t at = name.find('@');
    const std::size_t colon = at == std::string_view::npos ? at : name.find(':', at + 1);
    if (name.size() > maximumNameBytes || colon == std::string_view::npos)
        throw ProfileError(identityFailure);
    HostKeyIdentity identity;
    identity.type = name.substr(0, at);
    identity.port = portOf(name.substr(at + 1, colon - at - 1));
    const std::string_view written = name.substr(colon + 1);
    auto decoded = text::percentDecoded(written);
    if (!decoded)
        throw ProfileError(identityFailure);
    identity.canonical = *decoded == written;
    identity.host = checkedHost(std::move(*decoded));
    identity.id = identity.type + "@" + std::to_string(identity.port) + ":" + identity.host;
    return identity;
}

ImportedHostKey ImportedHostKey::parse(std::string_view name, std::string_view value)
{
    if (value.size() > maximumValueBytes)
        refuseData();
    HostKeyIdentity identity = ImportedHostKey::identity(name);
    const KeyFormat *format = formatOf(identity.type);
    if (!identity.canonical || !format)
        refuseData();
    std::vector<std::string_view> parts = split(value, ',');
    const std::string_view curve = format->curve();
    if (!curve.empty()) {
        if (parts.size() != 3 || parts[0] != curve)
            refuseData();
        parts.erase(parts.begin());
    }
    if (parts.size() != format->count)
        refuseData();
    std::vector<Number> numbers;
    std::string cache(curve);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        numbers.push_back(number(parts[i], format->limits[i]));
        cache += (cache.empty() ? "" : ",") + numbers.back().text;
    }
    Bytes blob = blobOf(*format, numbers);
    return {std::move(identity.host), identity.port, std::move(identity.type), std::move(cache),
            std::move(blob)};
}

std::string ImportedHostKey::id() const { return type + "@" + std::to_string(port) + ":" + host; }

std::string ImportedHostKey::line() const { return id() + " " + cache + "\n"; }

std::string ImportedHostKey::fingerprint() const { return sha256Fingerprint(blob); }

std::string ImportedHostKey::displayType() const
{
    const KeyFormat *format = formatOf(type);
    return format ? std::string(format->display) : type;
}

} // namespace kit
