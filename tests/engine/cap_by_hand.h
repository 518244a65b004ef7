// The cap impedance of a pile group assembled by hand, in double precision,
// from the rules an engineer checks the engine against: a battered pile's
// impedance turned into the cap's axes, R^T K R, and moved from its head to
// the centre of gravity by the rigid-body transfer, T^T K T.
#pragma once

#include <array>
#include <cmath>
#include <complex>
#include <string>

namespace cap_by_hand {

using cd = std::complex<double>;
using M6 = std::array<std::array<cd, 6>, 6>;
using R6 = std::array<std::array<double, 6>, 6>;

inline R6 identity() {
  R6 r{};
  for (int i = 0; i < 6; ++i) r[i][i] = 1.0;
  return r;
}

// The pile's axes against the cap's, for a batter angle in degrees in the
// plane "XZ" or "YZ" (empty: a vertical pile): for XZ the rows
// (cos a, 0, -sin a), (0, 1, 0), (sin a, 0, cos a); for YZ (1, 0, 0),
// (0, cos a, -sin a), (0, sin a, cos a); the same for the rotations.
inline R6 rotation(const std::string& plane, double degrees) {
  R6 r = identity();
  if (plane.empty()) return r;
  const double a = degrees * 3.14159265358979 / 180.0, c = std::cos(a), s = std::sin(a);
  const int u = plane == "XZ" ? 0 : 1;
  for (int o : {0, 3}) {
    r[o + u][o + u] = c;
    r[o + u][o + 2] = -s;
    r[o + 2][o + u] = s;
    r[o + 2][o + 2] = c;
  }
  return r;
}

// The rigid-body transfer from the centre of gravity to a head at (x, y),
// h below it: T15 = -h, T24 = h, T16 = y, T26 = -x, T34 = -y, T35 = x.
inline R6 transfer(double x, double y, double h) {
  R6 t = identity();
  t[0][4] = -h;
  t[1][3] = h;
  t[0][5] = y;
  t[1][5] = -x;
  t[2][3] = -y;
  t[2][4] = x;
  return t;
}

inline R6 product(const R6& a, const R6& b) {
  R6 p{};
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      for (int k = 0; k < 6; ++k) p[i][j] += a[i][k] * b[k][j];
  return p;
}

// A^T K A.
inline M6 congruence(const M6& k, const R6& a) {
  M6 out{};
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) {
      cd s = 0;
      for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) s += a[i][r] * k[i][j] * a[j][c];
      out[r][c] = s;
    }
  return out;
}

// One pile's share of the cap: its head impedance k (pile axes) turned and
// moved, (R T)^T k (R T).
inline M6 at_centre(const M6& k, const std::string& plane, double degrees, double x, double y, double h) {
  return congruence(k, product(rotation(plane, degrees), transfer(x, y, h)));
}

}  // namespace cap_by_hand
