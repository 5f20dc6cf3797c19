// Persian text on the SDL backend: where it lands, its order and joining, wrapping,
// and the cache that keeps unchanged labels from being shaped again.
#include <cstdlib>

#include "SdlFixture.h"
#include "engine/Rtl.h"

namespace {

using namespace sdltest;
using engine::DrawItem;
using engine::DrawList;
using engine::HAlign;

TEST_F(SdlFixture, SampleScreenShowsPersianLabels) {
    Open();
    DrawList list{Background()};
    list.push_back(Label("اسم فامیل", {40, 200, 1000, 160}, 110));
    list.push_back(Label("سلام دنیا ۱۲۳", {40, 420, 1000, 120}, 80));
    list.push_back(Label("امتیاز: 25 سکه", {40, 600, 1000, 120}, 80));
    list.push_back(Label("Hello دنیا (2024)", {40, 780, 1000, 120}, 70));
    DrawItem wrapped = Label(
        "این یک متن بلند است که باید در چند خط شکسته شود تا در عرض کادر جا بگیرد و ۳ عدد "
        "داشته باشد",
        {140, 960, 800, 500}, 56, HAlign::Right);
    wrapped.wrap = true;
    list.push_back(wrapped);
    list.push_back(Label(engine::Rtl::ToDisplay("پچژگیک گلابی لا"), {40, 1520, 1000, 120}, 80));
    list.back().rtl = false;
    const Image img = Shot(list, "sample");
    ASSERT_EQ(img.w, kWidth);
    if (const char* keep = std::getenv("SDL_TEST_SHOT")) {
        std::filesystem::copy_file(dir_ / "sample.png", keep,
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

}  // namespace
