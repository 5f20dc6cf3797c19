#pragma once
// A classic round's categories, built from the "GameData" record.
#include "game/classic/ClassicRecords.h"
#include "input/CategoryData.h"
#include "input/Utf16.h"

namespace Categories {

class CategoryDataNostalojiMode : public CategoryData {
  public:
    CategoryDataNostalojiMode() = default;
    // Throws std::out_of_range when a word has no caption or the first word is empty.
    explicit CategoryDataNostalojiMode(const SerializedData::CategoryMiniDataNostaloji& data) {
        KeyboardLetters = data.KeyboardLetters.value_or("");
        gameTime = data.RoundTime;
        for (std::size_t i = 0; i < data.Words.size(); ++i)
            categoriesList.emplace_back(data.Captions.at(i),
                                        std::vector<std::string>{data.Words[i]});
        const std::u16string first = UI::Input::ToUtf16(data.Words.at(0));
        FirstLetter = first.at(0);
    }
};

}  // namespace Categories
