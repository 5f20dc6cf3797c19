#include "ui/VelExtensions.h"

#include <cmath>
#include <stdexcept>

namespace Vel::Tools {
namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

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

std::string VelExtensions::Base64Encode(const std::string& plainText) {
    std::string out;
    out.reserve((plainText.size() + 2) / 3 * 4);
    const auto* p = reinterpret_cast<const unsigned char*>(plainText.data());
    std::size_t i = 0;
    for (; i + 2 < plainText.size(); i += 3) {
        const unsigned n = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
        out += kAlphabet[n >> 18];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    const std::size_t rest = plainText.size() - i;
    if (rest == 1) {
        const unsigned n = p[i] << 16;
        out += kAlphabet[n >> 18];
        out += kAlphabet[(n >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const unsigned n = (p[i] << 16) | (p[i + 1] << 8);
        out += kAlphabet[n >> 18];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string VelExtensions::Base64Decode(const std::string& s) {
    if (s.size() % 4 != 0) throw std::invalid_argument("not a Base64 text: length");
    std::string out;
    out.reserve(s.size() / 4 * 3);
    for (std::size_t i = 0; i < s.size(); i += 4) {
        const bool last = i + 4 == s.size();
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = s[i + k];
            if (c == '=' && last && k >= 2) {
                v[k] = 0;
                ++pad;
                continue;
            }
            if (pad > 0 || (v[k] = Sextet(c)) < 0)
                throw std::invalid_argument("not a Base64 text: character");
        }
        const unsigned n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out += static_cast<char>(n >> 16);
        if (pad < 2) out += static_cast<char>((n >> 8) & 255);
        if (pad < 1) out += static_cast<char>(n & 255);
    }
    return out;
}

}  // namespace Vel::Tools
