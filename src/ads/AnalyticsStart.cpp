/*
 * Initializes the analytics service on start, if one is installed.
 */
#include "ads/AnalyticsStart.h"

#include "platform/Services.h"

namespace Ads {

void AnalyticsStart::Start() {
    if (auto* a = platform::Services::Analytics()) a->Initialize();
}

}  // namespace Ads
