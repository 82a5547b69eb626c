/*
 * Strict JSON coding for the model records on top of nlohmann-json. JsonCodec<T> decodes one value
 * of exactly the right JSON type (no number-to-bool or string-to-number guessing) and encodes it;
 * JsonObject reads the members of a record with the three presence rules the records use. A value
 * that does not fit throws DecodingError naming its place in the document, e.g. "forwardings[0].kind".
 */
#pragma once

#include "kit/base/tabled_enum.h"
#include "kit/base/uuid.h"

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kit {

using Json = nlohmann::json;

// A document that is well-formed JSON but does not hold the record it should.
class DecodingError : public std::runtime_error {
public:
    DecodingError(const std::string &path, const std::string &problem);
};

// Records provide `static T fromJson(const Json &, const std::string &path)` and `Json toJson() const`.
template <typename T>
concept JsonRecord = requires(const Json &j, const std::string &path, const T &t)
{
    {
        T::fromJson(j, path)
        } -> std::same_as<T>;
    {
        t.toJson()
        } -> std::same_as<Json>;
};

template <typename T>
struct JsonCodec;

namespace json_detail {
[[noreturn]] void wrongType(const std::string &path, const char *expected);
std::int64_t integerIn(const Json &j, const std::string &path, std::int64_t low, std::int64_t high);
std::int64_t integerKey(const std::string &name, const std::string &path);
std::string elementPath(const std::string &path, std::size_t index);
std::string memberPath(const std::string &path, std::string_view key);
} // namespace json_detail

template <>
struct JsonCodec<bool> {
    static bool decode(const Json &j, const std::string &path)
    {
        if (!j.is_boolean())
            json_detail::wrongType(path, "a boolean");
        return j.get<bool>();
    }
    static Json encode(bool v) { return v; }
};

template <>
struct JsonCodec<std::int64_t> {
    static std::int64_t decode(const Json &j, const std::string &path)
    {
        return json_detail::integerIn(j, path, INT64_MIN, INT64_MAX);
    }
    static Json encode(std::int64_t v) { return v; }
};

template <>
struct JsonCodec<std::uint32_t> {
    static std::uint32_t decode(const Json &j, const std::string &path)
    {
        return static_cast<std::uint32_t>(json_detail::integerIn(j, path, 0, UINT32_MAX));
    }
    static Json encode(std::uint32_t v) { return v; }
};

template <>
struct JsonCodec<double> {
    static double decode(const Json &j, const std::string &path)
    {
        if (!j.is_number())
            json_detail::wrongType(path, "a number");
        return j.get<double>();
    }
    static Json encode(double v) { return v; }
};

template <>
struct JsonCodec<std::string> {
    static std::string decode(const Json &j, const std::string &path)
    {
        if (!j.is_string())
            json_detail::wrongType(path, "a string");
        return j.get<std::string>();
    }
    static Json encode(const std::string &v) { return v; }
};

template <>
struct JsonCodec<Uuid> {
    static Uuid decode(const Json &j, const std::string &path);
    static Json encode(const Uuid &v) { return v.text(); }
};

template <typename T>
struct JsonCodec<std::vector<T>> {
    static std::vector<T> decode(const Json &j, const std::string &path)
    {
        if (!j.is_array())
            json_detail::wrongType(path, "an array");
        std::vector<T> out;
        out.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i)
            out.push_back(JsonCodec<T>::decode(j[i], json_detail::elementPath(path, i)));
        return out;
    }
    static Json encode(const std::vector<T> &v)
    {
        Json out = Json::array();
        for (const auto &item : v)
            out.push_back(JsonCodec<T>::encode(item));
        return out;
    }
};

// Objects keyed by text, e.g. terminal flags by engine option name.
template <typename T>
struct JsonCodec<std::map<std::string, T>> {
    static std::map<std::string, T> decode(const Json &j, const std::string &path)
    {
        if (!j.is_object())
            json_detail::wrongType(path, "an object");
        std::map<std::string, T> out;
        for (const auto &[name, value] : j.items())
            out.emplace(name, JsonCodec<T>::decode(value, json_detail::memberPath(path, name)));
        return out;
    }
    static Json encode(const std::map<std::string, T> &v)
    {
        Json out = Json::object();
        for (const auto &[name, value] : v)
            out[name] = JsonCodec<T>::encode(value);
        return out;
    }
};

// Objects whose member names are decimal integers, e.g. palette entries by index.
template <typename T>
struct JsonCodec<std::map<std::int64_t, T>> {
    static std::map<std::int64_t, T> decode(const Json &j, const std::string &path)
    {
        if (!j.is_object())
            json_detail::wrongType(path, "an object");
        std::map<std::int64_t, T> out;
        for (const auto &[name, value] : j.items())
            out.insert_or_assign(json_detail::integerKey(name, path),
                                 JsonCodec<T>::decode(value, json_detail::memberPath(path, name)));
        return out;
    }
    static Json encode(const std::map<std::int64_t, T> &v)
    {
        Json out = Json::object();
        for (const auto &[key, value] : v)
            out[std::to_string(key)] = JsonCodec<T>::encode(value);
        return out;
    }
};

// Enumerations code as their raw value, a text or an integer; reading accepts only listed values.
template <TabledEnum E>
struct JsonCodec<E> {
    using Raw = std::remove_cvref_t<decltype(rowOf(E{}).raw)>;

    static E decode(const Json &j, const std::string &path)
    {
        if constexpr (std::is_same_v<Raw, std::string_view>) {
            auto raw = JsonCodec<std::string>::decode(j, path);
            if (auto e = enumFromRaw<E>(std::string_view(raw)))
                return *e;
            throw DecodingError(path, "unknown value \"" + raw + "\"");
        } else {
            auto raw = JsonCodec<std::int64_t>::decode(j, path);
            if (auto e = enumFromRaw<E>(raw))
                return *e;
            throw DecodingError(path, "unknown value " + std::to_string(raw));
        }
    }
    static Json encode(E e)
    {
        if constexpr (std::is_same_v<Raw, std::string_view>)
            return std::string(rawValue(e));
        else
            return rawValue(e);
    }
};

template <JsonRecord T>
struct JsonCodec<T> {
    static T decode(const Json &j, const std::string &path) { return T::fromJson(j, path); }
    static Json encode(const T &v) { return v.toJson(); }
};

template <typename T>
Json encodeJson(const T &value)
{
    return JsonCodec<T>::encode(value);
}

// Adds `key` to an object only when the optional holds a value: absent fields are left out,
// never written as null.
template <typename T>
void putIfPresent(Json &object, std::string_view key, const std::optional<T> &value)
{
    if (value)
        object[std::string(key)] = encodeJson(*value);
}

// The most sessions one file holds, and so the most entries that any array or object of a stored
// document may hold: no other list of the formats comes near it.
inline constexpr std::size_t maximumStoredSessions = 10'000;
// The deepest nesting of a stored document: the formats' deepest value, a member of a port
// forwarding rule in a session's connection options in the list of sessions, sits six levels down;
// two more leave room for members a reader ignores.
inline constexpr std::size_t maximumStoredJsonDepth = 8;

// A stored file's text that is not a document within the bounds above: text the parser refuses,
// a number out of range, deeper nesting or more entries. Each reader says so in its file's own
// sentence, never in the parser's words.
class UnreadableJson : public std::runtime_error {
public:
    explicit UnreadableJson(std::size_t byte);
    // The count of bytes read where the parser stopped (one past the end at an early end), or 0
    // when the text stopped being a stored document at no place the parser names.
    std::size_t byte() const { return byte_; }

private:
    std::size_t byte_;
};

// The document of a stored file, refused as soon as it passes a bound, before the rest is built.
// Throws UnreadableJson.
Json readStoredJson(std::string_view text);

// The text of a document as files hold it: pretty-printed, members in sorted key order at every
// depth. A text value that is not valid UTF-8 (a record built in code can hold one) throws
// ProfileError, so nothing is written half-encoded.
std::string prettyJsonText(const Json &document);

// The members of one JSON object, read by key under the presence rule each record names.
class JsonObject {
public:
    // Throws DecodingError unless `j` is an object. The reader refers to `j`, which must outlive it.
    JsonObject(const Json &j, std::string path);
    JsonObject(Json &&, std::string) = delete;

    // Present, not null and of the right type.
    template <typename T>
    T required(std::string_view key) const
    {
        const Json *m = member(key);
        if (!m)
            throw DecodingError(json_detail::memberPath(path_, key), "the key is missing");
        return JsonCodec<T>::decode(*m, json_detail::memberPath(path_, key));
    }

    // "When present": a missing member is absent; a present one, null included, must fit.
    template <typename T>
    std::optional<T> whenPresent(std::string_view key) const
    {
        const Json *m = member(key);
        if (!m)
            return std::nullopt;
        return JsonCodec<T>::decode(*m, json_detail::memberPath(path_, key));
    }

    // "If present": a missing member and a null are both absent.
    template <typename T>
    std::optional<T> ifPresent(std::string_view key) const
    {
        const Json *m = member(key);
        if (!m || m->is_null())
            return std::nullopt;
        return JsonCodec<T>::decode(*m, json_detail::memberPath(path_, key));
    }

    // Overwrite a field only when the member is there under the rule: a record's default stays
    // otherwise. An optional field takes the member's presence as its own.
    template <typename T>
    void readWhenPresent(std::string_view key, T &field) const
    {
        if (auto v = whenPresent<T>(key))
            field = std::move(*v);
    }
    template <typename T>
    void readIfPresent(std::string_view key, T &field) const
    {
        if (auto v = ifPresent<T>(key))
            field = std::move(*v);
    }
    template <typename T>
    void readIfPresent(std::string_view key, std::optional<T> &field) const
    {
        field = ifPresent<T>(key);
    }

private:
    const Json *member(std::string_view key) const;

    const Json &object_;
    std::string path_;
};

} // namespace kit
