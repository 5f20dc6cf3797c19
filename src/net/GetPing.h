#pragma once
// A round-trip diagnostic: ICMP echoes to a configured address, one new
// measurement per physics step while fewer than the bound are waiting.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "net/NetSettings.h"

namespace TcpClientKit {

// Sends echoes and collects answers; the system one uses an unprivileged
// ICMP socket, tests use a scripted one.
class IPinger {
  public:
    virtual ~IPinger() = default;
    // False with a reason when echoes cannot be sent at all.
    virtual bool Open(const std::string& address, std::string& error) = 0;
    virtual bool SendEcho(std::uint16_t sequence) = 0;
    // Sequence numbers answered since the last call.
    virtual std::vector<std::uint16_t> TakeAnswers() = 0;
};

std::unique_ptr<IPinger> MakeSystemPinger();

class GetPing : public engine::Component {
  public:
    std::string serverIp = NetSettings::Current().host;
    std::int32_t ping_time = 0;
    int maxInFlight = NetSettings::Current().pingMaxInFlight;
    double timeoutSeconds = NetSettings::Current().pingTimeoutSeconds;

    // Replaces the system pinger (before the component is enabled).
    void SetPinger(std::unique_ptr<IPinger> p) { pinger = std::move(p); }
    int InFlight() const { return static_cast<int>(waiting.size()); }
    bool Available() const { return available; }

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

  private:
    engine::Routine Measure(std::uint16_t sequence);
    void Collect();

    std::unique_ptr<IPinger> pinger;
    bool available = false;
    std::uint16_t nextSequence = 0;
    struct Sent {
        std::chrono::steady_clock::time_point at;
        double unscaledAt;  // engine time, for the time-out
    };
    // Sequence → send time; answered ones also appear in `answered` with their time.
    std::map<std::uint16_t, Sent> waiting;
    std::map<std::uint16_t, std::chrono::steady_clock::time_point> answered;
};

}  // namespace TcpClientKit
