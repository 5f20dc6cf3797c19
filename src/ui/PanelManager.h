#pragma once
// The panels of one screen, shown and hidden by name, with delayed shows that can
// be called off. Also how the server's "ShowPanel"/"HidePanel" reach a screen.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"

namespace Tools {

// Names a delayed show. The all-zero token is the one no show ever gets.
struct CancellationToken {
    std::uint64_t high = 0, low = 0;
    bool Empty() const { return high == 0 && low == 0; }
    auto operator<=>(const CancellationToken&) const = default;
    static CancellationToken New();
};

class PanelManager : public engine::Component {
  public:
    struct Panel {
        std::string Name;  // empty: the object's name
        engine::Object* Object = nullptr;
        bool Pupup = false;
        std::vector<engine::Object*> relatedObjects;
        std::vector<engine::Object*> unrelatedObjects;

        const std::string& Key() const;
        void Show() const;
        void Hide() const;
        // Shows the panel after `delay` seconds of real time unless aborted meanwhile.
        CancellationToken Show(double delay) const;
    };

    static inline PanelManager* Instance = nullptr;

    std::vector<Panel> panels;
    engine::Event<> OnStarted;
    std::map<CancellationToken, bool> CancellationTokens;  // token → aborted

    // The first panel of that name, or an empty one on which Show and Hide do nothing.
    const Panel& operator[](const std::string& key) const;
    const Panel& operator[](std::size_t i) const { return panels.at(i); }

    void OpenPanel(const std::string& key) { ShowPanel(key); }
    void ShowPanel(const std::string& key) { (*this)[key].Show(); }
    void HidePanel(const std::string& key) { (*this)[key].Hide(); }
    void HideAllPopup();
    void HideAllPanel();
    CancellationToken ShowPanel(const Panel& panel, double delay);
    void Abort(const CancellationToken& token);

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

  private:
    engine::Routine DelayedShow(Panel panel, double delay, CancellationToken token);
};

}  // namespace Tools
