#pragma once
// Distances on the battle field. A distance is the float length of the float difference, its
// square taken in double (exact products, one rounding), so that the hot loops can compare
// squares and still decide every comparison exactly as the lengths would.
#include <cmath>

#include "platform/engine/math.h"

namespace battle {

// The square of the distance from a to b (double, of the float differences).
inline double SquaredDistance(engine::Vector2 a, engine::Vector2 b) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  return static_cast<double>(dx) * dx + static_cast<double>(dy) * dy;
}

// The length of a square as a float.
inline float Length(double squared) { return static_cast<float>(std::sqrt(squared)); }

inline float Distance(engine::Vector2 a, engine::Vector2 b) { return Length(SquaredDistance(a, b)); }

// -1, 0 or 1 as Length(squared) is below, at or above limit. The squares decide unless the two
// are too close to tell; then the float length does.
inline int CompareLength(double squared, float limit) {
  const double l2 = static_cast<double>(limit) * limit;
  if (limit >= 0) {
    if (squared < l2 * (1 - 1e-6)) return -1;
    if (squared > l2 * (1 + 1e-6)) return 1;
  }
  const float length = Length(squared);
  return length < limit ? -1 : length > limit ? 1 : 0;
}

// From `from` toward `to` by at most maxStep; at `to` when it is that near. `squared` is the
// square of their distance.
inline engine::Vector2 MoveTowards(engine::Vector2 from, engine::Vector2 to, float maxStep, double squared) {
  const float dist = Length(squared);
  if (dist <= maxStep || dist == 0) return to;
  const float k = maxStep / dist;
  return {from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k};
}

inline engine::Vector2 MoveTowards(engine::Vector2 from, engine::Vector2 to, float maxStep) {
  return MoveTowards(from, to, maxStep, SquaredDistance(from, to));
}

}  // namespace battle
