#include "clip.h"

#include <cmath>
#include <vector>

#include "capture/y4m_writer.h"
#include "image/bitmap.h"
#include "paint.h"

namespace assets {

namespace {

const int framesPerBeat = 12; // 125 beats a minute at 25 frames a second
const int horizon = 132;
const double sunX = 160, sunY = 114, sunRadius = 58;

double clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// The night sky: deep violet above, warming toward the horizon, with a magenta haze round the sun.
uint32_t sky(int x, int y) {
  const double v = (double)y / horizon;
  const double haze = std::exp(-std::pow((x - sunX) / 120.0, 2) - std::pow((y - horizon) / 50.0, 2));
  return add(mix(0x0A0620, 0x3A1048, v * v), scale(0x80205C, 0.8 * haze));
}

// How much of the pixel (x, y) the striped sun covers, 0 to 1: a disc whose lower half is cut by
// level gaps that widen toward the horizon and sink a whole stripe every 100 frames (the clip loops on whole stripes). The gaps are
// level, so rows slid sideways by the scenes leave them intact; four samples down each pixel
// smooth their edges.
double sunCover(int x, int y, int n) {
  double cover = 0;
  for (int k = 0; k < 4; ++k) {
    const double sy = y + 0.125 + 0.25 * k, dx = x + 0.5 - sunX, dy = sy - sunY;
    const double edge = sunRadius - std::sqrt(dx * dx + dy * dy);
    if (edge <= -0.5) continue;
    double in = clamp01(edge + 0.5);
    const double v = (sy - (sunY - sunRadius)) / (2 * sunRadius); // 0 at the top, 1 at the bottom
    if (v > 0.3) {
      const double stripe = std::fmod((sy - sunY) / 8.0 + 10 - n / 100.0, 1.0);
      if (stripe < 0.08 + 1.3 * (v - 0.3)) in = 0;
    }
    cover += in / 4;
  }
  return cover;
}

// Yellow at the top, through orange to hot pink at the horizon, brighter on the beat.
uint32_t sunColour(int y, double pulse) {
  const double v = clamp01((y - (sunY - sunRadius)) / (1.7 * sunRadius));
  const uint32_t c = v < 0.5 ? mix(0xFFE878, 0xFF9A40, v * 2) : mix(0xFF9A40, 0xFF2C8C, v * 2 - 1);
  return add(c, scale(0x302010, pulse));
}

// Stars fixed in the sky, each twinkling at its own pace; none near the sun or the frame's edges.
struct Star {
  int x, y;
  double bright, phase;
};

std::vector<Star> makeStars() {
  std::vector<Star> stars;
  Noise noise(41);
  while (stars.size() < 70) {
    Star s{(int)(8 + noise.next() * 304), (int)(6 + noise.next() * (horizon - 30)), 0.4 + 0.6 * noise.next(), noise.next() * 6.283};
    if (std::hypot(s.x - sunX, s.y - sunY) > sunRadius + 16) stars.push_back(s);
  }
  return stars;
}

// A neon floor whose cross lines rush toward the viewer, drawn with their coverage so they neither
// crawl nor break up as they come closer, with the sun's glow laid along it. The lines fade out
// before the frame's sides and bottom.
uint32_t floorAt(int x, int y, int n, double pulse) {
  const double dy = y - horizon + 0.5;
  // Toward the bottom the floor sinks into the dark over 80 rows: the landscape scene squeezes the
  // clip upward and leaves black below it, which then reads as the dark foreground.
  const double fade = clamp01((239 - y) / 80.0), edge = clamp01(std::min(x, 319 - x) / 60.0) * fade * fade * (3 - 2 * fade);
  // 1800 / dy is the floor's distance on row y; a cross line every 12 units of it, an along line
  // every 10 units across.
  const double depth = 1800 / dy, perPixelDepth = 1800 / (dy * dy), worldX = (x - 160) * depth / 40;
  const double across = std::fabs(std::remainder(depth + n * 2.4, 12.0)) / perPixelDepth;
  const double along = std::fabs(std::remainder(worldX, 10.0)) / (depth / 40);
  // Each family of lines fades out where it crowds closer than a few pixels (toward the horizon),
  // which would otherwise shimmer as moire.
  const double acrossGap = 12 / perPixelDepth, alongGap = 10 / (depth / 40);
  const double line = std::max(clamp01(1.3 - across) * clamp01((acrossGap - 3) / 5), clamp01(1.3 - along) * clamp01((alongGap - 3) / 5)) * edge;
  const double near = clamp01(dy / 90);
  // The sun's reflection: a pink glow down the middle, fading with distance from the horizon.
  const double glow = std::exp(-std::pow((x - sunX) / 70.0, 2) - std::pow(dy / 40.0, 2)) * (0.8 + 0.2 * pulse);
  return rgb(14 + 120 * glow + 230 * line * (1 - near) + 40 * line * near, 6 + 24 * glow + 50 * line * (1 - near) + 220 * line * near,
             28 + 60 * glow + 200 * line * (1 - near) + 240 * line * near);
}

// A ring of light on every beat, spreading over the floor from under the sun, cyan turning magenta
// as it grows and fading before it would reach the frame's sides.
double ringCover(int x, int y, int n) {
  const double t = (double)(n % framesPerBeat) / framesPerBeat, radius = 14 + 150 * t, width = 2.5 - t;
  const double r = std::hypot(x - sunX, (y - horizon) * 2.2);
  return clamp01(width - std::fabs(r - radius)) * (1 - t) * (1 - t) * clamp01((y - horizon) / 4.0);
}

} // namespace

zub::Failure writeClipFrames(const std::string& y4mPath) {
  Bitmap frame(320, 240);
  if (!frame.ok()) return frame.failure;
  const std::vector<Star> stars = makeStars();
  zub::Y4mWriter writer;
  zub::Failure failed = writer.open(y4mPath, 320, 240, clipFrameRate, false);
  for (int n = 0; !failed && n < clipFrames; ++n) {
    const double beat = (double)(n % framesPerBeat) / framesPerBeat, pulse = (1 - beat) * (1 - beat);
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) {
        uint32_t& p = frame.pixels[y * 320 + x];
        if (y >= horizon) {
          p = floorAt(x, y, n, pulse);
          const double ring = ringCover(x, y, n);
          if (ring > 0) p = add(p, scale(mix(0x50E6F0, 0xE060F0, beat), ring));
          // The horizon: a thin line of the sun's pink, fading toward the sides.
          if (y == horizon) p = add(p, scale(0xC04090, std::exp(-std::pow((x - sunX) / 150.0, 2))));
          continue;
        }
        p = sky(x, y);
        const double cover = sunCover(x, y, n);
        if (cover > 0) p = mix(p, sunColour(y, pulse), cover);
      }
    for (const Star& s : stars) {
      const double twinkle = s.bright * (0.6 + 0.4 * std::sin(n * 0.25 + s.phase));
      uint32_t& p = frame.pixels[s.y * 320 + s.x];
      p = mix(p, 0xE8E0FF, twinkle);
    }
    failed = writer.writeFrame(frame.pixels);
  }
  if (!failed) failed = writer.close();
  return failed;
}

} // namespace assets
