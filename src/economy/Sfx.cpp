/*
 * Plays a sound by tag: index -2, the default, goes to PlaySfxIfAny, while another index needs a
 * live SoundManager and has its exceptions logged.
 */
#include "economy/Sfx.h"

#include "engine/Log.h"
#include "ui/SoundManager.h"

namespace Shop {

void PlaySfx(const std::string& tag, int index) {
    if (index == -2) return Manager::SoundManager::PlaySfxIfAny(tag);
    auto* sm = Manager::SoundManager::Instance;
    if (!sm) return;
    try {
        sm->PlaySfxWithIndex(tag, index);
    } catch (const std::exception& e) {
        engine::Log::Warning(e.what());
    }
}

}  // namespace Shop
