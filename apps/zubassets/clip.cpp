#include "clip.h"

#include <cmath>

#include "capture/y4m_writer.h"
#include "image/bitmap.h"
#include "paint.h"

namespace assets {

namespace {

const int framesPerBeat = 12; // 125 beats a minute at 25 frames a second
const double cx = 160, cy = 120;
// The corridor's section is 4:3 like the frame; at depth z its walls stand focal / z times the
// half sizes from the middle, in pixels.
const double halfWidth = 4.0 / 3, halfHeight = 1, focal = 100;
// A gate every unit of depth; one passes the viewer every 11.1 pictures, so the 200 pictures loop
// on 18 whole gates, a whole number of rounds of their three colours.
const double gateSpacing = 1, speed = 0.09, nearest = 0.55, farthest = 8;
const uint32_t gateColours[3] = {0x48E8FF, 0xFF50D8, 0xFFB040}; // cyan, magenta, amber

double clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// How far into the distance a depth lies, 0 near to 1 at the far end.
double fog(double z) { return clamp01((z - nearest) / (farthest - nearest)); }

// One picture of a flight down a neon corridor: gates of light rush out of the far glow toward the
// viewer, cyan, magenta and amber by turns, along rails at the corridor's corners. The middle is
// the far end's soft glow, where the scenes draw their objects; the gates' level top and bottom
// bars survive rows slid sideways, and everything is a thin line or a slow gradient, so nothing
// near the viewer turns a large area light and dark.
void corridor(Bitmap& frame, int n) {
  // The gates passed so far and how far the next has come, both from one value, so a gate keeps
  // its colour as it passes.
  const int passed = (int)std::floor(n * speed / gateSpacing + 1e-9);
  const double travel = n * speed - passed * gateSpacing, beat = (double)(n % framesPerBeat) / framesPerBeat;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      const double dx = std::fabs(x + 0.5 - cx), dy = std::fabs(y + 0.5 - cy);
      // The corridor's walls: the pixel lies on the wall whose edge it is nearest in the section's
      // proportions, at the depth where that wall passes through it.
      const double m = std::max(dx / halfWidth, dy / halfHeight), z = focal / std::max(m, 1e-3);
      const bool level = dy / halfHeight >= dx / halfWidth; // floor or ceiling
      const double f = fog(z), glow = 1.2 * std::exp(-m * m / 1600);
      double r = 26 - 18 * f + 70 * glow, g = 8 - 4 * f + 30 * glow, b = 50 - 20 * f + 110 * glow;
      if (level) r *= 0.8, g *= 0.8, b *= 0.9; // floor and ceiling a little darker than the sides
      // Gates: thin outlines at whole depths from the travel, thicker as they come near.
      double gate = 0;
      int hue = 0;
      for (int k = 0; k < (int)(farthest / gateSpacing) + 2; ++k) {
        const double zg = nearest + k * gateSpacing - travel;
        if (zg < nearest * 0.9 || zg > farthest) continue;
        const double mg = focal / zg, pixels = (m - mg) * (level ? halfHeight : halfWidth);
        const double width = 1.4 + 2.2 * clamp01(mg / 180), cover = clamp01(width / 2 + 0.5 - std::fabs(pixels));
        const double light = cover * (1 - fog(zg)) * (1 - fog(zg));
        if (light > gate) gate = light, hue = (k + passed) % 3;
      }
      // Rails along the corridor's four corners, and lanes down the floor and the ceiling: lines
      // toward the far end, which stand still as the gates rush by.
      double rail = clamp01(1.8 - std::fabs(dx / halfWidth - dy / halfHeight) * halfHeight) * (1 - f) * 0.7;
      if (level) {
        const double across = (x + 0.5 - cx) / m; // the lane's place across the floor, -4/3 to 4/3
        const double lane = std::fabs(std::remainder(across, 1.0 / 3)) * m;
        rail = std::max(rail, clamp01(1.5 - lane) * (1 - f) * (1 - f) * 0.45);
      }
      // The far end's light: a wide violet haze round a small pale core, kept dim: a brighter one,
      // its rows slid back and forth by the video scene, flashed.
      const double core = 0.5 * std::exp(-m * m / 200);
      r += 150 * core, g += 110 * core, b += 140 * core;
      const double pulse = 1 + 0.25 * (1 - beat) * (1 - beat);
      const uint32_t gateColour = gateColours[hue];
      r += pulse * (gate * channel(gateColour, 16) + rail * 140);
      g += pulse * (gate * channel(gateColour, 8) + rail * 90);
      b += pulse * (gate * channel(gateColour, 0) + rail * 220);
      frame.pixels[y * frame.width + x] = rgb(r, g, b);
    }
}

} // namespace

zub::Failure writeClipFrames(const std::string& y4mPath) {
  Bitmap frame(320, 240);
  if (!frame.ok()) return frame.failure;
  zub::Y4mWriter writer;
  zub::Failure failed = writer.open(y4mPath, 320, 240, clipFrameRate, false);
  for (int n = 0; !failed && n < clipFrames; ++n) {
    corridor(frame, n);
    failed = writer.writeFrame(frame.pixels);
  }
  if (!failed) failed = writer.close();
  return failed;
}

} // namespace assets
