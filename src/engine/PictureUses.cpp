/*
 * Keeps one process-wide tally of how many PictureRef objects hold each picture name. A ref adds
 * its new name before it drops the old one, and its destructor drops the last.
 */
#include "engine/PictureUses.h"

#include <unordered_map>

namespace engine {

namespace {
struct Counts {
    std::unordered_map<std::string, int> uses;
    std::uint64_t released = 0;
};
// Never destroyed: widgets owned by statics may outlive any static map at exit.
Counts& Registry() {
    static auto* counts = new Counts;
    return *counts;
}
}  // namespace

int PictureUses::Count(const std::string& picture) {
    const auto& uses = Registry().uses;
    auto it = uses.find(picture);
    return it == uses.end() ? 0 : it->second;
}

std::uint64_t PictureUses::Released() {
    return Registry().released;
}

void PictureUses::Add(const std::string& picture) {
    if (!picture.empty()) ++Registry().uses[picture];
}

void PictureUses::Remove(const std::string& picture) {
    if (picture.empty()) return;
    Counts& c = Registry();
    auto it = c.uses.find(picture);
    if (it == c.uses.end()) return;
    // With two refs on one picture, the first Remove leaves a count of 1 and keeps the entry; the
    // second reaches 0, erases it and raises released by one.
    if (--it->second <= 0) {
        c.uses.erase(it);
        ++c.released;
    }
}

PictureRef::~PictureRef() {
    PictureUses::Remove(name_);
}

void PictureRef::Set(const std::string& picture) {
    if (picture == name_) return;
    PictureUses::Add(picture);
    PictureUses::Remove(name_);
    name_ = picture;
}

}  // namespace engine
