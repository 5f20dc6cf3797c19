/*
 * Ties the "Ganj" action to an alert message; without a message box the tap does nothing.
 */
#include "economy/GanjAfarin.h"

#include "ui/MessageBox.h"

namespace Shop {

void GanjAfarin::Awake() {
    RegisterAction("Ganj", [this] { Ganj(); });
}

void GanjAfarin::Ganj() {
    if (auto* mb = Tools::MessageBox::Instance)
        mb->ShowMessage(kTease, Tools::MessageBox::MessageType::Alert, true);
}

}  // namespace Shop
