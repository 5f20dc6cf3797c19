/*
 * Copies the shared online-count text into a label on every update event while enabled, and once
 * on enabling to catch up with changes made while it was unsubscribed.
 */
#include "account/ShowClientsCount.h"

#include "account/DataManager.h"

namespace TcpClientKit {

void ShowClientsCount::ClientsCount() {
    if (text) text->SetText(Data::DataManager::OnlineClientsCountMessage);
}

void ShowClientsCount::OnEnable() {
    token = Data::DataManager::OnOnlineClientsCountUpdate().Add([this] { ClientsCount(); });
    ClientsCount();
}

void ShowClientsCount::OnDisable() {
    if (token) Data::DataManager::OnOnlineClientsCountUpdate().Remove(token);
    token = 0;
}

}  // namespace TcpClientKit
