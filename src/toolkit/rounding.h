#pragma once
// The program's one rounding rule: to the nearest integer, halves to the even
// neighbour (0.5 -> 0, 1.5 -> 2, 2.5 -> 2). Layout, skin sizes and resampled
// channels all round this way. Any thread.

namespace dizad::toolkit {

// Does not depend on the floating-point rounding mode, which a library may
// have changed.
double roundHalfEvenValue(double value);
inline int roundHalfEven(double value) {
  return static_cast<int>(roundHalfEvenValue(value));
}

}  // namespace dizad::toolkit
