/*
 * Builds a round's categories, keyboard pool, level, given letters and time from either a
 * structured round or a single line of text, and answers whether a word fits a caption. FromText
 * cuts the line with Split and passes the pieces through Number and OneLetter, which throw
 * std::invalid_argument on malformed input, so no half-read round is returned. Both ways fill
 * Captions in the same order as categoriesList.
 */
#include "game/jadid/CategoryDataJadidMode.h"

#include <charconv>
#include <stdexcept>

#include "input/Utf16.h"

namespace Categories {

namespace {

// Empty pieces are kept and the result has at least one entry: "a,,b" gives three pieces, and an
// empty text gives one empty piece.
std::vector<std::string> Split(const std::string& s, char at) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t i = s.find(at, from);
        parts.push_back(s.substr(from, i == std::string::npos ? std::string::npos : i - from));
        if (i == std::string::npos) return parts;
        from = i + 1;
    }
}

std::int32_t Number(const std::string& s, const char* what) {
    std::int32_t v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The end pointer must reach the end of the text, so "12x" fails as surely as an empty or
    // overflowing number.
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
        throw std::invalid_argument(std::string(what) + " \"" + s + "\" is not a number");
    return v;
}

char16_t OneLetter(const std::string& s) {
    const std::u16string u = UI::Input::ToUtf16(s);
    // Counted after conversion to UTF-16, because one Persian letter takes several bytes in UTF-8.
    if (u.size() != 1) throw std::invalid_argument("a given letter must be one letter");
    return u[0];
}

}  // namespace

bool JadidWordData::Contain(const std::string& value) const {
    for (const auto& w : wordsList)
        if (w == value) return true;
    return false;
}

CategoryDataJadidMode::CategoryDataJadidMode(const SerializedData::JadidRound& round) {
    Id = round.Id;
    for (const auto& r : round.Rows) {
        categoriesList.emplace_back(r.Caption.value_or(""), r.Words, r.Lengths);
        Captions.push_back(r.Caption.value_or(""));
    }
    WordsList = round.Pool.value_or("");
    Level = round.Level;
    for (const auto& h : round.Helps)
        HelpsList.push_back({OneLetter(h.Letter.value_or("")), h.Number});
    GameTime = round.Seconds;
}

// Reads rows, then a header: "c>ab,cd>25/|xyz,3,a 1!b 2:60" gives caption c with words ab and cd
// and lengths 25, pool xyz, level 3, given letters a with 1 and b with 2, and 60 as the time.
CategoryDataJadidMode CategoryDataJadidMode::FromText(const std::string& text) {
    const auto parts = Split(text, '|');
    if (parts.size() < 2) throw std::invalid_argument("no header after '|'");
    CategoryDataJadidMode d;
    for (const auto& piece : Split(parts[0], '/')) {
        // Passes over the empty piece after a closing '/'; even the shortest readable row, such as
        // ">>5", has three characters.
        if (piece.size() <= 2) continue;
        const auto fields = Split(piece, '>');
        if (fields.size() < 3) throw std::invalid_argument("a row without caption>words>lengths");
        d.categoriesList.emplace_back(fields[0], Split(fields[1], ','),
                                      Number(fields[2], "lengths"));
        d.Captions.push_back(fields[0]);
    }
    const auto header = Split(parts[1], ',');
    if (header.size() < 3) throw std::invalid_argument("header without pool, level and time");
    d.WordsList = header[0];
    d.Level = Number(header[1], "level");
    const auto colon = header[2].rfind(':');
    if (colon == std::string::npos) throw std::invalid_argument("no round time after ':'");
    d.GameTime = Number(header[2].substr(colon + 1), "round time");
    for (const auto& help : Split(header[2].substr(0, colon), '!')) {
        const auto space = help.find(' ');
        if (space == std::string::npos)
            throw std::invalid_argument("a given letter without its number");
        d.HelpsList.push_back(
            {OneLetter(help.substr(0, space)), Number(help.substr(space + 1), "given letter")});
    }
    return d;
}

bool CategoryDataJadidMode::Contain(const std::string& caption, const std::string& value) const {
    // The search goes on after a caption matches without the word, so rows that share a caption
    // are all tried.
    for (const auto& c : categoriesList)
        if (c.Caption() == caption && c.Contain(value)) return true;
    return false;
}

}  // namespace Categories
