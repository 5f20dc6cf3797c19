/*
 * Turns the speed mode's JSON payload into round data: the header first, then the letters given in
 * advance, then the categories. The small readers fetch one member each and throw a message naming
 * it when it is missing or of the wrong type, so Parse can use their results directly. Each row is
 * stored twice, in the base class's list for access by position and in the word index that answers
 * Contain.
 */
#include "game/CategoryDataSpeedMode.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "input/Utf16.h"

namespace Categories {

namespace {

using nlohmann::json;

const json& Member(const json& o, const std::string& key, const std::string& where) {
    if (!o.is_object() || !o.contains(key))
        throw std::runtime_error(where + " has no \"" + key + "\"");
    // Reached only with the key present: on a const object operator[] cannot insert a missing key,
    // and its behaviour is then undefined.
    return o[key];
}

std::string String(const json& o, const std::string& key, const std::string& where) {
    const json& v = Member(o, key, where);
    if (!v.is_string()) throw std::runtime_error(where + "/" + key + " is not text");
    return v.get<std::string>();
}

long long Integer(const json& o, const std::string& key, const std::string& where) {
    const json& v = Member(o, key, where);
    // A value written as 4.0 is parsed as floating point and refused; 4 passes.
    if (!v.is_number_integer())
        throw std::runtime_error(where + "/" + key + " is not a whole number");
    return v.get<long long>();
}

}  // namespace

// No accepted code exceeds 0x06D5, so Parse can narrow one to char16_t without loss. 0x06CC passes
// in the range from 0x0671, while 0x0661 falls between two ranges and fails.
bool IsLetterCode(long long c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0x0620 && c <= 0x064A) ||
           (c >= 0x0671 && c <= 0x06D3) || c == 0x06D5;
}

CategoryDataSpeedMode CategoryDataSpeedMode::Parse(std::string_view text) {
    // With exceptions turned off, malformed text comes back as a discarded value and shares the
    // error for a payload that is not an object.
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        throw std::runtime_error("GameData is not a JSON object");
    CategoryDataSpeedMode d;
    const json& header = Member(j, "header", "GameData");
    d.KeyboardLetters = String(header, "keyboardLetters", "header");
    d.Level = static_cast<std::int32_t>(Integer(header, "level", "header"));
    const std::string time = String(header, "roundTime", "header");
    if (!Tools::TimeSpan::TryParse(time, d.gameTime))
        throw std::runtime_error("header/roundTime \"" + time + "\" is not a time span");

    const json& helps = Member(j, "helps", "GameData");
    if (!helps.is_object()) throw std::runtime_error("helps is not an object");
    // Entries are found by number, so two helps must be named "helpDataLetters 0" and
    // "helpDataLetters 1"; a gap fails the lookup. An empty object is accepted and gives no helps.
    for (std::size_t i = 0; i < helps.size(); ++i) {
        const std::string name = "helpDataLetters " + std::to_string(i);
        const json& h = Member(helps, name, "helps");
        const long long letter = Integer(h, "letter", name);
        if (!IsLetterCode(letter))
            throw std::runtime_error(name + "/letter " + std::to_string(letter) +
                                     " is not a letter");
        const long long at = Integer(h, "indexOf", name);
        if (at < 0 || at > INT32_MAX) throw std::runtime_error(name + "/indexOf is out of range");
        d.HelpsList.push_back({static_cast<char16_t>(letter), static_cast<std::int32_t>(at)});
    }

    const json& rows = Member(j, "rows", "GameData");
    if (!rows.is_object() || rows.empty())
        throw std::runtime_error("rows is not a list of categories");
    // Counting through the names keeps numeric order; iterating the object would go by sorted key
    // and put "row 10" before "row 2".
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string name = "row " + std::to_string(i);
        const json& r = Member(rows, name, "rows");
        std::string caption = String(r, "caption", name);
        const json& words = Member(r, "words", name);
        if (!words.is_array() || words.empty())
            throw std::runtime_error(name + "/words is not a list of words");
        std::vector<std::string> list;
        for (const auto& w : words) {
            if (!w.is_string()) throw std::runtime_error(name + "/words holds something not text");
            list.push_back(w.get<std::string>());
        }
        if (list[0].empty()) throw std::runtime_error(name + " has an empty first word");
        // Must run before the next line, which moves caption and list away.
        d.index.Add(caption, list);
        d.categoriesList.emplace_back(std::move(caption), std::move(list));
    }
    // Comes from the last row, not the first. The checks above ensure at least one row, so the
    // subtraction cannot wrap, and a first word that is not empty.
    d.FirstLetter = d.FirstWord(d.categoriesList.size() - 1).at(0);
    return d;
}

// An index past the end gives an empty word, where the base class's operator[] throws.
std::u16string CategoryDataSpeedMode::FirstWord(std::size_t i) const {
    if (i >= categoriesList.size() || categoriesList[i].WordsList().empty()) return {};
    return UI::Input::ToUtf16(categoriesList[i].WordsList()[0]);
}

}  // namespace Categories
