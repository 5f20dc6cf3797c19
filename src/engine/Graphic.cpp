/*
 * Turns the state of text and image widgets into draw items. The setters compare first and ask the
 * current engine for a redraw only when given something new, so setting the same value every frame
 * costs no redraw. In a draw pass each Draw leaves early when nothing would show, takes the shared
 * fields from Base, adds its own and moves the item to the end of the list. Drawing changes no
 * widget state.
 */
#include "engine/Graphic.h"

#include "engine/Engine.h"
#include "engine/Rtl.h"

namespace engine {
namespace {
// Without a current engine this does nothing, so widgets can be set up before one exists.
void Dirty() {
    if (auto* e = Engine::Current()) e->MarkDirty();
}
}  // namespace

void Graphic::SetColor(Color c) {
    if (color_ == c) return;
    color_ = c;
    Dirty();
}

void Graphic::SetAlpha(float a) {
    Color c = color_;
    c.a = a;
    SetColor(c);
}

DrawItem Graphic::Base(const DrawContext& ctx, DrawKind kind) const {
    DrawItem d;
    d.kind = kind;
    d.rect = ctx.rect;
    d.color = color_;
    // Fades multiply: a colour alpha of 0.5 under a context alpha of 0.5 draws at 0.25.
    d.color.a *= ctx.alpha;
    d.rotation = ctx.rotation;
    d.pivotX = gameObject().Rect().pivot.x;
    d.pivotY = gameObject().Rect().pivot.y;
    d.clipped = ctx.clipped;
    d.clip = ctx.clip;
    return d;
}

void Text::SetText(const std::string& t) {
    if (text_ == t) return;
    text_ = t;
    Dirty();
}
void Text::SetFontSize(float s) {
    if (fontSize_ == s) return;
    fontSize_ = s;
    Dirty();
}
void Text::SetBold(bool b) {
    if (bold_ == b) return;
    bold_ = b;
    Dirty();
}
void Text::SetAlignment(HAlign h, VAlign v) {
    if (hAlign_ == h && vAlign_ == v) return;
    hAlign_ = h;
    vAlign_ = v;
    Dirty();
}
void Text::SetWrap(bool w) {
    if (wrap_ == w) return;
    wrap_ = w;
    Dirty();
}
void Text::SetRtl(bool r) {
    if (rtl_ == r) return;
    rtl_ = r;
    Dirty();
}

void Text::SetPersianDigits(bool on) {
    if (persianDigits_ == on) return;
    persianDigits_ = on;
    Dirty();
}

float Text::PreferredHeight(float width) const {
    auto* e = Engine::Current();
    if (!e || text_.empty()) return 0;
    float w = 0, h = 0;
    e->GetBackend().MeasureWrappedText(text_, rtl_, fontSize_, bold_, width, w, h);
    return h;
}

void Text::Draw(const DrawContext& ctx, DrawList& out) const {
    if (text_.empty() || color_.a * ctx.alpha <= 0) return;
    DrawItem d = Base(ctx, DrawKind::Text);
    d.text = persianDigits_ ? Rtl::PersianDigits(text_) : text_;
    d.rtl = rtl_;
    d.fontSize = fontSize_;
    d.bold = bold_;
    d.hAlign = hAlign_;
    d.vAlign = vAlign_;
    d.wrap = wrap_;
    out.push_back(std::move(d));
}

void Image::SetPicture(const std::string& file) {
    // Cleared before the early return: the same file set directly must still forget the sprite id
    // it came from.
    spriteId_ = -1;
    if (picture_ == file) return;
    picture_.Set(file);
    Dirty();
}

void Image::SetSprite(int id) {
    std::string file = resolver ? resolver(id) : std::string();
    // Both are compared because the resolver may give another file for the same id. Without a
    // resolver the file is empty and Draw falls back to a plain rectangle.
    if (spriteId_ == id && picture_ == file) return;
    picture_.Set(file);
    spriteId_ = id;
    Dirty();
}

void Image::SetType(ImageType t) {
    if (type_ == t) return;
    type_ = t;
    Dirty();
}
void Image::SetFillAmount(float f) {
    // Clamped before comparing, so 1.5 on an already full image becomes 1 and asks for no redraw.
    f = f < 0 ? 0 : (f > 1 ? 1 : f);
    if (fillAmount_ == f) return;
    fillAmount_ = f;
    Dirty();
}
void Image::SetFillMethod(FillMethod m, int origin) {
    if (fillMethod_ == m && fillOrigin_ == origin) return;
    fillMethod_ = m;
    fillOrigin_ = origin;
    Dirty();
}
void Image::SetCornerRadius(float r) {
    if (cornerRadius_ == r) return;
    cornerRadius_ = r;
    Dirty();
}

void Image::Draw(const DrawContext& ctx, DrawList& out) const {
    if (color_.a * ctx.alpha <= 0) return;
    if (type_ == ImageType::Filled && fillAmount_ <= 0) return;
    DrawItem d = Base(ctx, picture_.Empty() ? DrawKind::Rect : DrawKind::Image);
    d.picture = picture_.Name();
    d.cornerRadius = cornerRadius_;
    // Other types leave the item's fill fields at their defaults, whatever fill amount was set.
    if (type_ == ImageType::Filled) {
        d.fillAmount = fillAmount_;
        d.fillMethod = fillMethod_;
        d.fillOrigin = fillOrigin_;
    }
    out.push_back(std::move(d));
}

void RawImage::SetTexture(const std::string& file) {
    if (texture_ == file) return;
    texture_.Set(file);
    Dirty();
}

void RawImage::SetUvRect(RectF uv) {
    if (uv_ == uv) return;
    uv_ = uv;
    Dirty();
}

void RawImage::Draw(const DrawContext& ctx, DrawList& out) const {
    if (color_.a * ctx.alpha <= 0) return;
    DrawItem d = Base(ctx, texture_.Empty() ? DrawKind::Rect : DrawKind::Image);
    d.picture = texture_.Name();
    d.uvX = uv_.x;
    d.uvY = uv_.y;
    d.uvW = uv_.w;
    d.uvH = uv_.h;
    out.push_back(std::move(d));
}

}  // namespace engine
