#pragma once
// Analytics on the desktop: every event is a JSON line in the data directory's
// analytics.jsonl and goes to the reference server; remote values come from the
// server's settings.
#include <map>
#include <string>

#include "platform/Analytics.h"
#include "platform/ServiceLink.h"

namespace platform::desktop {

class DesktopAnalytics : public IAnalytics {
  public:
    DesktopAnalytics(ServiceLink& link, std::string file) : link_(link), file_(std::move(file)) {}
    void Initialize() override;
    void SendBusinessEvent(const BusinessEvent& e) override;
    void SendAdEvent(const AdEvent& e) override;
    std::string RemoteValue(const std::string& key, const std::string& def) const override;

  private:
    void Write(const std::string& jsonLine);
    ServiceLink& link_;
    std::string file_;
    std::map<std::string, std::string> remote_;
};

}  // namespace platform::desktop
