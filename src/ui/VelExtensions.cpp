#include "ui/VelExtensions.h"

#include <cmath>
#include <stdexcept>

#include "engine/Base64.h"

namespace Vel::Tools {

float VelExtensions::XDistanceTo(Vec3 v, float x) {
    return std::fabs(v.x - x);
}
float VelExtensions::YDistanceTo(Vec3 v, float y) {
    return std::fabs(v.y - y);
}
float VelExtensions::ZDistanceTo(Vec3 v, float z) {
    return std::fabs(v.z - z);
}
float VelExtensions::XDistance(engine::Vec2 v, float x) {
    return std::fabs(v.x - x);
}

// One codec for the whole client: the crypto library's, shared with the protected store.
std::string VelExtensions::Base64Encode(const std::string& plainText) {
    return engine::Base64Encode(plainText);
}

std::string VelExtensions::Base64Decode(const std::string& s) {
    auto bytes = engine::Base64Decode(s);
    if (!bytes) throw std::invalid_argument("not a Base64 text");
    return *bytes;
}

}  // namespace Vel::Tools
