#pragma once
// Small vector and text helpers of the menu's tab components.
#include <string>

#include "engine/Math.h"

namespace Vel::Tools {

struct Vec3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const Vec3&) const = default;
};

class VelExtensions {
  public:
    static float XDistanceTo(Vec3 v, float x);
    static float YDistanceTo(Vec3 v, float y);
    static float ZDistanceTo(Vec3 v, float z);
    static float XDistance(engine::Vec2 v, float x);
    static Vec3 ChangeX(Vec3 v, float x) { return {x, v.y, v.z}; }
    static Vec3 ChangeY(Vec3 v, float y) { return {v.x, y, v.z}; }
    static Vec3 ChangeZ(Vec3 v, float z) { return {v.x, v.y, z}; }
    static engine::Vec2 ChangeX(engine::Vec2 v, float x) { return {x, v.y}; }
    static engine::Vec2 ChangeY(engine::Vec2 v, float y) { return {v.x, y}; }
    static engine::Vec2 ToVector2(Vec3 v) { return {v.x, v.y}; }
    // Standard Base64 of the text's UTF-8 bytes, and back. Decoding throws
    // std::invalid_argument on text that is not Base64.
    static std::string Base64Encode(const std::string& plainText);
    static std::string Base64Decode(const std::string& base64EncodedData);
};

}  // namespace Vel::Tools
