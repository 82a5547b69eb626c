/*
 * Windows preference lists (windows_order_import.h): checked items, then the insertion tables,
 * one row per identifier with the identifier it goes next to.
 */
#include "kit/windows/windows_order_import.h"

#include "kit/base/profile_error.h"
#include "kit/records/ssh_algorithm_orders.h"

#include <algorithm>
#include <optional>
#include <span>
#include <unordered_set>

namespace kit {

namespace {

struct InsertionRow {
    std::string_view identifier;
    std::optional<std::string_view> anchor;
    bool after; // next to the anchor; without one, true is the front and false the end
};

struct OrderFormat {
    const SSHAlgorithmOrder &order;
    std::span<const InsertionRow> insertions;
    std::size_t maximumBytes;
    const char *sentence;
};

constexpr std::string_view warn = sshWarningMarker;

constexpr InsertionRow cipherRows[] = {
    {"aes", std::nullopt, false},      {"chacha20", "aes", true},        {"aesgcm", "chacha20", true},
    {"3des", std::nullopt, false},     {warn, std::nullopt, false},      {"des", std::nullopt, false},
    {"blowfish", std::nullopt, false}, {"arcfour", std::nullopt, false},
};

constexpr InsertionRow hostKeyRows[] = {
    {"ed25519", std::nullopt, true}, {"ed448", std::nullopt, true}, {"ecdsa", std::nullopt, false},
    {"dsa", std::nullopt, false},    {"rsa", std::nullopt, false},  {warn, std::nullopt, false},
};

constexpr InsertionRow kexRows[] = {
    {"ntru-curve25519", std::nullopt, true},
    {"mlkem-curve25519", "ntru-curve25519", true},
    {"mlkem-nist", "mlkem-curve25519", true},
    {"ecdh", std::nullopt, true},
    {"dh-gex-sha1", std::nullopt, false},
    {"dh-group14-sha1", std::nullopt, false},
    {"dh-group1-sha1", warn, true},
    {"rsa", warn, false},
    {"dh-group15-sha512", "dh-group14-sha1", false},
    {"dh-group16-sha512", "dh-group15-sha512", false},
    {"dh-group17-sha512", "dh-group16-sha512", true},
    {"dh-group18-sha512", "dh-group17-sha512", true},
    {warn, std::nullopt, false},
};

const OrderFormat cipherFormat{SSHCipherOrder, cipherRows, 64, "Cipher has an unsupported type or value."};
const OrderFormat hostKeyFormat{SSHHostKeyOrder, hostKeyRows, 64,
                                "HostKey has an unsupported type or value."};
const OrderFormat kexFormat{SSHKexOrder, kexRows, 256, "KEX has an unsupported type or value."};

// The items of the value: 1 to the limit's bytes, split at every comma, each a distinct identifier.
std::vector<std::string> checkedItems(std::string_view value, const OrderFormat &format)
{
    if (value.empty() || value.size() > format.maximumBytes)
        throw ProfileError(format.sentence);
    std::unordered_set<std::string_view> known;
    for (const auto &entry : format.order.entries())
        known.insert(entry.identifier);
    std::vector<std::string> items;
    std::unordered_set<std::string_view> seen;
    for (std::size_t start = 0;;) {
        auto comma = value.find(',', start);
        auto item =
            value.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (!known.contains(item) || !seen.insert(item).second)
            throw ProfileError(format.sentence);
        items.emplace_back(item);
        if (comma == std::string_view::npos)
            return items;
        start = comma + 1;
    }
}

// One pass over the table; a row whose anchor is still missing waits. True when it placed any.
bool insertionPass(std::vector<std::string> &list, std::span<const InsertionRow> rows)
{
    bool placed = false;
    const auto position = [&](std::string_view id) { return std::find(list.begin(), list.end(), id); };
    for (const auto &row : rows) {
        if (position(row.identifier) != list.end())
            continue;
        if (row.anchor) {
            auto anchor = position(*row.anchor);
            if (anchor == list.end())
                continue;
            list.emplace(row.after ? anchor + 1 : anchor, row.identifier);
        } else {
            list.emplace(row.after ? list.begin() : list.end(), row.identifier);
        }
        placed = true;
    }
    return placed;
}

std::vector<std::string> completed(std::vector<std::string> list, const OrderFormat &format)
{
    const auto total = format.order.entries().size();
    while (list.size() < total && insertionPass(list, format.insertions)) {
    }
    format.order.validate(list);
    return list;
}

} // namespace

std::vector<std::string> WindowsCipherOrderImport::parse(std::string_view value)
{
    return completed(checkedItems(value, cipherFormat), cipherFormat);
}

std::vector<std::string> WindowsHostKeyOrderImport::parse(std::string_view value)
{
    return completed(checkedItems(value, hostKeyFormat), hostKeyFormat);
}

std::vector<std::string> WindowsKexImport::parse(std::string_view value)
{
    auto items = checkedItems(value, kexFormat);
    if (value == "dh-gex-sha1,dh-group14-sha1,dh-group1-sha1,rsa,WARN")
        return SSHKexOrder.identifiers();
    if (value == "dh-group14-sha1,dh-group1-sha1,rsa,WARN,dh-gex-sha1") {
        auto upgraded = SSHKexOrder.identifiers();
        upgraded.erase(std::find(upgraded.begin(), upgraded.end(), "dh-gex-sha1"));
        upgraded.emplace_back("dh-gex-sha1");
        return upgraded;
    }
    return completed(std::move(items), kexFormat);
}

} // namespace kit
