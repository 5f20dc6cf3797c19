#pragma once
// How many live widgets name each picture. A backend keeps a decoded picture only while
// some widget still names it, so a scene's pictures go with the scene.
#include <cstdint>
#include <string>

namespace engine {

class PictureUses {
  public:
    static int Count(const std::string& picture);
    // Grows by one whenever a picture's count falls to zero: a backend sweeps its
    // decoded pictures only when this has moved.
    static std::uint64_t Released();

  private:
    friend class PictureRef;
    static void Add(const std::string& picture);
    static void Remove(const std::string& picture);
};

// The picture a widget shows, counted while the widget lives.
class PictureRef {
  public:
    PictureRef() = default;
    ~PictureRef();
    PictureRef(const PictureRef&) = delete;
    PictureRef& operator=(const PictureRef&) = delete;

    void Set(const std::string& picture);
    const std::string& Name() const { return name_; }
    bool Empty() const { return name_.empty(); }
    bool operator==(const std::string& other) const { return name_ == other; }

  private:
    std::string name_;
};

}  // namespace engine
