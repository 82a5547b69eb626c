/*
 * The out-of-line parts of json_coding.h: error texts, integer range checks, integer member
 * names, member lookup and the file text of a document.
 */
#include "kit/base/json_coding.h"

#include "kit/base/profile_error.h"

#include <charconv>
#include <cmath>

namespace kit {

namespace {

std::string describe(const std::string &path) { return path.empty() ? "the document" : path; }

} // namespace

DecodingError::DecodingError(const std::string &path, const std::string &problem)
    : std::runtime_error("Cannot read " + describe(path) + ": " + problem + ".")
{
}

namespace json_detail {

void wrongType(const std::string &path, const char *expected)
{
    throw DecodingError(path, std::string("expected ") + expected);
}

std::int64_t integerIn(const Json &j, const std::string &path, std::int64_t low, std::int64_t high)
{
    auto outOfRange = [&] { return DecodingError(path, "the number is out of range"); };
    if (j.is_number_unsigned()) {
        auto v = j.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(high))
            throw outOfRange();
        return static_cast<std::int64_t>(v);
    }
    if (j.is_number_integer()) {
        auto v = j.get<std::int64_t>();
        if (v < low || v > high)
            throw outOfRange();
        return v;
    }
    if (j.is_number_float()) {
        // A number written with a fraction part or exponent counts when it is a whole number.
        double v = j.get<double>();
        if (v != std::trunc(v))
            wrongType(path, "an integer");
        if (!(v >= static_cast<double>(low) && v < static_cast<double>(high) + 1.0))
            throw outOfRange();
        return static_cast<std::int64_t>(v);
    }
    wrongType(path, "an integer");
}

std::int64_t integerKey(const std::string &name, const std::string &path)
{
    // An optional sign and decimal digits, the whole name.
    std::string_view digits = name;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    std::uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    bool whole = !digits.empty() && ec == std::errc() && end == digits.data() + digits.size();
    std::uint64_t limit = negative ? static_cast<std::uint64_t>(INT64_MAX) + 1 : INT64_MAX;
    if (!whole || magnitude > limit)
        throw DecodingError(memberPath(path, name), "the member name is not an integer");
    return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

std::string elementPath(const std::string &path, std::size_t index)
{
    return path + "[" + std::to_string(index) + "]";
}

std::string memberPath(const std::string &path, std::string_view key)
{
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

} // namespace json_detail

Uuid JsonCodec<Uuid>::decode(const Json &j, const std::string &path)
{
    auto text = JsonCodec<std::string>::decode(j, path);
    if (auto id = Uuid::parse(text))
        return *id;
    throw DecodingError(path, "\"" + text + "\" is not a UUID");
}

std::string prettyJsonText(const Json &document)
{
    // The default object type keeps members in sorted order, so dumping sorts them.
    try {
        return document.dump(2);
    } catch (const Json::type_error &) {
        // Invalid UTF-8 is the one thing dumping refuses.
        throw ProfileError("The sessions cannot be saved because one of them holds text that is "
                           "not valid UTF-8.");
    }
}

JsonObject::JsonObject(const Json &j, std::string path) : object_(j), path_(std::move(path))
{
    if (!j.is_object())
        json_detail::wrongType(path_, "an object");
}

const Json *JsonObject::member(std::string_view key) const
{
    auto it = object_.find(key);
    return it == object_.end() ? nullptr : &*it;
}

} // namespace kit
