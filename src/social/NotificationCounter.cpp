/*
 * Counts unread messages and drives the badge's text and animation.
 */
#include "social/NotificationCounter.h"

#include <algorithm>
#include <string>

namespace Social {

void NotificationCounter::Awake() {
    instance = this;
}

void NotificationCounter::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void NotificationCounter::Increase() {
    // Only the step from 0 to 1 triggers the animation; later messages just change the number.
    if (count == 0 && animator) animator->SetTrigger("Show");
    ++count;
    // The limit applies to the text alone: at 120 the badge reads 99 while count stays 120.
    if (text) text->SetText(std::to_string(std::min(count, 99)));
}

void NotificationCounter::HideAndReset() {
    count = 0;
    if (text) text->SetText("0");
    if (animator && animator->CurrentState() != "Hide") animator->SetTrigger("Hide");
}

}  // namespace Social
