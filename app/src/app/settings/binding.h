/*
 * Binding<T>: a two-way link from a settings control to one value, as a pair of closures. Pages
 * get bindings to whole draft records (settings/page_registry.h) and narrow them with lenses, so a
 * control reads the record, changes one part and writes the complete record back.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace app {

template <typename T>
struct Binding {
    std::function<T()> get;
    std::function<void(const T &)> set;

    // A binding to a part of the value: `read` takes the part out, `write` puts it into a copy
    // of the whole, which is then stored.
    template <typename Part, typename Read, typename Write>
    Binding<Part> lens(Read read, Write write) const
    {
        return {
            [outer = *this, read] { return Part(read(outer.get())); },
            [outer = *this, write](const Part &part) {
                T whole = outer.get();
                write(whole, part);
                outer.set(whole);
            },
        };
    }

    // A binding to one member of the record, e.g. field(&ConnectionOptions::keepaliveSeconds).
    template <typename Member, typename Record = T>
    requires std::is_class_v<Record> Binding<Member> field(Member Record::*member)
    const
    {
        return lens<Member>([member](const T &whole) { return whole.*member; },
                            [member](T &whole, const Member &part) { whole.*member = part; });
    }

    // A binding over a value of its own, starting at `value`; for views without a draft.
    static Binding held(T value)
    {
        auto held = std::make_shared<T>(std::move(value));
        return {[held] { return *held; }, [held](const T &v) { *held = v; }};
    }
};

// A binding to an optional value that reads `absent` while nothing is stored, for pickers that
// show what absence behaves as.
template <typename V>
Binding<V> valueOr(const Binding<std::optional<V>> &value, V absent)
{
    return value.template lens<V>([absent](const std::optional<V> &v) { return v.value_or(absent); },
                                  [](std::optional<V> &v, const V &chosen) { v = chosen; });
}

} // namespace app
