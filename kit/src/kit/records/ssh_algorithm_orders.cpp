/*
 * Identifier lists, labels and the permutation rule of the SSH preference orders
 * (ssh_algorithm_orders.h).
 */
#include "kit/records/ssh_algorithm_orders.h"

#include "kit/base/profile_error.h"

#include <algorithm>
#include <set>

namespace kit {

std::vector<std::string> SSHAlgorithmOrder::identifiers() const
{
    std::vector<std::string> out;
    for (const auto &entry : entries_)
        out.emplace_back(entry.identifier);
    return out;
}

std::string_view SSHAlgorithmOrder::label(std::string_view identifier) const
{
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const auto &entry) { return entry.identifier == identifier; });
    return it == entries_.end() ? identifier : it->label;
}

void SSHAlgorithmOrder::validate(const std::optional<std::vector<std::string>> &order) const
{
    if (!order)
        return;
    // Equal sizes and equal sets: every identifier exactly once, in any order.
    std::set<std::string_view> given(order->begin(), order->end());
    std::set<std::string_view> stock;
    for (const auto &entry : entries_)
        stock.insert(entry.identifier);
    if (order->size() != entries_.size() || given != stock)
        throw ProfileError(std::string(sentence_));
}

} // namespace kit
