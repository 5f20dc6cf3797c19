#pragma once
// Brings a dropped link back by itself: tries again at once and then with growing,
// jittered waits, signs in again, and sends what waited meanwhile. Only when the link
// stays away past the give-up time, or the server refuses the sign-in, does the player
// get the restart panel. An idle close waits for the player's next touch or key instead.
#include <optional>
#include <random>

#include "engine/Component.h"
#include "engine/Event.h"

namespace TcpClientKit {

class Reconnector : public engine::Component {
  public:
    enum class State { Up, Reconnecting, Idle, Failed };

    static inline Reconnector* Instance = nullptr;
    static State Current() { return state; }
    // The idle supervisor is about to close the link: the player is told why, and the
    // next touch or key reconnects.
    static void ClosingForIdle();
    // The wait before try `n` (1 = the first after the immediate one), jitter included.
    double Backoff(int n);

  protected:
    void Start() override;
    void Update() override;
    double UpdateDueIn() const override { return kOnOtherFrames; }
    void OnDestroy() override;

  private:
    enum class Answer { None, Accepted, Refused };

    void Lost();
    void Begin();
    engine::Routine Retry();
    void Back();
    void GiveUp(const std::string& why);

    static inline State state = State::Up;
    Answer answer = Answer::None;
    bool waitingForAnswer = false;
    bool keeping = false;  // the outbox is on: the link has been up
    double since = 0;      // unscaled time of the drop
    std::mt19937 random{std::random_device{}()};
    engine::RoutineHandle retry;
    engine::Event<>::Token lostToken = 0;
};

}  // namespace TcpClientKit
