/*
 * Loads the category and pair lists that the match rules name, and defines the normal form in
 * which entries and answers meet. Load checks each entry as it reads it and files category words
 * by index under their normalised first letter; the lookups of Category then work from those
 * tables. A bad entry or an unreadable file throws, so a caller gets either a bank whose lists all
 * passed or none.
 */
#include "match/Words.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace devserver::match {

namespace {

// The Persian alphabet of 32 letters, in order.
constexpr std::u32string_view kAlphabet =
    U"\u0627\u0628\u067e\u062a\u062b\u062c\u0686\u062d\u062e\u062f\u0630\u0631\u0632\u0698"
    U"\u0633\u0634\u0635\u0636\u0637\u0638\u0639\u063a\u0641\u0642\u06a9\u06af\u0644\u0645"
    U"\u0646\u0648\u0647\u06cc";

// Blank lines are kept, so that Load can count lines and name the right one in an error. One
// trailing carriage return is dropped, which lets files with Windows line ends read the same.
std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string Trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    // A line of only blanks becomes empty, which Load skips.
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

}  // namespace

// Each code point is mapped, dropped or copied on its own. The continue statements inside the
// switch go on to the next character of the loop; only the default case reaches the range tests
// below. The result can be empty, for example for cells that hold nothing but NUL, so callers must
// check before using front().
std::u32string Normalise(std::u32string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        switch (c) {
            case U'\u064A':  // Arabic yeh
            case U'\u0649':  // alef maksura
            case U'\u0626':  // yeh with hamza
                out.push_back(U'\u06CC');
                continue;
            case U'\u0643':  // Arabic kaf
                out.push_back(U'\u06A9');
                continue;
            case U'\u0629':  // teh marbuta
            case U'\u06C0':  // heh with yeh above
            case U'\u06C1':  // heh goal
                out.push_back(U'\u0647');
                continue;
            case U'\u0622':  // alef with madda
            case U'\u0623':
            case U'\u0625':
            case U'\u0671':
                out.push_back(U'\u0627');
                continue;
            case U'\u0624':
                out.push_back(U'\u0648');
                continue;
            case U'\u0621':  // lone hamza
            case U'\u0640':  // tatweel
            case U'\u0670':  // superscript alef
            case U'\u200B':
            case U'\u200C':  // zero-width non-joiner
            case U'\u200D':
            case U'\u200E':
            case U'\u200F':
            case U'\uFEFF':
            case U'\u00A0':
            case U'\u0000':
                continue;
            default:
                break;
        }
        // Dropping the combining marks makes both ways of writing a letter equal: U+0623, and
        // U+0627 followed by the mark U+0654, both end as U+0627.
        if (c >= U'\u064B' && c <= U'\u065F') continue;  // harakat and hamza marks
        if (c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || (c >= 0x2000 && c <= 0x200A) ||
            c == 0x202F || c == 0x3000)
            continue;
        out.push_back(c);
    }
    return out;
}

std::string Normalise(std::string_view utf8) {
    return EncodeUtf8(Normalise(DecodeUtf8(utf8)));
}

// Takes only the 32 letters themselves. Arabic yeh or kaf fails here unless the text was
// normalised first.
bool IsPersianLetter(char32_t c) {
    return kAlphabet.find(c) != std::u32string_view::npos;
}

// Tests the text as written, before Normalise, so a list line spelt with Arabic yeh or kaf is
// rejected instead of silently converted. At least one real letter is required, which also means
// that the normal form of an accepted word is never empty.
bool IsListWord(std::u32string_view word) {
    if (word.empty() || word.front() == U' ' || word.back() == U' ') return false;
    bool letter = false;
    for (char32_t c : word) {
        if (IsPersianLetter(c) || c == U'\u0622' || c == U'\u0626') {
            letter = true;
        } else if (c != U'\u200C' && c != U' ') {
            return false;
        }
    }
    return letter;
}

size_t Category::CountFor(char32_t letter) const {
    auto it = byLetter.find(letter);
    return it == byLetter.end() ? 0 : it->second.size();
}

// The pointers lead into `words`, so they hold only while the category stays in place and
// unchanged. A letter without entries gives an empty list.
std::vector<const std::string*> Category::For(char32_t letter) const {
    std::vector<const std::string*> out;
    auto it = byLetter.find(letter);
    if (it == byLetter.end()) return out;
    for (size_t i : it->second) out.push_back(&words[i]);
    return out;
}

// `letter` must be in normal form itself. An answer that starts with آ is compared as starting
// with ا, so asking with آ would match nothing. The empty check has to come before front().
bool Category::Accepts(std::string_view answer, char32_t letter) const {
    std::u32string n = Normalise(DecodeUtf8(answer));
    return !n.empty() && n.front() == letter && normal.count(n) > 0;
}

// Keys are not checked for repeats at loading; with two equal ones the first category is found.
const Category* WordBank::Find(std::string_view key) const {
    for (const auto& c : categories_)
        if (c.key == key) return &c;
    return nullptr;
}

bool WordBank::Askable(const Category& c, char32_t letter) const {
    return c.CountFor(letter) >= minWords_;
}

WordBank WordBank::Load(const std::string& dir, const nlohmann::json& rules) {
    WordBank bank;
    bank.offered_ = DecodeUtf8(rules.at("letters").get<std::string>());
    bank.keyboard_ = DecodeUtf8(rules.at("keyboard").get<std::string>());
    bank.minWords_ = rules.value("minWordsPerLetter", 2);
    if (bank.keyboard_.size() > 32) throw std::runtime_error("keyboard: more than 32 letters");
    // Both strings are compared as the rules write them, without Normalise.
    for (char32_t c : bank.offered_)
        if (bank.keyboard_.find(c) == std::u32string::npos)
            throw std::runtime_error("letters: an offered letter is not on the keyboard");
    for (const auto& entry : rules.at("categories")) {
        Category c;
        c.key = entry.at("key").get<std::string>();
        c.caption = entry.at("caption").get<std::string>();
        c.everyLetter = entry.value("everyLetter", false);
        std::string path = dir + "/" + entry.at("file").get<std::string>();
        int lineNo = 0;
        for (const auto& raw : ReadLines(path)) {
            // Counted before blank and comment lines are skipped, so the number matches the file.
            ++lineNo;
            std::string w = Trimmed(raw);
            if (w.empty() || w[0] == '#') continue;
            std::u32string u = DecodeUtf8(w);
            if (!IsListWord(u))
                throw std::runtime_error(path + ":" + std::to_string(lineNo) +
                                         ": not a Persian word");
            std::u32string n = Normalise(u);
            // The keyboard is checked against the normal form: a word with آ needs only ا there,
            // and spaces and non-joiners need no key.
            for (char32_t ch : n)
                if (bank.keyboard_.find(ch) == std::u32string::npos)
                    throw std::runtime_error(path + ":" + std::to_string(lineNo) +
                                             ": a letter the keyboard lacks");
            // Duplicates are judged by normal form too, so two entries that differ only by a
            // space, or by آ against ا, stop the loading.
            if (!c.normal.insert(n).second)
                throw std::runtime_error(path + ":" + std::to_string(lineNo) + ": duplicate");
            // The size before the push is the index the word is about to get, so this line must
            // stay ahead of the next one.
            c.byLetter[n.front()].push_back(c.words.size());
            c.words.push_back(w);
        }
        bank.categories_.push_back(std::move(c));
    }
    // The pair lists are optional; without the key the bank has none.
    for (const auto& file : rules.value("pairLists", nlohmann::json::array())) {
        std::string path = dir + "/" + file.get<std::string>();
        std::vector<Pair> list;
        int lineNo = 0;
        for (const auto& raw : ReadLines(path)) {
            ++lineNo;
            std::string line = Trimmed(raw);
            if (line.empty() || line[0] == '#') continue;
            size_t comma = line.find(',');
            // Exactly one comma is allowed. A line such as "a,b,c" fails here, while one with an
            // empty half fails the word test below.
            if (comma == std::string::npos || line.find(',', comma + 1) != std::string::npos)
                throw std::runtime_error(path + ":" + std::to_string(lineNo) +
                                         ": expected two words separated by one comma");
            Pair p{Trimmed(line.substr(0, comma)), Trimmed(line.substr(comma + 1))};
            if (!IsListWord(DecodeUtf8(p.first)) || !IsListWord(DecodeUtf8(p.second)))
                throw std::runtime_error(path + ":" + std::to_string(lineNo) +
                                         ": not a Persian word");
            list.push_back(std::move(p));
        }
        bank.pairLists_.push_back(std::move(list));
    }
    return bank;
}

}  // namespace devserver::match
