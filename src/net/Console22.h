#pragma once
// The on-screen debug console: every log line since it woke, coloured by
// severity, in a draggable window with close, clear and collapse controls.
// Lines arrive from any thread; the list is guarded by one lock.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Backend.h"
#include "engine/Component.h"
#include "engine/Graphic.h"
#include "engine/Layout.h"
#include "engine/Log.h"
#include "engine/Object.h"

namespace TcpClientKit {

class Console22 : public engine::Component {
  public:
    struct Log {
        std::string message;
        std::string stackTrace;
        engine::LogType type = engine::LogType::Log;
    };

    std::string consoleName = "Console";
    int logLimit = 1000;
    bool collapse = false;
    float windowPosX = 0, windowPosY = 0;
    float windowWith = 1, windowHeight = 1;
    float closeBtnWith = 1, closeBtnHeight = 0.2f;
    float clearBtnWith = 0.8f, clearBtnHeight = 0.2f;
    float fontSize = 20;
    std::vector<engine::Object*> activateList;
    engine::RectF titleBarRect{0, 0, 10000, 20};
    std::string clearLabel = "Clear";
    std::string clearTooltip = "Clear the contents of the console.";
    std::string closeLable = "Close";
    std::string closeTooltip = "Close the console.";
    std::string collapseLabel = "Collapse";
    std::string collapseTooltip = "Hide repeated messages.";
    // Called after the close button has activated the activate list; the scene sets it
    // to hide the console (a close button that left it open would trap the player).
    std::function<void()> onClose;

    static engine::Color LogTypeColor(engine::LogType type);

    // Any thread. Past the limit the list is emptied before the line is added.
    void HandleLog(const std::string& message, const std::string& stackTrace, engine::LogType type);
    // Activates every object of the activate list.
    void ShowConsole();
    void Clear();
    void SetCollapse(bool on) { collapse = on; }

    std::vector<Log> Logs() const;
    // The entries as drawn: with collapse on, an entry whose message equals
    // the previous entry's is left out.
    std::vector<Log> VisibleLogs() const;
    // Line widgets currently shown, and their texts (what the window draws).
    std::vector<std::string> DrawnLines() const;
    // Moves the window, as dragging its title bar does (design pixels).
    void MoveWindow(engine::Vec2 delta);

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

  private:
    void Subscribe();
    void Unsubscribe();
    void BuildWindow();
    void LayoutWindow();
    void SyncLines();
    engine::Text* LineAt(std::size_t i);

    mutable std::mutex lock;
    std::vector<Log> logs;         // guarded by lock
    std::uint64_t generation = 0;  // guarded by lock; changes when the list is emptied
    engine::Log::Token subscription = 0;
    bool subscribed = false;

    // Drawing state (main thread).
    engine::Object* window = nullptr;
    engine::Object* content = nullptr;
    engine::ScrollRect* scroll = nullptr;
    engine::Text* collapseText = nullptr;
    std::vector<engine::Text*> lines;
    std::size_t linesShown = 0;
    std::size_t processed = 0;
    std::uint64_t drawnGeneration = ~std::uint64_t{0};
    bool drawnCollapse = false;
    std::string lastMessage;
    bool haveLast = false;
    int scrollToEnd = 0;
    engine::RectF laidOut{-1, -1, -1, -1};
};

}  // namespace TcpClientKit
