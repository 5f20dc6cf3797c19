#include "economy/Sfx.h"

#include "engine/Log.h"
#include "ui/SoundManager.h"

namespace Shop {

void PlaySfx(const std::string& tag, int index) {
    auto* sm = Manager::SoundManager::Instance;
    if (!sm) return;
    try {
        if (index == -2)
            sm->PlaySfx(tag);
        else
            sm->PlaySfxWithIndex(tag, index);
    } catch (const std::exception& e) {
        engine::Log::Warning(e.what());
    }
}

}  // namespace Shop
