/*
 * Turns the place word into a number that picks the panel's title and star colour.
 */
#include "game/EndLevel.h"

namespace Manager::Game {

int EndLevel::Place(const std::string& rankText) {
    static const char* const words[] = {"اول", "دوم", "سوم", "چهارم"};
    for (int i = 0; i < 4; ++i)
        if (rankText == words[i]) return i + 1;
    // Matching is exact, so an empty text or an extra space also ends here.
    return 0;
}

void EndLevel::ShowPlace(const std::string& rankText) {
    struct Look {
        const char* title;
        engine::Color star;
    };
    // Indexed by Place's result, so the order is fixed: the third word returns 3 and picks bronze.
    static const Look looks[] = {
        {"بازی تموم شد!", {0.96f, 0.72f, 0.20f, 1}},     // a place the server did not name
        {"آفرین! اول شدی", {0.96f, 0.72f, 0.20f, 1}},    // gold
        {"خوب بود! دوم شدی", {0.70f, 0.74f, 0.80f, 1}},  // silver
        {"سوم شدی، بد نبود", {0.80f, 0.52f, 0.30f, 1}},  // bronze
        {"این دفعه نشد، دوباره بزن بریم!", {0.55f, 0.56f, 0.62f, 1}},  // grey
    };
    const Look& l = looks[Place(rankText)];
    if (title) title->SetText(l.title);
    if (thumb) thumb->SetColor(l.star);
}

}  // namespace Manager::Game
