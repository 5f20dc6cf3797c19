#pragma once
// A tab strip whose panels follow the finger: a horizontal swipe selects the
// next or previous tab, the selected tab grows and its panel slides in.
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Graphic.h"
#include "engine/Layout.h"
#include "engine/Object.h"
#include "ui/VelCustomLayout.h"
#include "ui/VelExtensions.h"

namespace UI {

class TabMenu : public engine::Component {
  public:
    std::vector<engine::Object*> tabs;
    std::vector<engine::Object*> tabsRect;
    std::vector<engine::Image*> tabsImage;
    std::vector<engine::Text*> tabsText;
    std::vector<engine::Object*> panels;
    std::vector<engine::ScrollRect*> scrollRects;
    float sensitivityMouseUpPercent = 5;
    float sensitivityMovePercent = 25;
    float selectedSize = 0, normalSize = 0;
    float resizeAnimationAmount = 0.1f;
    int tabIndex = 0;
    std::string select, deSelect;  // tab pictures
    // Fonts: the selected tab's text is bold, the others regular.
    std::optional<engine::Vec2> firstTouchPosition;
    std::vector<Vel::Tools::Vec3> offsets;
    VelCustomLayout* customLayout = nullptr;
    engine::Object* panelsParent = nullptr;
    bool focused = true;
    float Dis = 0, XDis = 0;

    void SelectTab(int index);
    // false stops gesture handling at once; true resumes it after 0.5 s.
    void ChangeFocuse(bool b);

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    void RebuildLists();
    void SetScrollRects(bool on);
    engine::Vec2 Offset(int i) const;
    engine::Routine Resize();
    engine::Routine Refocus();
    engine::RoutineHandle resize, refocus;
};

}  // namespace UI
