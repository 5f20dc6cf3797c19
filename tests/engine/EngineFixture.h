#pragma once
// A headless engine with a manual clock: frames advance exactly as the test says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "engine/backend/headless/HeadlessBackend.h"

struct EngineFixture : ::testing::Test {
    engine::HeadlessBackend backend;
    engine::Engine engine{&backend};

    void Frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) engine.Tick(dt, backend.Poll(0));
    }
    void RunFor(double seconds, double dt = 1.0 / 60) {
        int n = static_cast<int>(seconds / dt + 0.5);
        Frames(n, dt);
    }
    // An empty scene so that CreateObject has somewhere to live.
    void StartEmptyScene(const std::string& name = "test") {
        engine.RegisterScene(name, 99, [](engine::Scene&) {});
        engine.LoadScene(name);
        Frames(1);
    }
    void Tap(float x, float y) {
        backend.Inject({engine::InputKind::PointerDown, x, y});
        Frames(1);
        backend.Inject({engine::InputKind::PointerUp, x, y});
        Frames(1);
    }
};
