#pragma once
// Shrinking a decoded picture to the size a window draws it.
#include <SDL.h>

namespace engine {

// A new ARGB8888 surface of w×h (each at most the source's) whose every pixel is the
// average of the source area it covers, weighted by alpha so that the colour of fully
// transparent pixels does not bleed into the edges. Null when out of memory.
SDL_Surface* ResampleArea(SDL_Surface* source, int w, int h);

}  // namespace engine
