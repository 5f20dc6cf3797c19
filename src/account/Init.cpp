/*
 * Requests keep-awake before loading scene 1, or does nothing without a current engine;
 * DontDestroy marks its own object.
 */
#include "account/Init.h"

#include "engine/Engine.h"
#include "engine/Object.h"

namespace Initialize {

void Init::Start() {
    if (auto* e = engine::Engine::Current()) {
        e->GetBackend().SetKeepAwake(true);
        e->LoadScene(1);
    }
}

void DontDestroy::Awake() {
    gameObject().SetDontDestroyOnLoad(true);
}

}  // namespace Initialize
