#pragma once
// A white ring picture for the statistics charts, made once into the data
// folder (the asset set has no plain ring); tinted and filled by the charts.
#include <string>

namespace UI {

class RingPicture {
  public:
    // Writes the picture under dataDir when it is not there yet and returns its
    // name relative to assetsDir; empty when it cannot be written.
    static std::string Ensure(const std::string& dataDir, const std::string& assetsDir);
    // The PNG bytes of a size×size ring whose hole is `inner` of its outer radius.
    static std::string Encode(int size, float inner);
};

}  // namespace UI
