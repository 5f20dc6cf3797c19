#pragma once
// Drawn widgets: text, images, raw images.
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/PictureUses.h"
#include "engine/Render.h"

namespace engine {

class Graphic : public Component, public Drawable {
  public:
    const Color& GetColor() const { return color_; }
    void SetColor(Color c);
    void SetAlpha(float a);
    float Alpha() const { return color_.a; }
    bool RaycastTarget() const override { return raycastTarget_; }
    void SetRaycastTarget(bool on) { raycastTarget_ = on; }
    bool WantsUpdate() const override { return false; }

  protected:
    DrawItem Base(const DrawContext& ctx, DrawKind kind) const;
    Color color_{1, 1, 1, 1};
    bool raycastTarget_ = true;
};

// A text as given: with rtl set the backend shapes it (joined, right to left);
// without, its code points are drawn in the order given.
class Text : public Graphic {
  public:
    Text() { raycastTarget_ = false; }
    const std::string& GetText() const { return text_; }
    void SetText(const std::string& t);
    float FontSize() const { return fontSize_; }
    void SetFontSize(float s);
    void SetBold(bool b);
    bool Bold() const { return bold_; }
    void SetAlignment(HAlign h, VAlign v = VAlign::Middle);
    HAlign GetHAlign() const { return hAlign_; }
    void SetWrap(bool w);
    void SetRtl(bool r);
    bool Rtl() const { return rtl_; }
    // Digits drawn as Persian digits; the logical text keeps what was set.
    void SetPersianDigits(bool on);
    bool PersianDigits() const { return persianDigits_; }
    // Height of the text wrapped at `width` design pixels, as the backend draws it
    // (0 without a current engine): for labels that grow with their text.
    float PreferredHeight(float width) const;
    void Draw(const DrawContext& ctx, DrawList& out) const override;

  protected:
    std::string text_;
    float fontSize_ = 44;
    bool bold_ = false;
    bool rtl_ = false;
    bool persianDigits_ = false;
    bool wrap_ = false;
    HAlign hAlign_ = HAlign::Center;
    VAlign vAlign_ = VAlign::Middle;
};

// The right-to-left text component: Persian shaped and laid out by itself.
class RtlText : public Text {
  public:
    RtlText() {
        rtl_ = true;
        persianDigits_ = true;
        hAlign_ = HAlign::Right;
    }
};

enum class ImageType { Simple, Filled };

class Image : public Graphic {
  public:
    // Pictures by id go through the resolver the game installs (its sprite registry).
    static inline std::function<std::string(int)> resolver;

    void SetPicture(const std::string& file);
    const std::string& Picture() const { return picture_.Name(); }
    void SetSprite(int id);
    int SpriteId() const { return spriteId_; }  // -1 when set by file
    void SetType(ImageType t);
    void SetFillAmount(float f);
    float FillAmount() const { return fillAmount_; }
    void SetFillMethod(FillMethod m, int origin = 0);
    void SetCornerRadius(float r);
    void Draw(const DrawContext& ctx, DrawList& out) const override;

  private:
    PictureRef picture_;
    int spriteId_ = -1;
    ImageType type_ = ImageType::Simple;
    float fillAmount_ = 1;
    FillMethod fillMethod_ = FillMethod::Horizontal;
    int fillOrigin_ = 0;
    float cornerRadius_ = 0;
};

// A texture with a window into it; a window beyond 0..1 repeats the picture.
class RawImage : public Graphic {
  public:
    void SetTexture(const std::string& file);
    const std::string& Texture() const { return texture_.Name(); }
    void SetUvRect(RectF uv);
    RectF UvRect() const { return uv_; }
    void Draw(const DrawContext& ctx, DrawList& out) const override;

  private:
    PictureRef texture_;
    RectF uv_{0, 0, 1, 1};
};

}  // namespace engine
