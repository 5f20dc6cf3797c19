#pragma once
// The automation driver: one command per line, each answered with its output and
// a last line "ok" or "error: REASON". It speaks to the object tree through the
// normal input path, so taps are hit-tested like a finger's.
#include <deque>
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Backend.h"
#include "engine/Engine.h"

namespace app {

class Driver {
  public:
    // Lines come from `next`: it returns 1 with a line, 0 when none is there yet (only
    // when not blocking) and -1 at the end. Answers go to `out`.
    using Reader = std::function<int(std::string&, bool block)>;
    Driver(engine::Engine& e, Reader next, std::ostream& out);

    // After every frame: finishes what waits, then runs commands until one needs frames.
    // `block` lets the reader wait for a line (fast mode: time stands still meanwhile).
    void Step(bool block);
    // Pointer and key events the driver wants delivered in the next frame.
    std::vector<engine::InputEvent> TakeEvents();
    bool Finished() const { return finished_; }
    bool Idle() const { return state_ == State::Idle; }
    // Real seconds until the driver needs a frame: the end of a `wait`, else every frame
    // (it polls its lines, taps and `until` paths).
    double NextDueIn() const;

    // Runs one command line now (for tests); returns false if it has to wait frames.
    bool Execute(const std::string& line);

    static std::string Tree(engine::Engine& e, engine::Object* root);

  private:
    enum class State { Idle, Settling, Tapping, Waiting, Until };
    static constexpr double kSettleSeconds = 1;
    void Answer(const std::string& body, const std::string& error = "");
    engine::Object* Resolve(const std::string& path, std::string& error, bool mustBeActive);
    bool UntilMet();
    // Presses at the settled target's centre; false (answered) when something covers it.
    bool Press(engine::Object* o);

    engine::Engine& engine_;
    Reader next_;
    std::ostream& out_;
    std::vector<engine::InputEvent> events_;
    State state_ = State::Idle;
    int tapFrames_ = 0;
    engine::Vec2 tapAt_{};
    std::string tapPath_;
    engine::RectF tapRect_{};  // the target's rect in the last frame, while it settles
    double waitUntil_ = 0;
    std::string untilPath_;
    bool untilGone_ = false;  // `gone`: wait for the path to be missing or inactive
    bool finished_ = false;
};

// Splits a command line into words; double quotes group words ("Panel Find/Seat 1").
std::vector<std::string> SplitWords(const std::string& line);

}  // namespace app
