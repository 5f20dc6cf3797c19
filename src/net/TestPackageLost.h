#pragma once
// A connection test: a stream of growing random "Test" messages, 0.1 s apart.
#include <cstdint>
#include <random>
#include <string>

#include "engine/Component.h"
#include "engine/Graphic.h"
#include "engine/Object.h"

namespace TcpClientKit {

class TestPackageLost : public engine::Component {
  public:
    static constexpr int FirstLength = 5;
    static constexpr int MaxLength = 1024;
    static constexpr double Interval = 0.1;

    engine::Object* panel = nullptr;
    engine::Text* messageText = nullptr;
    engine::Text* countText = nullptr;

    void StartTest();
    int Sent() const { return sent; }
    int Length() const { return length; }
    // A random text of ASCII letters, digits and a few punctuation marks
    // (never the terminator's "<").
    std::string RandomString(int n);

  protected:
    void Awake() override {
        RegisterAction("StartTest", [this] { StartTest(); });
    }

  private:
    engine::Routine Stream();
    std::mt19937 rng{std::random_device{}()};
    int sent = 0;
    int length = FirstLength;
};

}  // namespace TcpClientKit
