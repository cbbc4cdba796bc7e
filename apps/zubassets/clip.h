// The frames of the demo's video clip: a night flight toward a striped sun over a neon floor whose
// lines rush toward the viewer, a ring of light spreading over the floor on every beat. The scenes
// slide its rows sideways, halve it with a picture, squeeze it upward over black and draw objects
// in front of its middle; so its shapes are level bands that survive the slid rows, its bottom
// sinks into the dark, and its middle is the sun, which the objects stand against. Written as a
// Y4M video for the encoder (scripts/make-assets.sh).
#pragma once
#include <string>

#include "core/failure.h"

namespace assets {

const int clipFrames = 200;     // 8 seconds
const int clipFrameRate = 25;

zub::Failure writeClipFrames(const std::string& y4mPath);

} // namespace assets
