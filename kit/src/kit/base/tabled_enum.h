/*
 * Enumerations as tables. Each model enumeration lists its cases once, in declaration order, as
 * rows of an EnumTable specialisation: the case, its raw value (the stored and shown text or
 * number) and any further columns. The generic functions here read those rows, so no enumeration
 * repeats a switch of its own; json_coding.h codes every tabled enumeration by its raw value.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace kit {

// Specialised beside each enumeration: `static constexpr std::array rows{...}`, each row holding
// at least `value` (the case) and `raw` (its raw value).
template <typename E>
struct EnumTable;

template <typename E>
concept TabledEnum = requires
{
    EnumTable<E>::rows;
};

template <TabledEnum E>
constexpr const auto &rowOf(E e)
{
    for (const auto &row : EnumTable<E>::rows)
        if (row.value == e)
            return row;
    std::abort(); // a case without a row is a table that was not kept up to date
}

template <TabledEnum E>
constexpr auto rawValue(E e)
{
    return rowOf(e).raw;
}

// The case whose raw value equals `raw` exactly, or nothing.
template <TabledEnum E, typename Raw>
constexpr std::optional<E> enumFromRaw(const Raw &raw)
{
    for (const auto &row : EnumTable<E>::rows)
        if (row.raw == raw)
            return row.value;
    return std::nullopt;
}

template <TabledEnum E>
constexpr auto allCases()
{
    constexpr auto &rows = EnumTable<E>::rows;
    std::array<E, rows.size()> cases{};
    for (std::size_t i = 0; i < rows.size(); ++i)
        cases[i] = rows[i].value;
    return cases;
}

// Columns that several enumerations share.
template <TabledEnum E>
requires requires(E e) { rowOf(e).title; }
constexpr auto title(E e) { return rowOf(e).title; }

template <TabledEnum E>
requires requires(E e) { rowOf(e).argument; }
constexpr auto argument(E e) { return rowOf(e).argument; }

// The row type of an enumeration that has only its raw value.
template <typename E, typename Raw>
struct RawRow {
    E value;
    Raw raw;
};

// The row type of an enumeration whose cases each have a connection-helper argument.
template <typename E>
struct ArgumentRow {
    E value;
    std::string_view raw;
    std::string_view argument;
};

// The row type of an enumeration whose cases may add a connection-helper option; a case without
// one leaves the helper's own default.
template <typename E>
struct OptionRow {
    E value;
    std::string_view raw;
    std::optional<std::string_view> argument;
};

// The row type of an enumeration whose cases also have a title shown by the settings pages.
template <typename E, typename Raw>
struct TitledRow {
    E value;
    Raw raw;
    std::string_view title;
};

} // namespace kit
