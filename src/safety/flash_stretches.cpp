/*
 * Groups per-frame flash verdicts into failing stretches, one list per flash kind, then turns them
 * into whole-second published stretches, a text list and a JSON report. StretchCollector::add
 * expects frames in time order, because it only ever extends the newest stretch of a kind.
 * stretches() merges both lists by start, which is the order publishable() relies on.
 * flashReportJson reads the collector's counters together with the FlashAnalyser rule constants.
 */
#include "safety/flash_stretches.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zub {

// Measured over the whole timeline (zubrender --flash-report -); the timeline test keeps it true.
const PublishedStretch publishedFlashStretches[] = {
    {42, 52, false},   {64, 67, false},   {117, 121, false}, {140, 150, false},
    {166, 177, false}, {213, 219, false}, {229, 234, false},
};
// Derived from the array's size, so the count follows any entries added or removed above.
const int publishedFlashStretchCount = (int)(sizeof publishedFlashStretches / sizeof publishedFlashStretches[0]);

namespace {
const double bridge = 1.0;  // seconds: failing frames closer than this belong to one stretch
const int publishedGap = 5; // seconds: published stretches closer than this are given as one
const char* const kindNames[2] = {"general", "red"};
} // namespace

StretchCollector::StretchCollector() {
  found[0].reserve(64);
  found[1].reserve(64);
}

void StretchCollector::add(double seconds, const FlashVerdict& verdict) {
  ++framesSeen;
  if (verdict.failing()) ++failingFrames;
  for (int kind = 0; kind < 2; ++kind) {
    if (!verdict.fails[kind]) continue;
    ++failingFramesOf[kind];
    std::vector<FailingStretch>& list = found[kind];
    // A failing frame extends the newest stretch of its kind when it is under bridge seconds after
    // that stretch's end: with an end of 10.0, a frame at 10.9 extends it, while one at 11.0 opens
    // a new stretch.
    if (!list.empty() && seconds - list.back().end < bridge) {
      list.back().end = seconds;
      // The stretch keeps the highest rate seen in any of its frames.
      list.back().mostFlashesPerSecond = std::max(list.back().mostFlashesPerSecond, verdict.flashesPerSecond[kind]);
    } else {
      list.push_back({seconds, seconds, (FlashKind)kind, verdict.flashesPerSecond[kind]});
    }
  }
}

std::vector<FailingStretch> StretchCollector::stretches() const {
  std::vector<FailingStretch> all(found[0]);
  all.insert(all.end(), found[1].begin(), found[1].end());
  // stable_sort keeps a general stretch ahead of a red one that starts at the same moment.
  std::stable_sort(all.begin(), all.end(), [](const FailingStretch& a, const FailingStretch& b) { return a.start < b.start; });
  return all;
}

std::vector<PublishedStretch> publishable(const std::vector<FailingStretch>& stretches) {
  std::vector<PublishedStretch> out;
  for (const FailingStretch& s : stretches) { // ordered by start
    // Widened outward to whole seconds, so 41.3 to 51.2 becomes 41 to 52.
    PublishedStretch p{(int)std::floor(s.start), (int)std::ceil(s.end), s.kind == RedFlash};
    // With a previous end of 52, a start of 56 merges (56 < 57) and a start of 57 opens a new
    // entry; a merged entry is red if either part was.
    if (!out.empty() && p.start < out.back().end + publishedGap) {
      out.back().end = std::max(out.back().end, p.end);
      out.back().red = out.back().red || p.red;
    } else {
      out.push_back(p);
    }
  }
  return out;
}

std::string flashStretchList() {
  std::string text;
  for (int i = 0; i < publishedFlashStretchCount; ++i) {
    const PublishedStretch& s = publishedFlashStretches[i];
    char item[64];
    // Seconds are printed as m:ss, so 64 becomes 1:04, and every item after the first is preceded
    // by a comma.
    snprintf(item, sizeof item, "%s%d:%02d-%d:%02d%s", i ? ", " : "", s.start / 60, s.start % 60, s.end / 60,
             s.end % 60, s.red ? " (red flashes too)" : "");
    text += item;
  }
  return text;
}

std::string flashReportJson(const StretchCollector& collector, double from, double to, bool reduced) {
  std::string json;
  char line[256];
  snprintf(line, sizeof line, "{\n  \"from\": %.3f,\n  \"to\": %.3f,\n  \"frames\": %d,\n  \"reduce_flashes\": %s,\n",
           from, to, collector.framesSeen, reduced ? "true" : "false");
  json += line;
  snprintf(line, sizeof line,
           "  \"rule\": {\"cell_pixels\": %d, \"field_pixels\": [%d, %d], \"area_share_of_field\": 0.25, "
           "\"transitions_per_second_allowed\": %d},\n",
           FlashAnalyser::cellSize, FlashAnalyser::fieldColumns * FlashAnalyser::cellSize,
           FlashAnalyser::fieldRows * FlashAnalyser::cellSize, FlashAnalyser::maxTransitions);
  json += line;
  json += "  \"stretches\": [";
  std::vector<FailingStretch> all = collector.stretches();
  int counts[2] = {0, 0};
  for (size_t i = 0; i < all.size(); ++i) {
    const FailingStretch& s = all[i];
    snprintf(line, sizeof line, "%s\n    {\"start\": %.3f, \"end\": %.3f, \"kind\": \"%s\", \"most_flashes_in_one_second\": %.1f}",
             i ? "," : "", s.start, s.end, kindNames[s.kind], s.mostFlashesPerSecond);
    json += line;
    ++counts[s.kind];
  }
  // An empty list closes on the same line, giving "stretches": [].
  json += all.empty() ? "],\n" : "\n  ],\n";
  snprintf(line, sizeof line,
           "  \"summary\": {\"passes\": %s, \"failing_frames\": %d, \"general_stretches\": %d, \"red_stretches\": %d, "
           "\"general_failing_frames\": %d, \"red_failing_frames\": %d}\n}\n",
           collector.failingFrames ? "false" : "true", collector.failingFrames, counts[0], counts[1],
           collector.failingFramesOf[0], collector.failingFramesOf[1]);
  json += line;
  return json;
}

} // namespace zub
