/*
 * Lights the rows of the score table one after another. ToBeDisplayed starts a row's routine,
 * which takes the highlight from the previous row and, after a second wait, starts the row in
 * nextItem. ScoreboardManager::BlurCleared stops the chain, and the last row sets it before its
 * final wait.
 */
#include "game/ScoreboardItem.h"

#include "game/ScoreboardManager.h"

namespace UI::Scoreboard {

std::vector<std::string> ScoreboardItem::Answers() const {
    std::vector<std::string> out;
    // A missing cell gives an empty text, so indexes still match the seats.
    for (auto* t : answers) out.push_back(t ? t->GetText() : std::string());
    return out;
}

void ScoreboardItem::SetAnswers(const std::vector<std::string>& texts) {
    for (std::size_t i = 0; i < texts.size() && i < answers.size(); ++i)
        if (answers[i]) answers[i]->SetText(texts[i]);
}

void ScoreboardItem::SetHighlight(bool on) {
    highlight = on;
    if (highlightImage) highlightImage->SetColor({1, 1, 1, on ? 1.0f : 0.0f});
}

void ScoreboardItem::ToBeDisplayed(ScoreboardItem* prevItem) {
    if (IsActiveAndEnabled()) StartRoutine(Step(prevItem));
}

engine::Routine ScoreboardItem::Step(ScoreboardItem* prevItem) {
    using Manager::Game::ScoreboardManager;
    // With the default 0.4 and 0.3 seconds, the next row starts 0.7 seconds after this one.
    co_await engine::Seconds{delayNextShowStep1};
    if (ScoreboardManager::BlurCleared) co_return;
    if (prevItem) prevItem->SetHighlight(false);
    SetHighlight(true);
    co_await engine::Seconds{delayNextShowStep2};
    if (ScoreboardManager::BlurCleared) co_return;
    if (nextItem) {
        nextItem->ToBeDisplayed(this);
        co_return;
    }
    ScoreboardManager::BlurCleared = true;
    co_await engine::Seconds{10};
    if (auto* m = ScoreboardManager::Instance) m->RevealEnded();
}

}  // namespace UI::Scoreboard
