#include "ui/CircleChart.h"

#include <charconv>
#include <cmath>
#include <string>

#include "engine/Object.h"

namespace UI {
namespace {

// The float's shortest text that reads back as the same value ("25", "33.333332").
std::string FloatText(float f) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, res.ptr);
}

}  // namespace

void CircleChart::ChangeValue(int equalsCount, int loseCount, int winCount) {
    values = {equalsCount, loseCount, winCount};
    Redraw();
}

std::array<float, 3> CircleChart::Percents() const {
    const float sum = static_cast<float>(values[0] + values[1] + values[2]);
    std::array<float, 3> p{};
    for (int i = 0; i < 3; ++i) p[i] = static_cast<float>(values[i]) * 100.0f / sum;
    return p;
}

void CircleChart::Redraw() {
    const auto percent = Percents();
    // With no games every share is 0/0; the ring and labels keep what they show.
    if (std::isnan(percent[0])) return;
    float running = 0;
    for (std::size_t i = 0; i + 1 < circlesImage.size() && i < percent.size(); ++i) {
        running += percent[i];
        if (circlesImage[i]) circlesImage[i]->SetFillAmount(running / 100);
    }
    float before = 0;
    for (std::size_t j = 0; j < circleText.size() && j < percent.size(); ++j) {
        engine::Text* label = circleText[j];
        const float a = (before + percent[j] / 2) * 6.3f / 100;
        before += percent[j];
        if (!label) continue;
        // Our rings fill clockwise from the top, so the angle runs from there too.
        const float t = a - dif + 6.2831853f;
        label->gameObject().SetAnchoredPosition(
            {centerPoint.x + r * std::sin(t), centerPoint.y - r * std::cos(t)});
        label->SetText(FloatText(percent[j]));
        label->gameObject().SetActive(percent[j] != 0);
    }
}

}  // namespace UI
