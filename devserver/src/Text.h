// Small text and time helpers shared by the handlers: strict number parsing,
// Base64, UTF-8 checks, the wire forms of time spans, ticks and dates.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace devserver {

// Whole decimal text only ("12", "-3"); no spaces, no signs on unsigned, no overflow.
std::optional<int64_t> ParseInt(std::string_view text);

std::string Base64Encode(std::string_view bytes);
// Standard alphabet with padding; anything else (bad characters, bad length) gives nullopt.
std::optional<std::string> Base64Decode(std::string_view text);

bool IsValidUtf8(std::string_view text);
// Code points of `text`; a byte that starts no well-formed character becomes one U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);
std::string EncodeUtf8(char32_t c);
// Number of code points of valid UTF-8 text.
size_t Utf8Length(std::string_view text);
std::string_view TrimAscii(std::string_view text);
// The one rule for text other players see (nicknames, chat). nullopt when valid UTF-8
// `text` shows what it says; otherwise why not, for the log. Refused: C0/C1 controls
// (chat may hold tabs and line breaks, but no blank line), bidi embeddings, overrides and
// isolates, ALM, line/paragraph separators, private use, noncharacters, other format
// controls, tag characters outside a subdivision flag, a combining mark without a visible
// base or more than kMaxMarksPerBase on one, and text of nothing visible.
constexpr int kMaxMarksPerBase = 4;
std::optional<std::string_view> TextMisleads(std::string_view text, bool chat);
// Whether the rule's character table is in order (checked by the tests).
bool CharTableIsSorted();
// Persian digits (U+06F0..U+06F9) become ASCII digits; everything else stays.
std::string PersianDigitsToAscii(std::string_view text);
std::string AsciiDigitsToPersian(std::string_view text);
// Printable, bounded form of untrusted text for log lines.
std::string ForLog(std::string_view text, size_t max = 40);

// "[d.]hh:mm:ss" of a non-negative span; negative spans are written as zero.
std::string TimeSpanText(int64_t milliseconds);
// 100-ns ticks since 0001-01-01 of a Unix time in milliseconds (UTC).
int64_t TicksFromUnixMs(int64_t unixMs);
// "YYYY-MM-DDThh:mm:ss" (UTC, no zone suffix: the server's own clock).
std::string IsoTime(int64_t unixMs);

std::string HexEncode(std::string_view bytes);
std::string Sha256Hex(std::string_view bytes);
std::string HmacSha256Hex(std::string_view key, std::string_view message);
// Bytes from the system's random source.
std::string RandomBytes(size_t n);

}  // namespace devserver
