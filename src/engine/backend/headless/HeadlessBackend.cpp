/*
 * Stands in for a window and its sound with plain records and arithmetic. Poll hands over the
 * injected events, Present keeps a copy of the list that Screenshot later passes on, and the audio
 * calls append to a log. Text sizes come from character counts and the font size alone, with no
 * font loaded.
 */
#include "engine/backend/headless/HeadlessBackend.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Rtl.h"
#include "engine/TextWrap.h"

namespace engine {

std::vector<InputEvent> HeadlessBackend::Poll(double) {
    // The timeout is ignored, so an empty queue returns an empty vector at once instead of
    // waiting.
    std::vector<InputEvent> out(queue_.begin(), queue_.end());
    queue_.clear();
    return out;
}

void HeadlessBackend::Present(const DrawList& list) {
    last_ = list;
    ++presentCount;
}

bool HeadlessBackend::Screenshot(const std::string& path) {
    if (screenshotter) return screenshotter(last_, path);
    Log::Error("screenshot " + path + ": the headless backend has no renderer");
    return false;
}

void HeadlessBackend::MeasureText(const std::string& text, bool, float fontSize, bool, float& width,
                                  float& height) {
    // Counts code points, not bytes, so Persian measures like Latin.
    size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx; skipping them counts each character once,
    // at its lead byte.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    // Four code points at size 20 give 40 wide and 28 high; a newline counts as one more character
    // and adds no height.
    width = static_cast<float>(n) * fontSize * 0.5f;
    height = fontSize * 1.4f;
}

void HeadlessBackend::MeasureWrappedText(const std::string& text, bool, float fontSize, bool,
                                         float wrapWidth, float& width, float& height) {
    // The same estimate per code point, broken by the shared line breaker.
    const LineMeasure measure = [fontSize](std::u32string_view s) {
        return static_cast<float>(s.size()) * fontSize * 0.5f;
    };
    const std::u32string all = Rtl::ToUtf32(text);
    std::size_t lines = 0;
    width = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = all.find(U'\n', start);
        const std::u32string_view paragraph(
            all.data() + start, (end == std::u32string::npos ? all.size() : end) - start);
        for (const auto& l : WrapParagraph(paragraph, wrapWidth, measure)) {
            width = std::max(width, measure(l));
            ++lines;
        }
        if (end == std::u32string::npos) break;
        // After a trailing newline start equals the text's size, so one last, empty paragraph goes
        // through the breaker before the loop ends.
        start = end + 1;
    }
    height = static_cast<float>(lines) * fontSize * 1.4f;
}

void HeadlessBackend::PlayClip(const std::string& clip, float) {
    audioLog.push_back("clip:" + clip);
}

void HeadlessBackend::PlayMusic(const std::string& clip, bool loop, float) {
    audioLog.push_back("music:" + clip + (loop ? " loop" : ""));
    currentMusic = clip;
}

void HeadlessBackend::StopMusic() {
    audioLog.push_back("stop");
    currentMusic.clear();
}

}  // namespace engine
