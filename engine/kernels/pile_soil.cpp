// Pile-soil impedance kernel.
#include "kernels/pile_soil.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <numbers>

#include "kernels/bessel.h"

namespace eng {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kHorizontalFloor = 0.3f;  // floor of the horizontal a'
constexpr float kVerticalFloor = 0.05f;   // floor of the vertical a'
constexpr float kVerticalBound = 0.1f;    // interpolation bound of the vertical a'
constexpr float kNuLimit = 0.5f;          // Poisson's ratio threshold
constexpr int kSeriesTerms = 100;         // power series of the two-zone values
constexpr int kRotationDerivativeTerms = 20;
// The rotational and torsional derivative sums stop after 20 terms.  Their
// terms fall like |g|^m (the zone's modulus vanishes at |y| = 1 of the
// series' variable), so for a soft zone the 20 terms are short of the
// converged sum: by 6e-3 at a shear ratio of 0.4 and 6e-2 at 0.25 (g² = 1 -
// ratio).  Where the terms 21 .. 100 change the sum by more than
// kTruncation of it, the sum over all 100 is used, provided its last term is
// below kConverged of it; otherwise the zone is integrated (see below).
constexpr double kTruncation = 1e-3;
constexpr double kConverged = 1e-7;
// The series reach the section's face at |y| = |g|, inside their radius of
// convergence 1 (the zone's modulus would vanish at |y| = 1), and their 100
// terms leave out about |g|^100/(1 - |g|) of the sum, however small the last
// terms summed (the value of a soft face falls short: by 0.65 % at a shear
// ratio of 0.1, 2e-5 at 0.2, whatever the zone's thickness).  Beyond
// kSeriesReach of it the zone is integrated instead.
constexpr double kSeriesReach = 1e-4;
bool series_reach_the_face(double abs_g) {
  return std::pow(abs_g, kSeriesTerms) <= kSeriesReach * (1.0 - abs_g);
}
// Largest ratio of a term of a two-zone series to its sum at which the
// single-precision sum is used (loss about 5e-5 relative at most; 7e-4 at
// 1e3).
constexpr double kSeriesCancel = 100.0;

const cfloat kOne(1.0f, 0.0f);

using cdouble = std::complex<double>;
cdouble to_d(const cfloat& z) { return cdouble(z.real(), z.imag()); }
cfloat to_f(const cdouble& z) { return cfloat(static_cast<float>(z.real()), static_cast<float>(z.imag())); }
bool finite(const cfloat& z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

// K0(z) and K1(z) times e^(Re z), in double (defined with the guarded routes
// below).
void bessel_k01_scaled(const cdouble& z, cdouble& k0, cdouble& k1);

// Whether a value (K0, K1 or a product of them) carries single precision's
// full relative accuracy: finite and not below the smallest normal float.
// K0(z) and K1(z) fall below it together once Re z exceeds about 87 (strong
// damping, or a wide weak zone at high frequency), and the reactions, which
// need only their ratios, would then come out as 0/0 or from a few bits.
// Those reactions are formed instead from the scaled functions in double,
// whose ratios are the same; every other value keeps its single-precision
// arithmetic, bit for bit.
bool full_range(const cfloat& z) {
  const double m = std::hypot(static_cast<double>(z.real()), static_cast<double>(z.imag()));
  return m >= static_cast<double>(std::numeric_limits<float>::min()) &&
         m <= static_cast<double>(std::numeric_limits<float>::max());
}
bool full_range(const cfloat& a, const cfloat& b) { return full_range(a) && full_range(b); }

// S-wave argument s = i·a/sqrt(1 + iD).
cfloat wave_arg(float a, const cfloat& sqrt_g1) { return cfloat(0.0f, a) / sqrt_g1; }
// The same in double, for the routes in double: across a zone many
// wavelengths wide the phase of the waves is a large multiple of the
// argument, and the rounding of its single-precision value would show.
cdouble wave_arg_d(float a, float D) { return cdouble(0.0, a) / std::sqrt(cdouble(1.0, D)); }

// Homogeneous horizontal reaction at the dimensionless frequency ah (steps 1
// to 3 of the horizontal reaction).
cfloat horizontal(float ah, float nu, float eta, const cfloat& sqrt_g1) {
  const cfloat s = wave_arg(ah, sqrt_g1);
  const float lead = -kPi * ah * ah;
  if (nu < kNuLimit) {
    const cfloat q = s / eta;
    cfloat k0q, k1q, k0s, k1s;
    BESSEL_K0_K1(q, k0q, k1q);
    BESSEL_K0_K1(s, k0s, k1s);
    const cfloat n = 4.0f * k1q * k1s + s * k1q * k0s + q * k0q * k1s;
    const cfloat m = q * k0q * k1s + s * k1q * k0s + q * s * k0q * k0s;
    if (full_range(k0q, k1q) && full_range(k0s, k1s) && full_range(n, m) && second_kind_series_holds(q) &&
        second_kind_series_holds(s))
      return lead * n / m;
    // N and M hold one function of q and one of s in every term: the scale
    // factors e^(Re q)·e^(Re s) cancel.
    const cdouble qd = to_d(q), sd = to_d(s);
    cdouble k0qd, k1qd, k0sd, k1sd;
    bessel_k01_scaled(qd, k0qd, k1qd);
    bessel_k01_scaled(sd, k0sd, k1sd);
    const cdouble nd = 4.0 * k1qd * k1sd + sd * k1qd * k0sd + qd * k0qd * k1sd;
    const cdouble md = qd * k0qd * k1sd + sd * k1qd * k0sd + qd * sd * k0qd * k0sd;
    return to_f(static_cast<double>(lead) * nd / md);
  }
  cfloat k0s, k1s;
  BESSEL_K0_K1(s, k0s, k1s);
  const cfloat sk0 = s * k0s;
  if (full_range(k0s, k1s) && full_range(sk0) && second_kind_series_holds(s)) return lead * (4.0f * k1s + sk0) / sk0;
  const cdouble sd = to_d(s);
  cdouble k0d, k1d;
  bessel_k01_scaled(sd, k0d, k1d);
  return to_f(static_cast<double>(lead) * (4.0 * k1d + sd * k0d) / (sd * k0d));
}

// z K0(z) / K1(z), formed as (z K0(z)) / K1(z).
cfloat z_k0_over_k1(const cfloat& z) {
  cfloat k0, k1;
  BESSEL_K0_K1(z, k0, k1);
  const cfloat zk0 = z * k0;
  if (full_range(k0, k1) && full_range(zk0) && second_kind_series_holds(z)) return zk0 / k1;
  const cdouble zd = to_d(z);
  cdouble k0d, k1d;
  bessel_k01_scaled(zd, k0d, k1d);
  return to_f(zd * k0d / k1d);
}

bool same_bits(const cfloat& a, const cfloat& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Homogeneous vertical reaction at the dimensionless frequency av (step 2).
cfloat vertical(float av, const cfloat& g1, const cfloat& sqrt_g1) {
  const cfloat s = wave_arg(av, sqrt_g1);
  cfloat k0, k1;
  BESSEL_K0_K1(s, k0, k1);
  const cfloat top = kTwoPi * g1 * s * k1;
  if (full_range(k0, k1) && full_range(top) && second_kind_series_holds(s)) return top / k0;
  const cdouble sd = to_d(s);
  cdouble k0d, k1d;
  bessel_k01_scaled(sd, k0d, k1d);
  return to_f(2.0 * std::numbers::pi * to_d(g1) * sd * k1d / k0d);
}

// Quantities shared by the vertical, rotational and torsional two-zone values.
struct TwoZone {
  float lambda;  // (r + t)/r
  cfloat g;      // sqrt(1 - sw·c), c = (1 + iDw)/(1 + iD)
  cfloat beta;   // g/(lambda - 1)
  cfloat big_b;  // lambda·beta
};

double norm_d(const cfloat& z) {
  const double x = z.real(), y = z.imag();
  return x * x + y * y;
}

// S1 = sum p_m g^m (m = 0 .. 100); S2 = sum m·(p_m/S1)·g^(m-1) (m = 1 .. last).
// `summable` tells whether single precision could sum them: not when a term of
// S1 exceeds |S1| 1e4 times (cancellation has taken four of the seven digits),
// when the last term of S1 is still 1e-6 of S1 (|g| so close to 1 that the
// terms fall too slowly: a very soft face) or when the last term of S2 is
// still 1 % of S2 (not converged in its terms).  Where the sum stops short of
// the 100 terms (last < 100) and the terms after it change it by more than
// kTruncation, the sum over all 100 terms is returned instead, summable only
// if its last term is below kConverged of it.
// A non-finite S2 is caught by the caller.
// `precise` tells whether single precision keeps about 1e-5 of the value:
// not once a term of S1 exceeds |S1| kSeriesCancel times (each factor of 10
// costs a digit of the seven; S2 loses as much again to its own terms).
cfloat log_derivative(const cfloat* p, const cfloat& g, int last, bool& summable, bool& precise) {
  cfloat s1(0.0f, 0.0f);
  double big = 0.0, last_term = 0.0;
  for (int m = 0; m <= kSeriesTerms; ++m) {
    const cfloat term = p[m] * CPOW_INT(g, m);
    s1 = s1 + term;
    big = std::max(big, norm_d(term));
    last_term = norm_d(term);
  }
  cfloat s2(0.0f, 0.0f), rest(0.0f, 0.0f);
  double tail = 0.0, rest_tail = 0.0;
  for (int m = 1; m <= last; ++m) {
    const cfloat d = p[m] / s1;
    const cfloat term = static_cast<float>(m) * d * CPOW_INT(g, m - 1);
    s2 = s2 + term;
    tail = norm_d(term);
  }
  // The terms after `last`, with the powers of g as a running product.
  cfloat gm = last < kSeriesTerms ? CPOW_INT(g, last) : kOne;
  for (int m = last + 1; m <= kSeriesTerms; ++m) {
    const cfloat term = static_cast<float>(m) * (p[m] / s1) * gm;
    rest = rest + term;
    rest_tail = norm_d(term);
    gm = gm * g;
  }
  precise = big <= kSeriesCancel * kSeriesCancel * norm_d(s1);
  const bool s1_summable = big <= 1e8 * norm_d(s1) && last_term <= 1e-12 * norm_d(s1);
  const cfloat full = s2 + rest;
  if (last < kSeriesTerms && (!finite(rest) || norm_d(rest) > kTruncation * kTruncation * norm_d(full))) {
    // The shorter sum is not right to kTruncation: the whole one, if it has
    // converged in its terms.
    summable = s1_summable && finite(rest) && rest_tail <= kConverged * kConverged * norm_d(full) &&
               series_reach_the_face(std::abs(g));
    return full;
  }
  summable = s1_summable && tail <= 1e-4 * norm_d(s2) && series_reach_the_face(std::abs(g));
  return s2;
}

// Vertical two-zone value (before the a0 < 0.3 scaling).
cfloat vertical_two_zone(const TwoZone& z, const cfloat& sv, float sw, const cfloat& g1w, bool& summable,
                         bool& precise) {
  const cfloat u = sv / z.lambda;
  const cfloat ub = u / z.beta;
  const cfloat kappa = ub * ub;
  const cfloat& B = z.big_b;
  cfloat p[kSeriesTerms + 1];
  cfloat k1;
  BESSEL_K0_K1(sv, p[0], k1);
  p[1] = u * k1 / z.beta;
  for (int m = 2; m <= kSeriesTerms; ++m) {
    const cfloat p3 = m >= 3 ? p[m - 3] : cfloat(0.0f, 0.0f);
    const cfloat num = static_cast<float>((m - 1) * (m - 1)) * p[m - 1] +
                       (static_cast<float>((m - 1) * (m - 2)) + kappa) * B * p[m - 2] -
                       (static_cast<float>((m - 1) * (m - 3)) + kappa) * p3;
    p[m] = num / (static_cast<float>(m * (m - 1)) * B);
  }
  const cfloat s2 = log_derivative(p, z.g, kSeriesTerms, summable, precise);
  summable = summable && full_range(p[0], k1);  // else a series of underflowed terms
  precise = precise && second_kind_series_holds(sv);
  return kTwoPi * sw * g1w * z.beta * s2;
}

// beta·S2 of the rotational (torsion = false) or torsional (torsion = true)
// two-zone value, with s0 the unscaled, unfloored wave argument.
cfloat rotation_series(const TwoZone& z, const cfloat& s0, bool torsion, bool& summable, bool& precise) {
  const cfloat sr = z.lambda * s0;
  const cfloat sb = s0 / z.beta;
  const cfloat kappa = sb * sb;
  const cfloat& B = z.big_b;
  const cfloat b2 = B * B;
  const cfloat k0 = BESSEL_K0(sr);
  const cfloat k1 = BESSEL_K1(sr);
  const cfloat zero(0.0f, 0.0f);
  cfloat h[kSeriesTerms + 1];
  h[0] = k1;
  h[1] = k1 / B + s0 * k0 / z.beta;
  for (int m = 2; m <= kSeriesTerms; ++m) {
    const cfloat h3 = m >= 3 ? h[m - 3] : zero;
    const cfloat h4 = m >= 4 ? h[m - 4] : zero;
    const cfloat c1 = static_cast<float>((2 * m - 3) * (m - 1)) * B;
    const cfloat c2 = static_cast<float>((m - 1) * (m - 2)) * b2 + kappa * b2 +
                      static_cast<float>(1 - (m - 2) * (m - 2));
    const cfloat c3 = torsion ? (static_cast<float>((m - 3) * (2 * m - 3)) + 2.0f * (kappa - 1.0f)) * B
                              : (static_cast<float>((m - 3) * (2 * m - 3)) + 2.0f * kappa) * B;
    const cfloat c4 = torsion ? static_cast<float>((m - 2) * (m - 4)) + kappa - 3.0f
                              : static_cast<float>((m - 2) * (m - 4)) + kappa - 1.0f;
    const cfloat num = c1 * h[m - 1] + c2 * h[m - 2] - c3 * h3 + c4 * h4;
    h[m] = num / (static_cast<float>(m * (m - 1)) * b2);
  }
  const cfloat value = z.beta * log_derivative(h, z.g, kRotationDerivativeTerms, summable, precise);
  summable = summable && full_range(k0, k1);  // else a series of underflowed terms
  precise = precise && second_kind_series_holds(sr);
  return value;
}

// The same three series in double, for where single precision is not
// precise: every input from the float arguments, K0 and K1 of the start
// argument from the scaled functions (the coefficients are linear in the
// start values, so their common scale factor drops out of S2).  `summable`
// as for the float series.
struct TwoZoneD {
  double lambda;
  cdouble g, beta, big_b;
};

cdouble log_derivative_d(const cdouble* p, const cdouble& g, int last, bool& summable) {
  cdouble s1(0.0, 0.0), gm(1.0, 0.0);
  double big = 0.0, last_term = 0.0;
  for (int m = 0; m <= kSeriesTerms; ++m) {
    const cdouble term = p[m] * gm;
    s1 += term;
    big = std::max(big, std::norm(term));
    last_term = std::norm(term);
    gm *= g;
  }
  cdouble s2(0.0, 0.0), rest(0.0, 0.0);
  double tail = 0.0, rest_tail = 0.0;
  gm = 1.0;
  for (int m = 1; m <= kSeriesTerms; ++m) {
    const cdouble term = static_cast<double>(m) * (p[m] / s1) * gm;
    if (m <= last) {
      s2 += term;
      tail = std::norm(term);
    } else {
      rest += term;
      rest_tail = std::norm(term);
    }
    gm *= g;
  }
  const bool s1_summable = big <= 1e16 * std::norm(s1) && last_term <= 1e-12 * std::norm(s1);
  const cdouble full = s2 + rest;
  const bool rest_finite = std::isfinite(rest.real()) && std::isfinite(rest.imag());
  if (last < kSeriesTerms && (!rest_finite || std::norm(rest) > kTruncation * kTruncation * std::norm(full))) {
    summable = s1_summable && rest_finite && rest_tail <= kConverged * kConverged * std::norm(full) &&
               series_reach_the_face(std::abs(g));
    return full;
  }
  summable = s1_summable && tail <= 1e-4 * std::norm(s2) && std::isfinite(s2.real()) && std::isfinite(s2.imag()) &&
             series_reach_the_face(std::abs(g));
  return s2;
}

// beta·S2 of the vertical value.
cdouble vertical_series_d(const TwoZoneD& z, const cdouble& sv, bool& summable) {
  const cdouble u = sv / z.lambda;
  const cdouble ub = u / z.beta;
  const cdouble kappa = ub * ub;
  const cdouble& B = z.big_b;
  cdouble p[kSeriesTerms + 1];
  cdouble k1;
  bessel_k01_scaled(sv, p[0], k1);
  p[1] = u * k1 / z.beta;
  for (int m = 2; m <= kSeriesTerms; ++m) {
    const cdouble p3 = m >= 3 ? p[m - 3] : cdouble(0.0, 0.0);
    const cdouble num = static_cast<double>((m - 1) * (m - 1)) * p[m - 1] +
                        (static_cast<double>((m - 1) * (m - 2)) + kappa) * B * p[m - 2] -
                        (static_cast<double>((m - 1) * (m - 3)) + kappa) * p3;
    p[m] = num / (static_cast<double>(m * (m - 1)) * B);
  }
  return z.beta * log_derivative_d(p, z.g, kSeriesTerms, summable);
}

// beta·S2 of rotation or torsion.
cdouble rotation_series_d(const TwoZoneD& z, const cdouble& s0, bool torsion, bool& summable) {
  const cdouble sr = z.lambda * s0;
  const cdouble sb = s0 / z.beta;
  const cdouble kappa = sb * sb;
  const cdouble& B = z.big_b;
  const cdouble b2 = B * B;
  cdouble k0, k1;
  bessel_k01_scaled(sr, k0, k1);
  cdouble h[kSeriesTerms + 1];
  h[0] = k1;
  h[1] = k1 / B + s0 * k0 / z.beta;
  for (int m = 2; m <= kSeriesTerms; ++m) {
    const cdouble h3 = m >= 3 ? h[m - 3] : cdouble(0.0, 0.0);
    const cdouble h4 = m >= 4 ? h[m - 4] : cdouble(0.0, 0.0);
    const double md = m;
    const cdouble c1 = (2.0 * md - 3.0) * (md - 1.0) * B;
    const cdouble c2 = (md - 1.0) * (md - 2.0) * b2 + kappa * b2 + (1.0 - (md - 2.0) * (md - 2.0));
    const cdouble c3 = ((md - 3.0) * (2.0 * md - 3.0) + 2.0 * (torsion ? kappa - 1.0 : kappa)) * B;
    const cdouble c4 = (md - 2.0) * (md - 4.0) + kappa - (torsion ? 3.0 : 1.0);
    h[m] = (c1 * h[m - 1] + c2 * h[m - 2] - c3 * h3 + c4 * h4) / (md * (md - 1.0) * b2);
  }
  return z.beta * log_derivative_d(h, z.g, kRotationDerivativeTerms, summable);
}

// ---------------------------------------------------------------------------
// Guarded evaluation of the two-zone values.
//
// The single-precision series above are the normal path.  Where they cannot
// be summed in single precision the value is computed again, in double
// precision, by a route that stays finite:
//
// * Vertical, rotational and torsional values.  As the weak zone's modulus
//   approaches the layer's (sw·c -> 1), g and beta = g/(lambda - 1) go to 0:
//   the coefficients p_m, h_m grow like beta^-m while g^m shrinks like
//   beta^m·(lambda - 1)^m, and the coefficients overflow single precision
//   long before the products do (from sw ~ 0.92 for t = 2r, sw ~ 0.95 for
//   t = r, sw ~ 0.98 for t = r/2); a zone thinner than single precision can
//   tell from r makes lambda - 1 = 0.  Thick zones at high frequency give
//   terms far larger than their sum, and 20-term derivative sums that have
//   not converged.  The guard takes over when the series result is not
//   finite, when a term of S1 exceeds |S1| 1e4 times, or when the last term
//   of S2 is still 1 % of S2, or, where the 20-term derivative sum is not
//   right to kTruncation, when the sum over all 100 terms has not converged
//   either (log_derivative).
//   The series are the Taylor expansions, in y = beta·(lambda - x), of the
//   inner-zone equations
//     vertical:  (1/x)(x·Gh·W')' = s²·W,
//     rotation:  (1/x)(x·Gh·W')' - Gh·W/x² = s²·W,
//     torsion:   (1/x²)(x²·Gh·(V' - V/x))' = s²·V,
//   x = radius/r, Gh = 1 - g²·((lambda - x)/(lambda - 1))² (1 at r + t,
//   sw·c at r), started at x = lambda from the outer solution (K0 or K1), and
//   beta·S2 is the logarithmic derivative -W'/W at x = 1.  The guard
//   integrates these equations directly (inner_zone: classical Runge-Kutta,
//   20 steps per unit of local wave number times thickness, at least 64,
//   where that takes at most kInnerMaxSteps steps; otherwise steps graded by
//   the local wave number, a Magnus rule and, in zones wide in wave terms,
//   only the part next to the face that decides the value).  The route has
//   no 1/beta in it, so it stays finite as the zone vanishes and gives the
//   homogeneous reaction in the limit sw·c = 1 or t = 0.  It gives the
//   converged value, without the 20-term truncation of the rotational and
//   torsional derivative sums, as the 100-term sums do where they are used.
//   Where the float series can be summed but its terms exceed the sum
//   kSeriesCancel times (up to 1e4 single precision would lose up to 1e-3),
//   or where the float K0, K1 of its start argument lose accuracy, the same
//   series, with the same 100 and 20 (or 100) terms, is summed in double instead
//   (vertical_series_d, rotation_series_d), from K0, K1 in double; if that
//   cannot be summed either, the zone is integrated as above.
//
// * Horizontal value.  Solved in double precision throughout (see
//   horizontal_two_zone below), with I0, I1 from Miller's backward
//   recurrence (|z| <= 40) or their asymptotic expansion and K0, K1 from
//   their ascending series (|z| <= 12) or asymptotic expansion, all scaled.
//
// * Homogeneous reactions.  Where the float series of K0, K1 lose accuracy
//   at a wave argument (second_kind_series_holds) the reaction is formed
//   from their ratios in double, as where they underflow.
//
// Every guarded value has a bounded cost, whatever the zone and frequency.
//
// Everywhere else the results are those of the single-precision series, bit
// for bit: the checks only look at the terms and arguments, they change no
// arithmetic of the series.

// Product and reciprocal without the library's infinity and NaN recovery
// (every value in the guarded routes is finite), which keeps the inner loops
// free of calls.
inline cdouble mul(const cdouble& a, const cdouble& b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}
inline cdouble recip(const cdouble& b) {
  const double n = b.real() * b.real() + b.imag() * b.imag();
  return {b.real() / n, -b.imag() / n};
}

constexpr double kEulerD = 0.57721566490153286;

// The guarded routes work with Bessel functions scaled by real exponentials,
// so that strongly damped or thick zones neither overflow nor underflow:
//   I0, I1 times e^-|Re z|,   K0, K1 times e^(Re z).

// Largest |z| for which I0 and I1 come from Miller's recurrence (whose cost
// grows with |z|); beyond it their asymptotic expansion is used, whose
// terms fall below double precision within about 25 terms there.
constexpr double kMillerRange = 40.0;

// Scaled I0(z) and I1(z) for large |z| from their asymptotic expansion,
// both exponentials kept (the second matters near the imaginary axis):
//   I_n(z) ~ e^z/sqrt(2 pi z)·sum (-1)^k a_k(n)/z^k
//            ± i·e^(±i n pi)·e^-z/sqrt(2 pi z)·sum a_k(n)/z^k,
// upper signs for Im z >= 0, lower for Im z < 0 (Re z >= 0; a negative
// real part is reflected: I0(-z) = I0(z), I1(-z) = -I1(z)).
void bessel_i01_scaled_asymptotic(const cdouble& zin, cdouble& i0, cdouble& i1) {
  const bool reflect = zin.real() < 0.0;
  const cdouble z = reflect ? -zin : zin;
  const cdouble zinv = 1.0 / z;
  // a_k(n)/z^k for n = 0, 1, summed with and without the alternating sign.
  cdouble t0(1.0, 0.0), t1(1.0, 0.0);
  cdouble alt0 = t0, alt1 = t1, all0 = t0, all1 = t1;
  for (int k = 1; k <= 60; ++k) {
    const double odd = static_cast<double>((2 * k - 1) * (2 * k - 1));
    const cdouble n0 = t0 * (-odd) / (8.0 * k) * zinv;
    const cdouble n1 = t1 * (4.0 - odd) / (8.0 * k) * zinv;
    if (std::abs(n0) > std::abs(t0) && k > 1) break;  // past the smallest term
    t0 = n0;
    t1 = n1;
    const double sign = (k % 2 == 0) ? 1.0 : -1.0;
    alt0 += sign * t0;
    alt1 += sign * t1;
    all0 += t0;
    all1 += t1;
    if (std::abs(t0) < 1e-17 && std::abs(t1) < 1e-17) break;
  }
  const cdouble root = std::sqrt(2.0 * std::numbers::pi * z);
  const cdouble first = std::polar(1.0, z.imag()) / root;                      // e^z·e^-Re z
  const cdouble second = std::polar(std::exp(-2.0 * z.real()), -z.imag()) / root;  // e^-z·e^-Re z
  const cdouble c = z.imag() >= 0.0 ? cdouble(0.0, 1.0) : cdouble(0.0, -1.0);    // ±i; e^(±i pi) = -1
  i0 = first * alt0 + c * second * all0;
  i1 = first * alt1 - c * second * all1;
  if (reflect) i1 = -i1;
}

// Scaled I0(z) and I1(z) by Miller's backward recurrence
// I_(n-1) = (2n/z)·I_n + I_(n+1), normalised with e^z = I0 + 2·sum I_k
// (Re z >= 0) or e^-z = I0 + 2·sum (-1)^k I_k.
void bessel_i01_scaled(const cdouble& z, cdouble& i0, cdouble& i1) {
  const double az = std::abs(z);
  if (!std::isfinite(az)) {
    i0 = i1 = cdouble(std::numeric_limits<double>::quiet_NaN(), 0.0);
    return;
  }
  if (az < 1e-4) {  // two terms of the ascending series are exact to double precision
    const cdouble w2 = 0.25 * z * z;
    const double e = std::exp(-std::fabs(z.real()));
    i0 = (1.0 + w2) * e;
    i1 = 0.5 * z * (1.0 + 0.5 * w2) * e;
    return;
  }
  if (az > kMillerRange) {
    bessel_i01_scaled_asymptotic(z, i0, i1);
    return;
  }
  const bool plus = z.real() >= 0.0;
  // Even start far above |z| (the recurrence is stable downwards once n > |z|).
  const int top = 2 * static_cast<int>(az / 2.0) + 60;
  const cdouble zinv = recip(z);
  cdouble f_next(0.0, 0.0), f(1e-30, 0.0), sum(0.0, 0.0);
  for (int n = top; n >= 1; --n) {
    // f = f_n, f_next = f_(n+1)
    const cdouble f_prev = (2.0 * n) * mul(zinv, f) + f_next;  // f_(n-1)
    sum += (plus || n % 2 == 0) ? 2.0 * f : -2.0 * f;
    f_next = f;
    f = f_prev;
    if (std::abs(f) > 1e150) {
      f *= 1e-150;
      f_next *= 1e-150;
      sum *= 1e-150;
    }
  }
  sum += f;  // + f_0
  // e^(±z)·e^-|Re z| = e^(±i·Im z)
  const cdouble phase = std::polar(1.0, plus ? z.imag() : -z.imag());
  const cdouble scale = phase / sum;
  i0 = f * scale;       // f_0
  i1 = f_next * scale;  // f_1
}

// Scaled K0(z) and K1(z), principal branch.
void bessel_k01_scaled(const cdouble& z, cdouble& k0, cdouble& k1) {
  const double az = std::abs(z);
  if (az <= 12.0) {
    // K0 = -(ln(z/2) + gamma)·I0 + sum w^2k/(k!)²·H_k,
    // K1 = 1/z + ln(z/2)·I1 - 1/2·sum w^(2k+1)/(k!(k+1)!)·(H_k + H_(k+1) - 2 gamma).
    const cdouble w = 0.5 * z;
    const cdouble w2 = w * w;
    const cdouble lg = std::log(w);
    cdouble t0(1.0, 0.0), t1 = w;
    cdouble i0 = t0, i1 = t1, s0(0.0, 0.0), s1 = t1 * (1.0 - 2.0 * kEulerD);
    double h = 0.0;
    for (int k = 1; k < 200; ++k) {
      t0 *= w2 / static_cast<double>(k * k);
      t1 *= w2 / static_cast<double>(k * (k + 1));
      h += 1.0 / k;
      i0 += t0;
      i1 += t1;
      s0 += t0 * h;
      s1 += t1 * (2.0 * h + 1.0 / (k + 1) - 2.0 * kEulerD);
      if (std::abs(t0) < 1e-18 * std::abs(i0) && std::abs(t1) < 1e-18 * std::abs(i1)) break;
    }
    const double e = std::exp(z.real());
    k0 = (-(lg + kEulerD) * i0 + s0) * e;
    k1 = (1.0 / z + lg * i1 - 0.5 * s1) * e;
    return;
  }
  // sqrt(pi/(2z))·e^-z·sum a_k(nu)/z^k, a_k = prod (4nu² - (2j - 1)²)/(k!·8^k);
  // e^-z·e^(Re z) = e^(-i·Im z).
  const cdouble f = std::sqrt(1.5707963267948966 / z) * std::polar(1.0, -z.imag());
  cdouble s0(1.0, 0.0), s1(1.0, 0.0), a0(1.0, 0.0), a1(1.0, 0.0);
  for (int k = 1; k <= 60; ++k) {
    const double odd = static_cast<double>((2 * k - 1) * (2 * k - 1));
    const cdouble n0 = a0 * (-odd) / (8.0 * k * z);
    const cdouble n1 = a1 * (4.0 - odd) / (8.0 * k * z);
    if (std::abs(n0) > std::abs(a0) && k > 1) break;  // past the smallest term
    a0 = n0;
    a1 = n1;
    s0 += a0;
    s1 += a1;
    if (std::abs(a0) < 1e-17 && std::abs(a1) < 1e-17) break;
  }
  k0 = f * s0;
  k1 = f * s1;
}

// ---------------------------------------------------------------------------
// Horizontal two-zone reaction: the exact plane-strain solution.
//
// Lengths in radii of the section (x = radius/r), moduli over the layer's
// real G.  The layer has the modulus mu = 1 + iD, the zone (1 <= x <=
// lambda, lambda = 1 + t/r) mu_w = sw·(1 + iDw); both have the layer's
// Poisson's ratio (eta² = 2(1 - nu)/(1 - 2nu)).  The section translates by 1
// in x.  In each zone u = grad phi + curl(psi·e_z), phi = f(x)·cos(theta),
// psi = g(x)·sin(theta), and f, g solve the modified Helmholtz equations of
// the P and S waves, f'' + f'/x - (1/x² + k_p²)·f = 0 and the same for g with k_s:
//   zone:   f = A·I1(q_w x) + B·K1(q_w x),   g = C·I1(s_w x) + D·K1(s_w x),
//   layer:  f = E·K1(q x),                   g = F·K1(s x)   (waves that radiate),
// s = i·a/sqrt(1 + iD), q = s/eta; s_w = i·a/sqrt(mu_w), q_w = s_w/eta; a the
// dimensionless frequency of the section.  With u_r = U(x)·cos(theta) and
// u_theta = W(x)·sin(theta), and stresses sigma_rr = Srr(x)·cos(theta),
// sigma_rtheta = Srt(x)·sin(theta):
//   U = f' + g/x,   W = -(f/x + g'),
//   Srr = mu·((eta² - 2)·k_p²·f + 2·U'),   Srt = mu·(W' - (U + W)/x).
// Six conditions fix A .. F: U(1) = 1, W(1) = -1 (the section's
// translation) and U, W, Srr, Srt continuous at x = lambda.  The reaction
// per unit length over G is Su = -pi·(Srr(1) - Srt(1)).
//
// Limits: with mu_w = mu (the zone is the layer), or lambda = 1, the zone's
// solution is the layer's (A = C = 0, B = E, D = F) and Su is the
// homogeneous closed form -pi·a²·N/M.  For nu >= 0.5 (eta infinite) the P
// potential becomes harmonic, f = x or 1/x, with the pressure mu·s²·f in
// place of mu·(eta² - 2)·k_p²·f: the incompressible closed form in the limit.
//
// In double precision: the static parts of the P and S potentials of each
// kind are nearly alike at small arguments (I1 gives a rigid translation,
// K1 a dipole, for both waves), so the system and the sums for Srr and Srt
// cancel by about 1/|k|² (1e4 and more for nu near 0.5); and the zone
// needs I1 and K1 beyond the range of the single-precision series (thick or
// soft zones, high frequencies).  I and K come from the scaled functions of
// the guarded routes above; each column of the system is one function at
// x = 1 and x = lambda, and is scaled as a whole (exp(|Re z| - max) for I,
// exp(min - Re z) for K), which only rescales its unknown.

// U, W, Srr, Srt of one mode at x.
struct ModeAt {
  cdouble u, w, srr, srt;
};

// The mode of the potential Z1(k·x), Z = I (first_kind) or K, from the
// scaled Z0, Z1 at k·x; lame_k2 = (eta² - 2)·k² for a P wave.
ModeAt wave_mode(bool first_kind, bool p_wave, const cdouble& k, double x, const cdouble& z0, const cdouble& z1,
                 const cdouble& lame_k2, const cdouble& mu) {
  const cdouble zi = 1.0 / (k * x);
  const cdouble d = first_kind ? z0 - z1 * zi : -z0 - z1 * zi;  // Z1'
  const cdouble dd = z1 + (z1 * zi - d) * zi;                     // Z1'' = (1 + 1/z²)·Z1 - Z1'/z
  const cdouble f = z1, fp = k * d, fpp = k * k * dd;
  const double ix = 1.0 / x;
  if (p_wave) return {fp, -f * ix, mu * (lame_k2 * f + 2.0 * fpp), mu * (2.0 * ix * (f * ix - fp))};
  return {f * ix, -fp, mu * (2.0 * ix * (fp - f * ix)), mu * (fp * ix - f * ix * ix - fpp)};
}

// The incompressible P mode: f = x (first_kind) or 1/x, pressure mu·s²·f.
ModeAt harmonic_mode(bool first_kind, double x, const cdouble& s2, const cdouble& mu) {
  const double ix = 1.0 / x;
  const double f = first_kind ? x : ix, fp = first_kind ? 1.0 : -ix * ix, fpp = first_kind ? 0.0 : 2.0 * ix * ix * ix;
  return {fp, -f * ix, mu * (s2 * f + 2.0 * fpp), mu * (2.0 * ix * (f * ix - fp))};
}

// The exact horizontal two-zone reaction at the section's dimensionless
// frequency a, for a zone of relative thickness tr = t/r.  Not finite only
// where the system could not be solved (it is regular for every a > 0: the
// layer radiates).
cdouble horizontal_two_zone(double a, double nu, double D, double sw, double Dw, double tr) {
  const double lambda = 1.0 + tr;
  const cdouble mu(1.0, D), mu_w = sw * cdouble(1.0, Dw);
  const cdouble s = cdouble(0.0, a) / std::sqrt(mu), s_w = cdouble(0.0, a) / std::sqrt(mu_w);
  const bool compressible = nu < static_cast<double>(kNuLimit);
  const double eta2 = compressible ? 2.0 * (1.0 - nu) / (1.0 - 2.0 * nu) : 0.0;
  const double eta = std::sqrt(eta2);

  // modes[j][0]: column j at x = 1, modes[j][1] at x = lambda (columns 4, 5: the layer, at lambda only).
  ModeAt modes[6][2];
  // A column of one kind of function at the face and at lambda, scaled as a whole.
  auto zone_column = [&](bool first_kind, bool p_wave, const cdouble& k, const cdouble& lame_k2, ModeAt* out) {
    const cdouble zf = k, zb = k * lambda;
    cdouble f0, f1, b0, b1;
    double ff, fb;
    if (first_kind) {
      bessel_i01_scaled(zf, f0, f1);
      bessel_i01_scaled(zb, b0, b1);
      const double ef = std::fabs(zf.real()), eb = std::fabs(zb.real()), top = std::max(ef, eb);
      ff = std::exp(ef - top);
      fb = std::exp(eb - top);
    } else {
      bessel_k01_scaled(zf, f0, f1);
      bessel_k01_scaled(zb, b0, b1);
      const double low = std::min(zf.real(), zb.real());
      ff = std::exp(low - zf.real());
      fb = std::exp(low - zb.real());
    }
    out[0] = wave_mode(first_kind, p_wave, k, 1.0, ff * f0, ff * f1, lame_k2, mu_w);
    out[1] = wave_mode(first_kind, p_wave, k, lambda, fb * b0, fb * b1, lame_k2, mu_w);
  };
  auto layer_mode = [&](bool p_wave, const cdouble& k, const cdouble& lame_k2) {
    cdouble k0, k1;
    bessel_k01_scaled(k * lambda, k0, k1);
    return wave_mode(false, p_wave, k, lambda, k0, k1, lame_k2, mu);
  };
  if (compressible) {
    const cdouble q = s / eta, q_w = s_w / eta;
    zone_column(true, true, q_w, (eta2 - 2.0) * q_w * q_w, modes[0]);
    zone_column(false, true, q_w, (eta2 - 2.0) * q_w * q_w, modes[1]);
    modes[4][1] = layer_mode(true, q, (eta2 - 2.0) * q * q);
  } else {
    for (int i = 0; i < 2; ++i) {
      const double x = i == 0 ? 1.0 : lambda;
      modes[0][i] = harmonic_mode(true, x, s_w * s_w, mu_w);
      modes[1][i] = harmonic_mode(false, x, s_w * s_w, mu_w);
    }
    modes[4][1] = harmonic_mode(false, lambda, s * s, mu);
  }
  zone_column(true, false, s_w, 0.0, modes[2]);
  zone_column(false, false, s_w, 0.0, modes[3]);
  modes[5][1] = layer_mode(false, s, 0.0);

  // Rows: U(1) = 1, W(1) = -1; U, W, Srr, Srt of the zone less those of the layer at lambda.
  cdouble m[6][7];
  for (int j = 0; j < 6; ++j) {
    const bool zone = j < 4;
    const ModeAt& face = modes[j][0];
    const ModeAt& edge = modes[j][1];
    const double sign = zone ? 1.0 : -1.0;
    m[0][j] = zone ? face.u : 0.0;
    m[1][j] = zone ? face.w : 0.0;
    m[2][j] = sign * edge.u;
    m[3][j] = sign * edge.w;
    m[4][j] = sign * edge.srr;
    m[5][j] = sign * edge.srt;
  }
  for (int i = 0; i < 6; ++i) m[i][6] = i == 0 ? 1.0 : i == 1 ? -1.0 : 0.0;
  // Gaussian elimination with partial pivoting on row-scaled moduli.
  double scale[6];
  for (int i = 0; i < 6; ++i) {
    double big = 0.0;
    for (int j = 0; j < 6; ++j) big = std::max(big, std::abs(m[i][j]));
    scale[i] = big > 0.0 ? 1.0 / big : 1.0;
  }
  for (int c = 0; c < 6; ++c) {
    int p = c;
    for (int i = c + 1; i < 6; ++i)
      if (std::abs(m[i][c]) * scale[i] > std::abs(m[p][c]) * scale[p]) p = i;
    if (p != c) {
      for (int j = 0; j < 7; ++j) std::swap(m[c][j], m[p][j]);
      std::swap(scale[c], scale[p]);
    }
    if (m[c][c] == 0.0) return cdouble(std::numeric_limits<double>::quiet_NaN(), 0.0);
    for (int i = c + 1; i < 6; ++i) {
      const cdouble f = m[i][c] / m[c][c];
      for (int j = c; j < 7; ++j) m[i][j] -= f * m[c][j];
    }
  }
  cdouble x[6];
  for (int i = 5; i >= 0; --i) {
    cdouble v = m[i][6];
    for (int j = i + 1; j < 6; ++j) v -= m[i][j] * x[j];
    x[i] = v / m[i][i];
  }
  cdouble srr(0.0, 0.0), srt(0.0, 0.0);
  for (int j = 0; j < 4; ++j) {
    srr += x[j] * modes[j][0].srr;
    srt += x[j] * modes[j][0].srt;
  }
  return -std::numbers::pi * (srr - srt);
}

enum class InnerMotion { Vertical, Rotation, Torsion };

// Most integration steps of one inner-zone value: the bound on the guarded
// path's cost.
constexpr int kInnerMaxSteps = 2000;
// The bound for a zone that hardly damps its waves (no material damping in
// the layer and the zone), where every wavelength of the zone counts: about
// 3 steps per wavelength of a zone 1000 wavelengths wide.
constexpr int kUndampedMaxSteps = 20000;
// Fewest steps per unit of the step density that the bound of
// kUndampedMaxSteps is raised to give (about 4 per radian of phase).
constexpr double kLeastPerUnit = 4.0;
// Most steps of the uniform Runge-Kutta rule (step 1 below).
constexpr int kUniformMaxSteps = 500;
// Steps per unit of the uniform Runge-Kutta rule.
constexpr double kStepsPerUnit = 20.0;
// Steps per unit of the step density (below) for the Magnus rule, where the
// bound allows.
constexpr double kMagnusPerUnit = 10.0;
// Growth, in e-folds, of the inner-zone solution over the part of a wide
// zone that is integrated: the part further out changes -W'/W at the face by
// about e^(-2·20) = 4e-18 relative.
constexpr double kInnerDominance = 20.0;
// Growth, in e-folds, over the part next to the face that gets most of the
// steps.
constexpr double kNearGrowth = 4.0;
// Largest |Gh'|/(|Gh|·|kappa|) at which the local wave picture (WKB) is
// taken to hold.
constexpr double kWkbLimit = 0.1;

// -W'/W at x = 1 (the section's face) of the inner-zone solution, for the
// zone of relative thickness tr = t/r with g2 = g² = 1 - sw·c and wave
// argument s; w and dw are W and dW/dx of the outer solution at x = 1 + tr.
// The integration variable is xi = x - 1, so that a thin zone loses nothing
// to cancellation in lambda - 1.
//
// Cost: at most kInnerMaxSteps steps (kUndampedMaxSteps for a zone that
// hardly damps its waves), whatever the thickness and frequency.
// 1. A zone that 20 uniform steps per unit of (largest local wave number x
//    thickness), at least 64, resolve in at most kUniformMaxSteps steps is
//    integrated that way by the classical Runge-Kutta rule; its error stays
//    below 2e-8 (values as before the bound).
// 2. Otherwise the steps follow the local step density
//      rho = |s|/sqrt|Gh| + |Gh'|/|Gh| + 1/x
//    (the wave number, the rate at which a soft face changes the modulus,
//    and the rate at which the radius changes the coefficients), 20 per unit
//    of rho where the bound allows, fewer where it does not (most of them in
//    the part next to the face, see 3), and the fourth-order Magnus rule
//    with the exact exponential of each step's 2 x 2 matrix integrates them:
//    it is stable at any step and exact where the coefficients are
//    constant.
// 3. In a zone wide in wave terms the solution started from the outer one
//    is the mode that grows towards the face, like exp(integral of Re
//    kappa), kappa = s/sqrt(Gh) the local wave number; any admixture of the
//    other mode shrinks by the square of that growth.  Only the part next to
//    the face over which the solution grows kInnerDominance e-folds (where
//    the local wave picture holds) is then integrated, from the growing
//    mode's W'/W = -kappa at its outer end; that start's error reaches the
//    face reduced by about 4e-18.
// 2 and 3 take at most kInnerMaxSteps steps, raised up to kUndampedMaxSteps
// where fewer than kLeastPerUnit steps per unit would be left.  Measured
// against the converged integration (many times the steps) their values
// agree to 1e-5 over zones up to 725 radii, shear ratios 1e-4 to 0.99 and
// a0 up to 20, except where a zone without any damping is so many
// wavelengths wide that the bound leaves fewer than kLeastPerUnit steps per
// unit: there the error grows with the fourth power of the step (5e-4 for
// 725 radii at a0 = 20, some 15000 radians of phase).
cdouble inner_zone(InnerMotion motion, double tr, const cdouble& g2, const cdouble& s,
                   const cdouble& w, const cdouble& dw) {
  const cdouble s2 = s * s;
  const double lambda = 1.0 + tr;
  auto gh = [&](double xi) {
    const double zeta = (tr - xi) / tr;  // 0 at r + t, 1 at r
    return 1.0 - g2 * (zeta * zeta);
  };
  // State (W, P): P = x·Gh·W' (vertical, rotation) or x²·Gh·(V' - V/x) (torsion).
  auto deriv = [&](double xi, const cdouble& wv, const cdouble& p, cdouble& dwv, cdouble& dp) {
    const double x = 1.0 + xi;
    const double ix = 1.0 / x;
    const cdouble g = gh(xi);
    const cdouble pg = mul(p, recip(g));
    switch (motion) {
      case InnerMotion::Vertical:
        dwv = pg * ix;
        dp = mul(s2, wv) * x;
        break;
      case InnerMotion::Rotation:
        dwv = pg * ix;
        dp = mul(s2, wv) * x + mul(g, wv) * ix;
        break;
      case InnerMotion::Torsion:
        dwv = pg * (ix * ix) + wv * ix;
        dp = mul(s2, wv) * (x * x);
        break;
    }
  };
  // P from W and W' at xi.
  auto state_p = [&](double xi, const cdouble& wv, const cdouble& dwv) {
    const double x = 1.0 + xi;
    return motion == InnerMotion::Torsion ? x * x * gh(xi) * (dwv - wv / x) : x * gh(xi) * dwv;
  };
  auto renormalise = [](cdouble& wv, cdouble& p) {
    const double big = std::abs(wv);
    if (big > 1e100 || big < 1e-100) {
      wv /= big;
      p /= big;
    }
  };
  // Classical Runge-Kutta from xi = from down to 0 in n steps.
  auto runge_kutta = [&](double from, int n, cdouble& wv, cdouble& p) {
    const double h = -from / n;
    double xi = from;
    for (int i = 0; i < n; ++i) {
      cdouble a1, b1, a2, b2, a3, b3, a4, b4;
      deriv(xi, wv, p, a1, b1);
      deriv(xi + 0.5 * h, wv + 0.5 * h * a1, p + 0.5 * h * b1, a2, b2);
      deriv(xi + 0.5 * h, wv + 0.5 * h * a2, p + 0.5 * h * b2, a3, b3);
      deriv(xi + h, wv + h * a3, p + h * b3, a4, b4);
      wv += (h / 6.0) * (a1 + 2.0 * a2 + 2.0 * a3 + a4);
      p += (h / 6.0) * (b1 + 2.0 * b2 + 2.0 * b3 + b4);
      xi = from - (i + 1) * (from / n);
      renormalise(wv, p);
    }
  };
  // The 2 x 2 matrix A of (W, P)' = A·(W, P) at xi.
  struct M2 {
    cdouble a11, a12, a21, a22;
  };
  auto matrix = [&](double xi) {
    const double x = 1.0 + xi;
    const cdouble g = gh(xi);
    switch (motion) {
      case InnerMotion::Vertical: return M2{0.0, recip(g) / x, s2 * x, 0.0};
      case InnerMotion::Rotation: return M2{0.0, recip(g) / x, s2 * x + g / x, 0.0};
      case InnerMotion::Torsion: break;
    }
    return M2{1.0 / x, recip(g) / (x * x), s2 * (x * x), 0.0};
  };
  // One step of the fourth-order Magnus rule (two Gauss points c1, c2, the
  // exact 2 x 2 exponential) from xi over h.  The exponential is formed
  // without its growth factor, which only scales the state.
  auto magnus_step = [&](double xi, double h, double c1, double c2, cdouble& wv, cdouble& p) {
    const double cc = std::sqrt(3.0) / 12.0 * h * h;
    const M2 x1 = matrix(xi + c1 * h), x2 = matrix(xi + c2 * h);
    // [A2, A1] = A2·A1 - A1·A2
    const cdouble k11 = x2.a12 * x1.a21 - x1.a12 * x2.a21;
    const cdouble k12 = x2.a11 * x1.a12 + x2.a12 * x1.a22 - x1.a11 * x2.a12 - x1.a12 * x2.a22;
    const cdouble k21 = x2.a21 * x1.a11 + x2.a22 * x1.a21 - x1.a21 * x2.a11 - x1.a22 * x2.a21;
    const cdouble o11 = 0.5 * h * (x1.a11 + x2.a11) + cc * k11;
    const cdouble o12 = 0.5 * h * (x1.a12 + x2.a12) + cc * k12;
    const cdouble o21 = 0.5 * h * (x1.a21 + x2.a21) + cc * k21;
    const cdouble o22 = 0.5 * h * (x1.a22 + x2.a22) - cc * k11;  // the commutator has trace 0
    const cdouble m = 0.5 * (o11 + o22);
    const cdouble d11 = o11 - m;
    const cdouble delta = std::sqrt(d11 * d11 + o12 * o21);
    const double sigma = std::fabs(delta.real());
    const cdouble ep = std::exp(delta - sigma), em = std::exp(-delta - sigma);
    const cdouble ch = 0.5 * (ep + em);
    const cdouble d2 = delta * delta;
    const cdouble sh = std::abs(delta) > 1e-3 ? mul(0.5 * (ep - em), recip(delta))
                                              : std::exp(-sigma) * (1.0 + d2 / 6.0 + d2 * d2 / 120.0);
    const cdouble nw = ch * wv + sh * (d11 * wv + o12 * p);
    const cdouble np = ch * p + sh * (o21 * wv - d11 * p);
    wv = nw;
    p = np;
    renormalise(wv, p);
  };

  // Steps: 20 per unit of (local wave number x thickness), at least 64; the
  // Runge-Kutta error then stays below 2e-8, under single-precision
  // rounding (it grows like the fourth power of the step: 3e-7 with 10 per
  // unit).
  const double gmin = std::min(1.0, std::abs(1.0 - g2));
  const double k = (std::abs(s) + 1.0) / std::sqrt(std::max(gmin, 1e-6));
  const double uniform = std::max(64.0, kStepsPerUnit * k * std::abs(tr));

  const double norm = 1.0 / std::max(std::abs(w), 1e-300);
  cdouble wv = w * norm;
  cdouble p = (motion == InnerMotion::Torsion ? lambda * lambda * (dw - w / lambda) : lambda * dw) * norm;
  if (uniform <= kUniformMaxSteps || !(tr > 0.0)) {
    // (A zone of negative thickness has no meaning; it only has to stay bounded.)
    runge_kutta(tr, static_cast<int>(std::min(uniform, static_cast<double>(kUniformMaxSteps))), wv, p);
  } else {
    const double two_g2_tr = 2.0 / tr;
    auto dgh = [&](double xi) {  // dGh/dxi
      const double zeta = (tr - xi) / tr;
      return g2 * (zeta * two_g2_tr);
    };
    auto density = [&](double xi) {
      const cdouble g = gh(xi);
      const double ag = std::abs(g);
      return std::abs(s) / std::sqrt(ag) + std::abs(dgh(xi)) / ag + 1.0 / (1.0 + xi);
    };
    // Step 3: the part of the zone that counts, and within it the part next
    // to the face over which the solution grows kNearGrowth e-folds (errors
    // made further out reach the face reduced by e^(-2·kNearGrowth)).
    double from = tr, near = tr;
    {
      constexpr int kGrid = 256;
      double grown = 0.0;
      double prev_xi = 0.0, prev = 0.0;
      bool prev_ok = false;
      for (int i = 0; i <= kGrid; ++i) {
        const double xi = tr * i / kGrid;
        const cdouble g = gh(xi);
        const cdouble kappa = mul(s, recip(std::sqrt(g)));
        const double re = kappa.real();
        const bool ok = std::abs(dgh(xi)) <= kWkbLimit * std::abs(g) * std::abs(kappa);
        if (i > 0 && ok && prev_ok) grown += 0.5 * (prev + re) * (xi - prev_xi);
        prev_xi = xi;
        prev = re;
        prev_ok = ok;
        if (near == tr && grown >= kNearGrowth) near = xi;
        if (grown >= kInnerDominance && ok) {
          if (i < kGrid) {
            from = xi;
            wv = 1.0;
            p = state_p(xi, wv, -kappa * wv);
          }
          break;
        }
      }
      near = std::min(near, from);
    }
    // Step 2: the integral of the density over (0, near), on a grid graded
    // towards the face (the density is largest at a soft face), and over
    // (near, from) set the steps per unit of each part.
    auto integral = [&](double a, double b, bool graded) {
      constexpr int kGrid = 256;
      double total = 0.0, prev_xi = a, prev = density(a);
      for (int i = 1; i <= kGrid; ++i) {
        const double u = static_cast<double>(i) / kGrid;
        const double xi = a + (b - a) * (graded ? u * u * u : u);
        const double cur = density(xi);
        total += 0.5 * (prev + cur) * (xi - prev_xi);
        prev_xi = xi;
        prev = cur;
      }
      return total;
    };
    const double total_near = integral(0.0, near, true);
    const double total_far = near < from ? integral(near, from, false) : 0.0;
    // kInnerMaxSteps steps, or as many as give kLeastPerUnit steps per unit
    // up to kUndampedMaxSteps (a zone that hardly damps its waves, where the
    // part that counts spans many wavelengths).
    const double wanted = kLeastPerUnit * (total_near + total_far) / 0.9;
    const int most = std::isfinite(wanted) && wanted > kInnerMaxSteps
                         ? static_cast<int>(std::min(wanted, static_cast<double>(kUndampedMaxSteps)))
                         : kInnerMaxSteps;
    auto share = [&](double total, double steps) {
      return std::isfinite(total) && total > 0.0 ? std::min(kMagnusPerUnit, steps / total) : 1.0;
    };
    const double far_steps = std::min(kMagnusPerUnit * total_far, 0.25 * most);
    const double per_unit_near = share(total_near, 0.9 * most - far_steps);
    const double per_unit_far = share(total_far, far_steps);
    const double c1 = 0.5 - std::sqrt(3.0) / 6.0, c2 = 0.5 + std::sqrt(3.0) / 6.0;
    double xi = from;
    for (int i = 0; i < most && xi > 0.0; ++i) {
      // The step from the density at both of its ends, never so short that
      // the remaining steps could not reach the face.
      const double per_unit = xi > near ? per_unit_far : per_unit_near;
      const double h1 = 1.0 / (per_unit * density(xi));
      double h = 1.0 / (per_unit * std::max(density(xi), density(std::max(xi - h1, 0.0))));
      if (xi > near && xi - h < near) h = xi - near;
      if (!(h >= xi / (most - i))) h = xi / (most - i);
      if (h > xi) h = xi;
      magnus_step(xi, -h, c1, c2, wv, p);
      xi -= h;
      if (i + 1 == most) xi = 0.0;
    }
  }

  const cdouble g_face = 1.0 - g2;
  if (motion == InnerMotion::Torsion) return -(p / g_face + wv) / wv;  // V'(1) = P/Gh + V
  return -(p / g_face) / wv;
}

// The low-frequency and cut-off rules of the horizontal reaction, for a
// reaction(a) at the dimensionless frequency a (the homogeneous formula at
// a', or the two-zone solution at the section's a0): below the shear
// cut-off the real part at a (at least 0.3) with material damping only,
// D·Re reaction(0.3); otherwise, below 0.3, the real part at 0.3 and an
// imaginary part that goes over linearly from Im reaction(0.3) to Re·D as a
// goes to 0.
template <class Reaction>
cfloat horizontal_rules(const Reaction& reaction, float a, bool cut_off, float D) {
  const bool low = a < kHorizontalFloor;
  cfloat s = reaction(low ? kHorizontalFloor : a);
  if (cut_off) {
    const float kept = s.real();
    s = reaction(kHorizontalFloor);
    return cfloat(kept, D * s.real());
  }
  if (low) {
    const float f = a / kHorizontalFloor;
    s = cfloat(s.real(), s.real() * D * (1.0f - f) + f * s.imag());
  }
  return s;
}

// The rules of the vertical reaction, for a reaction(a) as above: a taken
// as at least 0.05; below a0 = 0.3 the imaginary part scaled by a0/0.3;
// below the compression cut-off material damping only, D·Re reaction(0.05);
// otherwise, below a = 0.1, the imaginary part goes over linearly from its
// value at the bound (scaled as above, with a0_bound the a0 there) to
// material damping, D times the real part at 0.05.
template <class Reaction>
cfloat vertical_rules(const Reaction& reaction, float a, float a0, bool cut_off, float D, float a0_bound) {
  cfloat s = reaction(a >= kVerticalFloor ? a : kVerticalFloor);
  if (a0 < kHorizontalFloor) s.imag(s.imag() * a0 / kHorizontalFloor);
  if (cut_off) {
    s.imag(D * reaction(kVerticalFloor).real());
  } else if (a < kVerticalBound) {
    // From material damping at 0 up to the value the rule above gives at the
    // bound itself, a0/0.3 reduction included, so that the damping does not
    // step there.
    float re0 = s.real();
    if (a > kVerticalFloor) re0 = reaction(kVerticalFloor).real();
    float im_bound = reaction(kVerticalBound).imag();
    if (a0_bound < kHorizontalFloor) im_bound = im_bound * a0_bound / kHorizontalFloor;
    const float f = a / kVerticalBound;
    s.imag(re0 * D * (1.0f - f) + f * im_bound);
  }
  return s;
}

}  // namespace

void PILE_SOIL_IMPEDANCE(const float& a0, const float& nu, const float& D,
                         const float& weak_ratio, const float& /*weak_nu*/, const float& weak_D,
                         const float& weak_t, const float& r, const float& rx, const float& ry,
                         const float& rt, cfloat& Su, cfloat& Sw, cfloat& Srx, cfloat& Sry,
                         cfloat& St, const int& hflag, const int& vflag) {
  if (a0 <= 0.0f) {
    Su = Sw = Srx = Sry = St = cfloat(0.0f, 0.0f);
    return;
  }

  const float t = weak_t;
  const float big_r = r + t;
  const float ap = a0 * (big_r / r);  // a' (exactly a0 when t = 0)
  float eta = 0.0f;
  if (nu < kNuLimit) eta = std::sqrt(2.0f * (1.0f - nu) / (1.0f - 2.0f * nu));

  const cfloat g1(1.0f, D);  // 1 + iD
  const cfloat sqrt_g1 = std::sqrt(g1);
  // Below a cut-off a layer radiates nothing, whichever layer of the
  // profile it is: the flags are the profile's and are left as they came,
  // so a layer cut into elements gives what it gives whole.
  const bool h_cut_off = hflag > 0;
  const bool v_cut_off = vflag > 0;

  // Homogeneous reactions (a negative thickness, which has no meaning, keeps
  // the translational ones at a').
  Su = horizontal_rules([&](float a) { return horizontal(a, nu, eta, sqrt_g1); }, ap, h_cut_off, D);
  auto vertical_at = [&](float a) { return vertical(a, g1, sqrt_g1); };
  Sw = vertical_rules(vertical_at, ap, a0, v_cut_off, D, kVerticalBound * (r / big_r));

  // Rotational and torsional reactions (no frequency floor).
  const cfloat ia0(0.0f, a0);
  const cfloat den = r * sqrt_g1;
  const cfloat sx = ia0 * (rx + t) / den;
  const cfloat sy = ia0 * (ry + t) / den;
  const cfloat st = ia0 * (rt + t) / den;
  // s K0(s) / K1(s) of each; equal arguments (equal radii) share one value.
  const cfloat qx = z_k0_over_k1(sx);
  const cfloat qy = same_bits(sy, sx) ? qx : z_k0_over_k1(sy);
  const cfloat qt = same_bits(st, sx) ? qx : same_bits(st, sy) ? qy : z_k0_over_k1(st);
  Srx = kPi * g1 * (kOne + qx);
  Sry = kPi * g1 * (kOne + qy);
  St = kTwoPi * g1 * (2.0f + qt);

  if (t == 0.0f) return;

  // Two-zone values.
  const float sw = weak_ratio;
  if (!(sw > 0.0f)) {
    // A zone without stiffness (shear ratio 0, or a negative one, which has
    // no meaning) carries no reaction: the limit of every two-zone value as
    // the ratio goes to 0 (approached slowly: the rotational and torsional
    // values fall off like 1/ln(1/sw)).  A deck never brings such a zone here:
    // the input checks refuse it (CHECK_PHYSICAL_INPUT).
    Su = Srx = Sry = St = cfloat(0.0f, 0.0f);
    if (t > 0.0f) Sw = cfloat(0.0f, 0.0f);
    return;
  }
  const cfloat g1w(1.0f, weak_D);  // 1 + iDw
  // For the guards: g² = 1 - sw·c and the inner zone's modulus sw·(1 + iDw).
  const cdouble g2 = 1.0 - static_cast<double>(sw) * (to_d(g1w) / to_d(g1));
  const cdouble gw = static_cast<double>(sw) * to_d(g1w);
  const cfloat c = g1w / g1;
  const cfloat g = std::sqrt(kOne - sw * c);

  // A zone of thickness t around a section of radius rs: the shared
  // quantities of the series, in single precision and (for the guards, with
  // t/rs in double, so that a zone thinner than float's resolution of
  // rs + t is still seen) in double.
  struct Zone {
    TwoZone z;
    TwoZoneD zd;
    double tr;
  };
  auto zone_of = [&](float rs) {
    Zone zone;
    zone.z.lambda = (rs + t) / rs;
    zone.z.g = g;
    zone.z.beta = g / (zone.z.lambda - 1.0f);
    zone.z.big_b = zone.z.lambda * zone.z.beta;
    zone.tr = static_cast<double>(t) / static_cast<double>(rs);
    zone.zd.lambda = 1.0 + zone.tr;
    zone.zd.g = std::sqrt(g2);
    zone.zd.beta = zone.zd.g / zone.tr;
    zone.zd.big_b = zone.zd.lambda * zone.zd.beta;
    return zone;
  };
  const Zone zr = zone_of(r);

  if (t > 0.0f) {
    // Horizontal and vertical two-zone reactions, as functions of the
    // section's dimensionless frequency, under the rules of the homogeneous
    // reactions taken at a0: a zone of the layer's own soil, or one that
    // vanishes, gives the homogeneous reactions at every frequency, and as
    // a0 -> 0 the soil beyond the zone, whose compliance grows without
    // bound, sets the damping: the layer's material damping D.
    Su = horizontal_rules(
        [&](float a) {
          const cdouble v = horizontal_two_zone(a, nu, D, sw, weak_D, zr.tr);
          return std::isfinite(v.real()) && std::isfinite(v.imag()) ? to_f(v) : horizontal(a, nu, eta, sqrt_g1);
        },
        a0, h_cut_off, D);
    // The vertical value's series and integration start from the outer
    // solution K0 at r + t, at the dimensionless frequency a·(r + t)/r.
    auto vertical_zone = [&](float a) {
      const float av = a * (big_r / r);
      bool summable = false, precise = false;
      cfloat value = vertical_two_zone(zr.z, wave_arg(av, sqrt_g1), sw, g1w, summable, precise);
      if (summable && !precise) {
        // Cancellation in the terms: the same series in double.
        bool ok = false;
        const cfloat v = to_f(2.0 * std::numbers::pi * gw * vertical_series_d(zr.zd, wave_arg_d(av, D), ok));
        if (ok && finite(v)) value = v;
        summable = ok;
      }
      if (!summable || !finite(value)) {
        // Outer solution K0(u·x), u = sv/lambda, at x = lambda.
        const cdouble svd = wave_arg_d(av, D);
        const cdouble u = svd / zr.zd.lambda;
        cdouble k0, k1;  // scaled: only their ratio counts
        bessel_k01_scaled(svd, k0, k1);
        value = to_f(2.0 * std::numbers::pi * gw * inner_zone(InnerMotion::Vertical, zr.tr, g2, u, k0, -u * k1));
      }
      return value;
    };
    Sw = vertical_rules(vertical_zone, a0, a0, v_cut_off, D, kVerticalBound);
  }

  // Rotational or torsional two-zone value of a zone around the radius rs
  // (rx, ry or rt: the homogeneous reactions use them too), at the
  // dimensionless frequency a0·rs/r.
  auto rotation_zone = [&](float rs, bool torsion) {
    const Zone zone = rs == r ? zr : zone_of(rs);
    const float as = a0 * (rs / r);
    const cfloat s0 = wave_arg(as, sqrt_g1);
    const double factor = torsion ? 2.0 * std::numbers::pi : std::numbers::pi;
    bool ok = false, precise = false;
    const cfloat series = rotation_series(zone.z, s0, torsion, ok, precise);
    cfloat value = torsion ? kTwoPi * sw * g1w * (series + 1.0f) : kPi * sw * g1w * series;
    if (ok && !precise) {
      const cdouble v = rotation_series_d(zone.zd, wave_arg_d(as, D), torsion, ok);
      if (ok) value = to_f(factor * gw * (torsion ? v + 1.0 : v));
    }
    if (!ok || !finite(value)) {
      // Outer solution K1(s0·x) at x = lambda: W = K1(sR), W' = -s0·K0(sR) - K1(sR)/lambda.
      const cdouble s0d = wave_arg_d(as, D);
      const cdouble sr = zone.zd.lambda * s0d;
      cdouble k0, k1;  // scaled: only their ratio counts
      bessel_k01_scaled(sr, k0, k1);
      const cdouble dw = -s0d * k0 - k1 / zone.zd.lambda;
      const cdouble v =
          inner_zone(torsion ? InnerMotion::Torsion : InnerMotion::Rotation, zone.tr, g2, s0d, k1, dw);
      value = to_f(factor * gw * (torsion ? v + 1.0 : v));
    }
    return value;
  };
  Srx = rotation_zone(rx, false);
  Sry = ry == rx ? Srx : rotation_zone(ry, false);
  St = rotation_zone(rt, true);
}

}  // namespace eng
