/*
 * Rounds halves to even by comparing the fraction above the floor with 0.5.
 */
#include "toolkit/rounding.h"

#include <cmath>

namespace dizad::toolkit {

double roundHalfEvenValue(double value) {
  const double floorValue = std::floor(value);
  const double diff = value - floorValue;
  if (diff > 0.5) return floorValue + 1;
  if (diff < 0.5) return floorValue;
  // 2.5 gives 2; 3.5 gives 4; -0.5 has floor -1, odd, so 0.
  return std::fmod(floorValue, 2.0) == 0 ? floorValue : floorValue + 1;
}

}  // namespace dizad::toolkit
