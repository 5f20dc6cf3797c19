/*
 * Drives two independent parts of the loading screen. LoadingControls shows one of two pens and
 * plays its animation, while LoadingHandler hides the report button until a delay has passed and
 * then reports the tenths read from Loading.
 */
#include "account/LoadingControls.h"

#include <random>
#include <string>

#include "account/Account.h"
#include "account/Loading.h"
#include "engine/Controls.h"
#include "ui/MessageBox.h"

namespace Initialize {

void LoadingControls::Start() {
    if (forcedPick >= 0) {
        picked = forcedPick;
    } else {
        std::random_device rd;
        // Both bounds are inclusive, hence the minus one. A count of 0 or less would make an
        // invalid range, so it picks 0 instead.
        picked = aniamtionNumber > 0
                     ? std::uniform_int_distribution<int>(0, aniamtionNumber - 1)(rd)
                     : 0;
    }
    static const char* states[] = {"PenAnimation", "ZzAnimation"};
    for (int i = 0; i < 2; ++i) {
        if (pens[i]) pens[i]->SetActive(i == picked);
        if (i == picked && animators[i]) animators[i]->Play(states[i]);
    }
}

void LoadingHandler::Awake() {
    RegisterAction("SendErrorReport", [this] { SendErrorReport(); });
}

void LoadingHandler::Start() {
    if (ErrorReportButton) ErrorReportButton->SetActive(false);
    StartRoutine(ShowLater());
}

engine::Routine LoadingHandler::ShowLater() {
    co_await engine::Seconds{kDelaySeconds};
    if (ErrorReportButton) ErrorReportButton->SetActive(true);
}

void LoadingHandler::SendErrorReport() {
    // -1 marks a report made while no Loading instance exists.
    const int tenths = Loading::Instance ? Loading::Instance->Tenths() : -1;
    Server::Account::SendErrorReport("", "loading stopped at " + std::to_string(tenths) + "/10");
    // Disabling the button after a press keeps the same stop from being reported repeatedly.
    if (ErrorReportButton)
        if (auto* b = ErrorReportButton->GetComponent<engine::Button>()) b->SetInteractable(false);
    if (auto* mb = Tools::MessageBox::Instance)
        mb->ShowMessage("گزارش خطا فرستاده شد. ممنون!", Tools::MessageBox::MessageType::Normal);
}

}  // namespace Initialize
