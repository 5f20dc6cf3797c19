#pragma once
// The one writer and reader of payload records. A record lists its members
// once, as (key, member pointer) pairs in declaration order:
//     static constexpr auto Fields() { return std::tuple{Json::F("C", &ConfirmCode::Code)}; }
// Writing gives compact JSON with keys in that order and UTF-8 written as is;
// reading fills the members whose keys are present and ignores other keys.
#include <charconv>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "net/TimeSpan.h"

namespace SerializedData {

// Thrown by the reader for text that is not a JSON object, a value of the
// wrong type, or a number that does not fit its member.
class ReadError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

namespace Json {

template <class C, class M>
struct Field {
    std::string_view key;
    M C::*member;
};

template <class C, class M>
constexpr Field<C, M> F(std::string_view key, M C::*member) {
    return {key, member};
}

template <class T>
concept Record = requires {
    T::Fields();
};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

// Appends `s` as a JSON string: quotes, backslashes and control characters
// escaped, everything else (Persian included) copied; invalid UTF-8 becomes U+FFFD.
void AppendString(std::string& out, std::string_view s);

template <class T>
void WriteValue(std::string& out, const T& v);

template <Record T>
void WriteObject(std::string& out, const T& record) {
    out.push_back('{');
    bool first = true;
    std::apply(
        [&](const auto&... field) {
            ((out.append(first ? "" : ","), first = false, AppendString(out, field.key),
              out.push_back(':'), WriteValue(out, record.*(field.member))),
             ...);
        },
        T::Fields());
    out.push_back('}');
}

template <class T>
void WriteValue(std::string& out, const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        out.append(v ? "true" : "false");
    } else if constexpr (std::is_enum_v<T>) {
        WriteValue(out, static_cast<std::underlying_type_t<T>>(v));
    } else if constexpr (std::is_integral_v<T>) {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        out.append(buf, r.ptr);
    } else if constexpr (std::is_floating_point_v<T>) {
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v));
        out.append(buf, r.ptr);
    } else if constexpr (std::is_same_v<T, std::string>) {
        AppendString(out, v);
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        if (v)
            AppendString(out, *v);
        else
            out.append("null");
    } else if constexpr (std::is_same_v<T, Tools::TimeSpan>) {
        AppendString(out, v.ToString());
    } else if constexpr (std::is_same_v<T, Tools::DateTime>) {
        AppendString(out, v.ToIsoString());
    } else if constexpr (IsVector<T>::value) {
        out.push_back('[');
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i) out.push_back(',');
            WriteValue(out, v[i]);
        }
        out.push_back(']');
    } else {
        static_assert(Record<T>, "no JSON form for this member type");
        WriteObject(out, v);
    }
}

template <Record T>
std::string Write(const T& record) {
    std::string out;
    out.reserve(128);
    WriteObject(out, record);
    return out;
}

[[noreturn]] void Fail(std::string_view key, std::string_view what);

template <class T>
void ReadValue(const nlohmann::json& j, std::string_view key, T& v);

// A record whose keys are matched without regard to ASCII case when read declares
//     static constexpr bool KeysIgnoreCase = true;
template <class T>
constexpr bool KeysIgnoreCase() {
    if constexpr (requires { T::KeysIgnoreCase; })
        return T::KeysIgnoreCase;
    else
        return false;
}

// The member of `j` named `key` without regard to ASCII case (the exact spelling first).
nlohmann::json::const_iterator FindIgnoringCase(const nlohmann::json& j, std::string_view key);

template <Record T>
void ReadObject(const nlohmann::json& j, T& record) {
    if (!j.is_object()) Fail("", "expected a JSON object");
    std::apply(
        [&](const auto&... field) {
            (
                [&] {
                    auto it =
                        KeysIgnoreCase<T>() ? FindIgnoringCase(j, field.key) : j.find(field.key);
                    if (it != j.end()) ReadValue(*it, field.key, record.*(field.member));
                }(),
                ...);
        },
        T::Fields());
}

template <class T>
void ReadInteger(const nlohmann::json& j, std::string_view key, T& v) {
    if (j.is_number_unsigned()) {
        const auto n = j.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
            Fail(key, "number out of range");
        v = static_cast<T>(n);
    } else if (j.is_number_integer()) {
        const auto n = j.get<std::int64_t>();
        if constexpr (std::is_unsigned_v<T>) {
            if (n < 0 || static_cast<std::uint64_t>(n) > std::numeric_limits<T>::max())
                Fail(key, "number out of range");
        } else {
            if (n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max())
                Fail(key, "number out of range");
        }
        v = static_cast<T>(n);
    } else {
        Fail(key, "expected an integer");
    }
}

template <class T>
void ReadValue(const nlohmann::json& j, std::string_view key, T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) Fail(key, "expected true or false");
        v = j.get<bool>();
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> n{};
        ReadInteger(j, key, n);
        v = static_cast<T>(n);
    } else if constexpr (std::is_integral_v<T>) {
        ReadInteger(j, key, v);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) Fail(key, "expected a number");
        const double d = j.get<double>();
        if constexpr (std::is_same_v<T, float>) {
            if (d > std::numeric_limits<float>::max() || d < std::numeric_limits<float>::lowest())
                Fail(key, "number out of range");
        }
        v = static_cast<T>(d);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) Fail(key, "expected a text");
        v = j.get<std::string>();
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        if (j.is_null())
            v.reset();
        else if (j.is_string())
            v = j.get<std::string>();
        else
            Fail(key, "expected a text or null");
    } else if constexpr (std::is_same_v<T, Tools::TimeSpan>) {
        if (!j.is_string()) Fail(key, "expected a time-span text");
        if (!Tools::TimeSpan::TryParse(j.get_ref<const std::string&>(), v))
            Fail(key, "not a valid time span");
    } else if constexpr (std::is_same_v<T, Tools::DateTime>) {
        if (!j.is_string()) Fail(key, "expected a date-time text");
        if (!Tools::DateTime::TryParseIso(j.get_ref<const std::string&>(), v))
            Fail(key, "not an ISO 8601 date-time");
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) Fail(key, "expected an array");
        T items;
        items.reserve(j.size());
        for (const auto& e : j) ReadValue(e, key, items.emplace_back());
        v = std::move(items);
    } else {
        static_assert(Record<T>, "no JSON form for this member type");
        if (!j.is_object()) Fail(key, "expected an object");
        ReadObject(j, v);
    }
}

// Parses `text` as JSON; throws ReadError when it is not JSON.
nlohmann::json Parse(std::string_view text);

template <Record T>
T Read(std::string_view text) {
    T record{};
    ReadObject(Parse(text), record);
    return record;
}

template <Record T>
void ReadInto(std::string_view text, T& record) {
    ReadObject(Parse(text), record);
}

// A member read by hand that must be there: throws ReadError when missing or invalid.
template <class T>
T Required(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end()) throw ReadError(std::string("key \"") + key + "\" missing");
    T v{};
    ReadValue(*it, key, v);
    return v;
}

}  // namespace Json
}  // namespace SerializedData
