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

// The document built from the parser's events; a value past a bound stops the parse before it is
// placed, so no more of the text is ever held than the bounds allow.
class BoundedDocument final : public nlohmann::json_sax<Json> {
public:
    Json document;
    std::size_t errorByte = 0;

    bool null() override { return place(nullptr) != nullptr; }
    bool boolean(bool value) override { return place(value) != nullptr; }
    bool number_integer(number_integer_t value) override { return place(value) != nullptr; }
    bool number_unsigned(number_unsigned_t value) override { return place(value) != nullptr; }
    bool number_float(number_float_t value, const string_t &) override { return place(value) != nullptr; }
    bool string(string_t &value) override { return place(std::move(value)) != nullptr; }
    bool binary(binary_t &) override { return false; } // JSON text holds none
    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool key(string_t &name) override
    {
        key_ = std::move(name);
        return true;
    }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t byte, const std::string &, const Json::exception &) override
    {
        errorByte = byte;
        return false;
    }

private:
    struct Open {
        Json *container;
        std::size_t entries = 0;
    };

    // Where the value now sits, or nothing past the entries bound.
    Json *place(Json value)
    {
        if (open_.empty())
            return &(document = std::move(value));
        Open &parent = open_.back();
        if (++parent.entries > maximumStoredSessions)
            return nullptr;
        if (parent.container->is_array()) {
            parent.container->push_back(std::move(value));
            return &parent.container->back();
        }
        return &((*parent.container)[key_] = std::move(value));
    }

    bool open(Json container)
    {
        if (open_.size() == maximumStoredJsonDepth)
            return false;
        Json *placed = place(std::move(container));
        if (placed)
            open_.push_back({placed});
        return placed != nullptr;
    }

    bool close()
    {
        open_.pop_back();
        return true;
    }

    // The innermost last: a container grows only after every one inside it is closed, so the
    // pointers stay valid.
    std::vector<Open> open_;
    std::string key_;
};

} // namespace

UnreadableJson::UnreadableJson(std::size_t byte)
    : std::runtime_error("The text is not a stored JSON document."), byte_(byte)
{
}

Json readStoredJson(std::string_view text)
{
    BoundedDocument built;
    if (!Json::sax_parse(text, &built))
        throw UnreadableJson(built.errorByte);
    return std::move(built.document);
}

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
