// The frames of the demo's video clip: a flight down a neon corridor, gates of light rushing out of
// the far end's glow toward the viewer on the beat. The scenes slide its rows sideways, halve it
// with a picture, squeeze it upward over black and draw objects in front of its middle; so its
// gates' level bars survive the slid rows, its middle is the far end for the objects to fly into,
// and it is made of thin lines and slow gradients, which do not flash. Written as a Y4M video for
// the encoder (scripts/make-assets.sh).
#pragma once
#include <string>

#include "core/failure.h"

namespace assets {

const int clipFrames = 200;     // 8 seconds
const int clipFrameRate = 25;

zub::Failure writeClipFrames(const std::string& y4mPath);

} // namespace assets
