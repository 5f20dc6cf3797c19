#pragma once
// The ad provider switch and ad network A's start-up, and the request cycle every
// placement of ad network A runs: request, and on an error request again, at most ten
// failing requests in a row.
#include <functional>
#include <memory>
#include <string>

#include "engine/Component.h"

namespace Ads {

// Which network serves; the names of its values are the providers' words in "AdsData".
enum class AdService { B = 0, A = 1 };

class AdManager : public engine::Component {
  public:
    static inline AdManager* Instance = nullptr;
    static inline AdService AdProvider = AdService::B;
    // The layout's starting provider (a setting).
    AdService adProvider = AdService::B;
    std::string TypeName() const override { return "AdManager"; }

    static const std::string& Word(AdService s);
    static AdService FromWord(const std::string& word);

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }
};

// Ad network A's request cycle for one zone. Callbacks stop when the cycle is destroyed.
class RequestCycleA {
  public:
    enum class Kind { NativeBanner, RewardedVideo };
    static constexpr int kMaxFailures = 10;

    RequestCycleA(Kind kind, std::string zone, std::string owner);
    ~RequestCycleA() { *alive_ = false; }
    RequestCycleA(const RequestCycleA&) = delete;
    RequestCycleA& operator=(const RequestCycleA&) = delete;

    // Called with the response id of each answer.
    std::function<void(const std::string& responseId)> onAnswer;
    void Request();

    std::string responseId;  // of the last answer
    int requestCounter = 0;  // consecutive failed requests
    bool loaded = false;     // an answer is ready and not yet shown
    int requestsSent = 0;
    const std::string& Zone() const { return zone_; }

  private:
    Kind kind_;
    std::string zone_, owner_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Ads
