/*
 * Supplies the parts of the JSON reader and writer that need no templates: escaping for the
 * writer; key lookup, parsing and error reporting for the reader. Parser exceptions are turned
 * into ReadError, the type Fail throws too, so callers can handle bad input in one place.
 */
#include "account/Json.h"

#include "engine/Utf8.h"

namespace SerializedData::Json {

void AppendString(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t run = 0;  // start of the bytes to copy unchanged
    std::size_t i = 0;
    // Unchanged bytes are copied in runs. Each escape first flushes the pending run, then moves
    // its start past the escaped byte; for a"b that copies a, writes the escape, and leaves b to
    // the last flush.
    auto flush = [&](std::size_t upTo) { out.append(s.data() + run, upTo - run); };
    while (i < n) {
        const unsigned char c = p[i];
        if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
            ++i;
            continue;
        }
        if (c < 0x80) {
            flush(i);
            switch (c) {
                case '"':
                    out.append("\\\"");
                    break;
                case '\\':
                    out.append("\\\\");
                    break;
                case '\b':
                    out.append("\\b");
                    break;
                case '\f':
                    out.append("\\f");
                    break;
                case '\n':
                    out.append("\\n");
                    break;
                case '\r':
                    out.append("\\r");
                    break;
                case '\t':
                    out.append("\\t");
                    break;
                default:
                    out.append("\\u00");
                    out.push_back(kHex[c >> 4]);
                    out.push_back(kHex[c & 15]);
            }
            run = ++i;
            continue;
        }
        // A multi-byte character: copy when well formed, else one U+FFFD per byte.
        if (const auto ch = engine::Utf8::Read(s, i); ch.valid) {
            i += ch.length;
        } else {
            flush(i);
            out.append("\xEF\xBF\xBD");
            // Moves on by one byte, so a valid character right after a broken one is still
            // recognized.
            run = ++i;
        }
    }
    flush(n);
    out.push_back('"');
}

// Expects an object, which ReadObject checks beforehand.
nlohmann::json::const_iterator FindIgnoringCase(const nlohmann::json& j, std::string_view key) {
    auto exact = j.find(key);
    if (exact != j.end()) return exact;
    // Changes ASCII letters alone, independent of the locale; other bytes must match exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        // Equal lengths also keep key[i] within bounds below.
        if (k.size() != key.size()) continue;
        bool same = true;
        for (std::size_t i = 0; same && i < k.size(); ++i) same = lower(k[i]) == lower(key[i]);
        if (same) return it;
    }
    return j.end();
}

void Fail(std::string_view key, std::string_view what) {
    // An empty key stands for the document as a whole, so the message names no member.
    if (key.empty()) throw ReadError(std::string(what));
    throw ReadError("key \"" + std::string(key) + "\": " + std::string(what));
}

nlohmann::json Parse(std::string_view text) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw ReadError(std::string("not JSON: ") + e.what());
    }
}

}  // namespace SerializedData::Json
