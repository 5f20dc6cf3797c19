/*
 * Collects log lines into a list and draws them in a window built from engine widgets. HandleLog
 * appends under the lock from whichever thread logged; Update, once a frame, first lays out the
 * window and then has SyncLines copy the entries not drawn yet into text widgets. The two sides
 * meet at the list and its generation counter, which tells the drawing side that the list was
 * emptied and its position in it no longer holds. The buttons and the title strip change only
 * state, such as the collapse flag or the window position, and the next Update makes the change
 * visible.
 */
#include "net/Console22.h"

#include <algorithm>
#include <cmath>

#include "engine/Controls.h"
#include "engine/Engine.h"
#include "engine/Input.h"

namespace TcpClientKit {
namespace {

constexpr float kScreenW = engine::Engine::kWidth;
constexpr float kScreenH = engine::Engine::kHeight;

// The title strip: dragging it moves the window.
class TitleBarDrag : public engine::Component, public engine::PointerTarget {
  public:
    explicit TitleBarDrag(Console22* c) : console(c) {}
    bool WantsDrag() const override { return true; }
    void OnDrag(engine::Vec2, engine::Vec2 delta) override { console->MoveWindow(delta); }
    bool WantsUpdate() const override { return false; }

  private:
    Console22* console;
};

// The label is a child stretched over the button. textOut may be null; the collapse button passes
// it because its text changes later.
engine::Button* MakeButton(engine::Object* parent, const std::string& name,
                           const std::string& label, float fontSize, engine::Text** textOut) {
    engine::Object* o = parent->AddChild(name);
    auto* bg = o->AddComponent<engine::Image>();
    bg->SetColor({0.25f, 0.25f, 0.3f, 1});
    auto* b = o->AddComponent<engine::Button>();
    engine::Object* l = o->AddChild("Label");
    l->Stretch();
    auto* t = l->AddComponent<engine::Text>();
    t->SetText(label);
    t->SetFontSize(fontSize);
    t->SetColor({1, 1, 1, 1});
    if (textOut) *textOut = t;
    return b;
}

}  // namespace

engine::Color Console22::LogTypeColor(engine::LogType type) {
    switch (type) {
        case engine::LogType::Error:
        case engine::LogType::Exception:
            return {1, 0, 0, 1};
        case engine::LogType::Warning:
            return {1, 0.92f, 0.016f, 1};
        case engine::LogType::Assert:
        case engine::LogType::Log:
            return {1, 1, 1, 1};
    }
    return {1, 1, 1, 1};
}

void Console22::HandleLog(const std::string& message, const std::string& stackTrace,
                          engine::LogType type) {
    // The mutex is not recursive, so code holding it must not call HandleLog, Clear, Logs or
    // VisibleLogs.
    std::lock_guard guard(lock);
    // The size is tested before the new line is added: with a limit of 1000 the list reaches 1001
    // entries, and the next line empties it and stands alone.
    if (static_cast<int>(logs.size()) > logLimit) {
        logs.clear();
        ++generation;
    }
    logs.push_back({message, stackTrace, type});
}

void Console22::Clear() {
    std::lock_guard guard(lock);
    logs.clear();
    // The widgets are left alone here, since Clear may not touch drawing state under this lock;
    // SyncLines hides them when it sees the new generation.
    ++generation;
}

void Console22::ShowConsole() {
    for (engine::Object* o : activateList)
        if (o) o->SetActive(true);
}

std::vector<Console22::Log> Console22::Logs() const {
    std::lock_guard guard(lock);
    return logs;
}

std::vector<Console22::Log> Console22::VisibleLogs() const {
    std::lock_guard guard(lock);
    std::vector<Log> out;
    for (std::size_t i = 0; i < logs.size(); ++i)
        if (!collapse || i == 0 || logs[i].message != logs[i - 1].message) out.push_back(logs[i]);
    return out;
}

// Widgets past linesShown are hidden spares holding old text, so they are left out.
std::vector<std::string> Console22::DrawnLines() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < linesShown; ++i) out.push_back(lines[i]->GetText());
    return out;
}

void Console22::Subscribe() {
    // Awake and OnEnable both subscribe. Dropping the earlier subscription first keeps one per
    // console; otherwise lines would be stored twice and the first token lost.
    Unsubscribe();
    subscription = engine::Log::Subscribe(
        [this](const engine::LogLine& l) { HandleLog(l.message, l.stackTrace, l.type); });
    subscribed = true;
}

void Console22::Unsubscribe() {
    if (subscribed) engine::Log::Unsubscribe(subscription);
    subscribed = false;
}

void Console22::Awake() {
    Subscribe();
    BuildWindow();
    RegisterAction("ShowConsole", [this] { ShowConsole(); });
    RegisterAction("Clear", [this] { Clear(); });
}

void Console22::OnEnable() {
    Subscribe();
}
void Console22::OnDisable() {
    Unsubscribe();
}
void Console22::OnDestroy() {
    Unsubscribe();
}

// LayoutWindow finds these children by name, so a name changed here must change there too.
void Console22::BuildWindow() {
    // The window's fractions are of the screen: this object covers it.
    gameObject().Stretch();
    window = gameObject().AddChild("Window");
    window->SetAnchors({0, 0}, {0, 0});
    window->SetPivot({0, 0});
    window->AddComponent<engine::Image>()->SetColor({0.05f, 0.05f, 0.08f, 0.92f});

    engine::Object* title = window->AddChild("TitleBar");
    title->AddComponent<engine::Image>()->SetColor({0.15f, 0.15f, 0.2f, 1});
    title->AddComponent<TitleBarDrag>(this);
    auto* titleText = title->AddChild("Title")->AddComponent<engine::Text>();
    titleText->gameObject().Stretch();
    titleText->SetText(consoleName);
    titleText->SetFontSize(std::max(12.f, titleBarRect.h - 4));

    MakeButton(window, "CloseButton", closeLable, fontSize, nullptr)->onClick.Add([this] {
        ShowConsole();
        if (onClose) onClose();
    });

    engine::Object* view = window->AddChild("Scroll View");
    view->AddComponent<engine::Image>()->SetColor({0, 0, 0, 0.3f});
    scroll = view->AddComponent<engine::ScrollRect>();
    content = view->AddChild("Content");
    content->SetAnchors({0, 0}, {1, 0});
    content->SetPivot({0.5f, 0});
    content->SetAnchoredPosition({0, 0});
    content->SetSize({0, 0});
    content->AddComponent<engine::VerticalLayout>()->spacing = 2;
    scroll->content = content;

    MakeButton(window, "ClearButton", clearLabel, fontSize, nullptr)->onClick.Add([this] {
        Clear();
    });
    // The click only flips the flag; SyncLines compares it with drawnCollapse, rebuilds the lines
    // and updates the label through collapseText.
    MakeButton(window, "CollapseToggle", collapseLabel, fontSize, &collapseText)
        ->onClick.Add([this] { collapse = !collapse; });
    LayoutWindow();
}

void Console22::MoveWindow(engine::Vec2 delta) {
    // Positions are fractions of the screen, so a drag of a quarter of the screen width adds 0.25.
    windowPosX += delta.x / kScreenW;
    windowPosY += delta.y / kScreenH;
}

void Console22::LayoutWindow() {
    const engine::RectF r{windowPosX * kScreenW, windowPosY * kScreenH, windowWith * kScreenW,
                          windowHeight * kScreenH};
    // This runs every frame and stops here while the window's rectangle is unchanged. laidOut
    // starts at -1 in each field, so the first call gets through with the default position and
    // size.
    if (r == laidOut || !window) return;
    laidOut = r;
    window->SetAnchoredPosition({r.x, r.y});
    window->SetSize({r.w, r.h});

    const float barH = std::min(titleBarRect.h, r.h);
    engine::Object* title = window->Find("TitleBar");
    title->SetAnchors({0, 0}, {0, 0});
    title->SetPivot({0, 0});
    title->SetAnchoredPosition({titleBarRect.x, titleBarRect.y});
    title->SetSize({std::min(titleBarRect.w, r.w), barH});

    // Button sizes are fractions of the screen, kept inside the window.
    const float closeH = std::min(closeBtnHeight * kScreenH, r.h / 4);
    // At the default 0.2 a full-height window keeps a bar of 0.2 screen heights; at half height
    // the quarter limit of 0.125 takes over.
    const float bottomH = std::min(clearBtnHeight * kScreenH, r.h / 4);
    const float clearW = std::min(clearBtnWith * kScreenW, r.w * 0.8f);
    auto place = [](engine::Object* o, float x, float y, float w, float h) {
        o->SetAnchors({0, 0}, {0, 0});
        o->SetPivot({0, 0});
        o->SetAnchoredPosition({x, y});
        o->SetSize({w, h});
    };
    place(window->Find("CloseButton"), 0, barH, std::min(closeBtnWith * kScreenW, r.w), closeH);
    const float viewY = barH + closeH;
    // What the bars leave goes to the list. In a window 20 high the title takes 20 and the buttons
    // up to 5 each, giving -10, which becomes 0.
    const float viewH = std::max(0.f, r.h - viewY - bottomH);
    place(window->Find("Scroll View"), 0, viewY, r.w, viewH);
    place(window->Find("ClearButton"), 0, r.h - bottomH, clearW, bottomH);
    place(window->Find("CollapseToggle"), clearW, r.h - bottomH, r.w - clearW, bottomH);
}

// Widgets are created on demand and reused after a rebuild, so the pool only grows. Creation order
// is also the order of the lines in the layout.
engine::Text* Console22::LineAt(std::size_t i) {
    while (lines.size() <= i) {
        engine::Object* o = content->AddChild("Line");
        auto* t = o->AddComponent<engine::Text>();
        t->SetAlignment(engine::HAlign::Left, engine::VAlign::Top);
        t->SetWrap(true);
        t->SetFontSize(fontSize);
        lines.push_back(t);
    }
    return lines[i];
}

void Console22::SyncLines() {
    std::vector<Log> fresh;
    std::uint64_t gen;
    {
        // Only the copy is made under the lock, so logging threads do not wait for measuring and
        // widget work.
        std::lock_guard guard(lock);
        gen = generation;
        // processed counts list entries, not widgets. If 500 were drawn and the list was emptied
        // and got 3 new ones, an old count of 500 would skip them; the changed generation restarts
        // it at 0.
        if (gen != drawnGeneration || collapse != drawnCollapse) processed = 0;
        if (processed < logs.size()) fresh.assign(logs.begin() + processed, logs.end());
        processed = logs.size();
    }
    const bool rebuild = gen != drawnGeneration || collapse != drawnCollapse;
    const std::size_t before = linesShown;
    if (rebuild) {
        for (std::size_t i = 0; i < linesShown; ++i) lines[i]->gameObject().SetActive(false);
        linesShown = 0;
        // The first entry after a rebuild must not count as a repeat of a message drawn before it.
        haveLast = false;
        drawnGeneration = gen;
        drawnCollapse = collapse;
        if (collapseText) collapseText->SetText(collapseLabel + (collapse ? " \xE2\x9C\x93" : ""));
    }
    // The floor of 1 keeps the division below from meeting zero or a negative width.
    const float width = std::max(1.f, laidOut.w - 8);
    for (const Log& l : fresh) {
        // lastMessage survives between frames, so a repeat arriving in a later frame is still
        // collapsed. The comparison is with the entry just before, as in VisibleLogs: A A B A
        // draws A B A.
        const bool repeat = haveLast && l.message == lastMessage;
        lastMessage = l.message;
        haveLast = true;
        if (collapse && repeat) continue;
        engine::Text* t = LineAt(linesShown++);
        const std::string text = l.message + l.stackTrace;
        // Height from the backend's measure of each paragraph, wrapped at this width.
        float rows = 0, rowHeight = fontSize * 1.4f;
        std::size_t from = 0;
        for (;;) {
            const std::size_t nl = text.find('\n', from);
            const std::string part = text.substr(from, nl == std::string::npos ? nl : nl - from);
            float w = 0, h = rowHeight;
            if (auto* e = engine::Engine::Current())
                e->GetBackend().MeasureText(part, false, fontSize, false, w, h);
            rowHeight = h;
            // A part 900 wide in a width of 400 takes 3 rows. An empty part still takes one, so a
            // trailing newline adds a row. Without an engine w stays 0 and each part counts as one
            // row.
            rows += std::max(1.f, std::ceil(w / width));
            if (nl == std::string::npos) break;
            from = nl + 1;
        }
        t->SetText(text);
        t->SetColor(LogTypeColor(l.type));
        t->gameObject().SetSize({0, rows * rowHeight});
        t->gameObject().SetActive(true);
    }
    // A frame that brought only collapsed repeats leaves the scroll position alone.
    if (linesShown != before || rebuild) scrollToEnd = 2;
}

void Console22::Update() {
    // The layout must come first, because SyncLines wraps text to the width stored in laidOut.
    LayoutWindow();
    SyncLines();
    // The layout settles in the late update; scroll on this and the next frame.
    if (scrollToEnd > 0 && scroll) {
        scroll->SetVerticalNormalizedPosition(0);
        --scrollToEnd;
    }
}

}  // namespace TcpClientKit
