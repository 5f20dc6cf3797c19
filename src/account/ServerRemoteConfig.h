#pragma once
// The desktop's remote configuration: the game server hands out the values its host
// configured ("GetRemoteConfig" answered by "RemoteConfig" with a JSON object of texts).
#include <map>
#include <string>

#include "platform/RemoteConfig.h"

namespace TcpClientKit {

class ServerRemoteConfig : public Platform::RemoteConfig {
  public:
    static ServerRemoteConfig& Shared();

    std::string GetString(const std::string& key, const std::string& defaultValue) const override;
    void Fetch() override;
    // One "RemoteConfig" payload; anything but an object of texts and numbers changes
    // nothing and is logged.
    void Receive(const std::string& payload);

  private:
    std::map<std::string, std::string> values;
};

}  // namespace TcpClientKit
