// Battered piles: TRANSFORM_6X6 and ROTATE_BATTER_STIFFNESS; the rigid-body
// transfer that moves an impedance to the foundation's reference point.
#include "batter.h"

#include <cmath>

#include "state.h"

namespace eng {

// Rotates a pile's head impedance from its own axes into the cap's axes, and builds transfers that
// move an impedance to the reference point. batter_transformation fills T = diag(R, R) from the
// pile's direction angles, ROTATE_BATTER_STIFFNESS passes it to TRANSFORM_6X6, and
// rigid_body_transfer supplies another T for the same congruence.
void TRANSFORM_6X6(const cfloat* K, const float* T, cfloat* Kt, const int& n) {
  constexpr int ld = 6;
  cfloat W[ld * ld];
  for (int c = 1; c <= n; ++c) {
    for (int r = 1; r <= n; ++r) {
      cfloat s(0.0f, 0.0f);
      for (int k = 1; k <= n; ++k) s += at(K, ld, r, k) * at(T, ld, k, c);
      at(W, ld, r, c) = s;
    }
  }
  for (int c = 1; c <= n; ++c) {
    for (int j = c; j <= n; ++j) {
      cfloat s(0.0f, 0.0f);
      for (int k = 1; k <= n; ++k) s += at(T, ld, k, c) * at(W, ld, k, j);
      at(Kt, ld, c, j) = s;
      at(Kt, ld, j, c) = s;
    }
  }
}

void batter_transformation(int i, float* T) {
  constexpr float pi = 3.1415927f;
  const float* a = g.foundation.direction_angles[i - 1];
  // Zeroing first leaves the off-diagonal 3 x 3 blocks at 0, so the turn never couples
  // translations with rotations.
  for (int k = 0; k < 36; ++k) T[k] = 0.0f;
  for (int r = 1; r <= 3; ++r) {
    for (int c = 1; c <= 3; ++c) {
      // The angle index is 3(r-1)+(c-1); for example, r = 2, c = 3 reads a[5].
      const float v = std::cos(pi * a[3 * (r - 1) + (c - 1)] / 180.0f);
      at(T, 6, r, c) = v;
      at(T, 6, r + 3, c + 3) = v;
    }
  }
}

void ROTATE_BATTER_STIFFNESS(const cfloat* K, const int& i, cfloat* Kg) {
  float T[36];
  batter_transformation(i, T);
  for (int k = 0; k < 36; ++k) Kg[k] = cfloat(0.0f, 0.0f);
  const int n = 6;
  TRANSFORM_6X6(K, T, Kg, n);
}

void rigid_body_transfer(float x, float y, float h, float* T) {
  for (int k = 0; k < 36; ++k) T[k] = 0.0f;
  for (int i = 1; i <= 6; ++i) at(T, 6, i, i) = 1.0f;
  // A unit rotation about y (dof 5) moves the point by -h in x and by x in z.
  at(T, 6, 1, 5) = -h;
  at(T, 6, 2, 4) = h;
  at(T, 6, 1, 6) = y;
  at(T, 6, 2, 6) = -x;
  at(T, 6, 3, 4) = -y;
  at(T, 6, 3, 5) = x;
}

}  // namespace eng
