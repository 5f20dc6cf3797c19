#pragma once
// How the desktop stand-ins for the phone's SDKs reach the services behind them (the
// reference server's ad inventory, store and analytics): named messages both ways. The
// app fills it with the game connection; tests give a scripted one.
#include <functional>
#include <string>

namespace platform {

class ServiceLink {
  public:
    virtual ~ServiceLink() = default;
    // False when nothing could be sent (no connection); the caller reports a failure.
    virtual bool Send(const std::string& name, const std::string& payload) = 0;
    // One handler per name; replies arrive on the main thread.
    virtual void On(const std::string& name, std::function<void(const std::string&)> handler) = 0;
};

}  // namespace platform
