// Tests of the pile-soil kernel where its single-precision two-zone series
// fail: a weak zone whose modulus comes close to the layer's (shear ratio near
// 1), very thin zones, and thick or soft zones at high frequency, where the
// horizontal value needs I0/I1 beyond the range of their 20-term series.
//
// References are independent of the kernel's code: the two-zone vertical,
// rotational and torsional values are summed in extended precision from power
// series in the scaled variable (lambda - x)/(lambda - 1), which have no
// 1/beta in them and are summed to convergence; the horizontal value is the
// exact two-zone solution in extended precision (pile_soil_reference.h).
// The homogeneous reactions (the same call with thickness 0) are the limit
// as the zone vanishes.
#include "kernels/pile_soil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "pile_soil_reference.h"

namespace {

using eng::cfloat;
using cld = std::complex<long double>;
constexpr long double kPiL = std::numbers::pi_v<long double>;

cld to_l(cfloat z) { return {z.real(), z.imag()}; }
double rel(cfloat got, cld want) { return static_cast<double>(std::abs(to_l(got) - want) / std::abs(want)); }
double rel(cfloat got, cfloat want) { return rel(got, to_l(want)); }
bool finite(cfloat z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

struct In {
  float a0 = 1.0f, nu = 0.3f, D = 0.05f;
  float sw = 1.0f, nuw = 0.3f, Dw = 0.05f, t = 0.0f;
  float r = 1.0f, rx = 1.0f, ry = 1.0f, rt = 1.0f;
  int hflag = 0, vflag = 0;
};
struct Out {
  cfloat su, sw, srx, sry, st;
  int hflag;
};
Out call(In in) {
  Out o;
  eng::PILE_SOIL_IMPEDANCE(in.a0, in.nu, in.D, in.sw, in.nuw, in.Dw, in.t, in.r, in.rx, in.ry, in.rt, o.su, o.sw,
                           o.srx, o.sry, o.st, in.hflag, in.vflag);
  o.hflag = in.hflag;
  return o;
}
In weak(float a0, float sw, float t, float Dw = 0.05f) {
  In in;
  in.a0 = a0;
  in.sw = sw;
  in.t = t;
  in.Dw = Dw;
  return in;
}
In without_zone(In in) {
  in.t = 0.0f;
  return in;
}

// ---------------------------------------------------------------------------
// Extended-precision references.

cld s_arg(long double a, long double D) { return cld(0.0L, a) / std::sqrt(cld(1.0L, D)); }

// K_nu(z) = integral over [0, inf) of exp(-z cosh u)·cosh(nu u), Re z > 0; the
// trapezoidal rule converges geometrically for this analytic integrand.
cld K_ref(int nu, cld z) {
  const long double h = 2.0e-4L;
  cld sum = 0.5L * std::exp(-z);
  for (long double u = h;; u += h) {
    const long double c = std::cosh(u);
    if (z.real() * c > 80.0L) break;
    sum += std::exp(-z * c) * std::cosh(nu * u);
  }
  return sum * h;
}

enum class Motion { Vertical, Rotation, Torsion };

// Two-zone vertical, rotational or torsional reaction (before the a0 < 0.3
// scaling of the vertical one), with r = 1.  The inner zone 1 < x < lambda has
// the modulus G*·(1 - g²·zeta²), zeta = (lambda - x)/(lambda - 1), g² = 1 - sw·c;
// its solution is summed as a power series in L·zeta (L = lambda - 1) whose
// coefficients a_m follow from the inner-zone equations and start from the
// outer solution K0(s·x) or K1(s·x) at x = lambda:
//   vertical:  m(m-1)·a_m = (m-1)²·e·a_(m-1) + ((m-1)(m-2)·g² + k2)·a_(m-2)
//                           - ((m-1)(m-3)·g² + k2)·e·a_(m-3),
//   rotation:  m(m-1)·a_m = (2m-3)(m-1)·e·a_(m-1) + ((m-1)(m-2)·g² + k2 + (1 - (m-2)²)·e²)·a_(m-2)
//                           - ((m-3)(2m-3)·g² + 2·k2 - 2·j·g²)·e·a_(m-3)
//                           + ((m-2)(m-4)·g² + k2 - (1 + 2j)·g²)·e²·a_(m-4),
// e = L/lambda, k2 = s²·L², j = 0 for rotation and 1 for torsion.  The
// logarithmic derivative at the face is -W'/W = sum m·a_m / (L·sum a_m).
// Sets `reliable` false when the sum lost more than 1e-9 to cancellation.
cld series_ref(Motion motion, long double a0, long double D, long double sw, long double Dw, long double t,
               bool& reliable) {
  const long double lam = 1.0L + t, L = t, e = L / lam;
  const cld g2 = 1.0L - sw * cld(1.0L, Dw) / cld(1.0L, D);
  const cld s = s_arg(a0, D);
  const cld k2 = s * s * L * L;
  const cld k0 = K_ref(0, s * lam), k1 = K_ref(1, s * lam);
  std::vector<cld> a(4001, cld(0.0L, 0.0L));
  auto at = [&a](int m) { return m >= 0 ? a[m] : cld(0.0L, 0.0L); };
  const long double j = motion == Motion::Torsion ? 1.0L : 0.0L;
  if (motion == Motion::Vertical) {
    a[0] = k0;
    a[1] = s * k1 * L;
  } else {
    a[0] = k1;
    a[1] = k1 * e + s * k0 * L;
  }
  cld sum = a[0] + a[1], dsum = a[1];
  long double big = std::max(std::abs(a[0]), std::abs(a[1]));
  int small = 0;
  for (int m = 2; m <= 4000 && small < 20; ++m) {
    const long double mm = m;
    cld num;
    if (motion == Motion::Vertical) {
      num = (mm - 1) * (mm - 1) * e * at(m - 1) + ((mm - 1) * (mm - 2) * g2 + k2) * at(m - 2) -
            ((mm - 1) * (mm - 3) * g2 + k2) * e * at(m - 3);
    } else {
      num = (2 * mm - 3) * (mm - 1) * e * at(m - 1) +
            ((mm - 1) * (mm - 2) * g2 + k2 + (1 - (mm - 2) * (mm - 2)) * e * e) * at(m - 2) -
            ((mm - 3) * (2 * mm - 3) * g2 + 2.0L * k2 - 2.0L * j * g2) * e * at(m - 3) +
            ((mm - 2) * (mm - 4) * g2 + k2 - (1.0L + 2.0L * j) * g2) * e * e * at(m - 4);
    }
    a[m] = num / (mm * (mm - 1));
    sum += a[m];
    dsum += mm * a[m];
    big = std::max(big, std::abs(a[m]));
    small = std::abs(mm * a[m]) < 1e-24L * std::abs(dsum) ? small + 1 : 0;
  }
  reliable = small >= 20 && big < 1e9L * std::abs(sum);
  const cld ld = dsum / (L * sum);
  const cld gw = sw * cld(1.0L, Dw);
  switch (motion) {
    case Motion::Vertical: return 2.0L * kPiL * gw * ld;
    case Motion::Rotation: return kPiL * gw * ld;
    case Motion::Torsion: return 2.0L * kPiL * gw * (ld + 1.0L);
  }
  return 0.0L;
}

// ---------------------------------------------------------------------------
// Where the series hold, the results are those of the series, bit for bit.
//
// The values below were computed (x86-64, GCC 12, -O2) with the kernel as it
// stood before its two-zone values were guarded; every point lies where the
// single-precision series and the 20-term I0/I1 series are summable (the
// last one is the homogeneous case).  Four of them (a' = 7.5 to 8: a0 5,
// 2.5, 4 and 6) lie where the float series of K0 and K1 lose about 1e-4 to
// rounding; their values were recomputed when those reactions moved to
// double there, and agree with the extended-precision reference to float
// precision (the old ones were 1e-4 to 5e-4 off).  Two horizontal values
// (a0 2, t 1: the two-zone value 5 times below the outer reaction, near a
// resonance of the annulus; a0 1.5, nu 0.5: with the annulus taken at
// nu 0.4999 the P-wave argument at the face is 0.03) are solved in double
// since; they moved by 5e-7 and 1.5e-5 to the extended-precision values.
// The rotational and torsional values of a0 0.2, sw 0.8, t 2 come from the
// 100-term derivative sums, since the 20-term ones fall 2.7e-3 and 1.6e-3
// short of the converged sums there; they now agree with the integrated
// zone to float precision.  The row entered with the horizontal flag 1 (a0
// 0.04) keeps its reactions; its flag leaves as 1 since the kernel stopped
// consuming it (it left as -1 before).
// The horizontal two-zone values have since become the exact two-zone
// solution (in double precision): they are checked against its reference,
// and the negative thickness keeps the homogeneous one.  The vertical value
// of the row at a0 0.04 is no longer pinned: the low-frequency rules of the
// homogeneous reaction, taken at the section's a0, now govern it (the
// kernel tests WeakTranslationsFollowTheFlagsAndRotationsIgnoreThem and
// WeakTranslationsGoOverToMaterialDampingAtLowFrequency check them).

struct Recorded {
  float a0, nu, D, sw, Dw, t;
  int hflag_in, vflag;
  cfloat su, sw_, srx, sry, st;
  int hflag_out;
};

const Recorded kRecorded[] = {
    {0.9f, 0.3f, 0.05f, 0.6f, 0.1f, 0.5f, 0, 0,
     {0x1.9a760ep+2, 0x1.f2055ep+2}, {0x1.6e184ep+1, 0x1.6e4dc6p+2}, {0x1.f1e45ap+0, 0x1.0ac3cp+1},
     {0x1.f1e45ap+0, 0x1.0ac3cp+1}, {0x1.2d8012p+3, 0x1.03307p+2}, 0},
    {2.0f, 0.25f, 0.05f, 0.9f, 0.05f, 1.0f, 0, 0,
     {0x1.9fb96ep+2, 0x1.25d816p+1}, {0x1.6c7eb6p+1, 0x1.8aebc8p+3}, {0x1.ad241cp+0, 0x1.6871dep+2},
     {0x1.ad241cp+0, 0x1.6871dep+2}, {0x1.25f5ep+3, 0x1.6981cap+3}, 0},
    {0.2f, 0.4f, 0.03f, 0.8f, 0.06f, 2.0f, 0, 0,
     {0x1.19dbbap+2, 0x1.e24edap+1}, {0x1.094066p+1, 0x1.308f7ep+0}, {0x1.4c3908p+1, 0x1.23f5dp-2},
     {0x1.4c3908p+1, 0x1.23f5dp-2}, {0x1.588de4p+3, 0x1.9407e2p-1}, 0},
    {5.0f, 0.3f, 0.05f, 0.5f, 0.1f, 0.5f, 0, 0,
     {0x1.1304aap+3, 0x1.0468bep+4}, {0x1.e7d2p+1, 0x1.655b1ap+4}, {0x1.ebc9d4p+0, 0x1.61b9dp+3},
     {0x1.ebc9d4p+0, 0x1.61b9dp+3}, {0x1.cdae2cp+2, 0x1.57ef0ep+4}, 0},
    {0.04f, 0.3f, 0.05f, 0.7f, 0.08f, 0.25f, 1, 1,
     {0x1.986486p+1, 0x1.52895ep-3}, {0x1.83107ep+0, 0x1.adcca4p-4}, {0x1.7d8d9p+1, 0x1.58c64cp-3},
     {0x1.7d8d9p+1, 0x1.58c64cp-3}, {0x1.7d1bc6p+3, 0x1.537604p-1}, 1},
    {1.0f, 0.3f, 0.05f, 0.6f, 0.1f, -0.2f, 0, 0,
     {0x1.3d9772p+1, 0x1.29299cp+3}, {0x1.4d2b9p+1, 0x1.6a0c38p+2}, {0x1.116622p+1, 0x1.6042b2p+1},
     {0x1.116622p+1, 0x1.6042b2p+1}, {0x1.5f89aep+3, 0x1.8ff17cp+2}, 0},
    {1.5f, 0.5f, 0.05f, 0.6f, 0.1f, 0.5f, 0, 0,
     {-0x1.0eb31cp+3, 0x1.e59078p+4}, {0x1.a7e9e2p+1, 0x1.19384cp+3}, {0x1.d7db48p+0, 0x1.e7e8fcp+1},
     {0x1.d7db48p+0, 0x1.e7e8fcp+1}, {0x1.1ffdbp+3, 0x1.ca2788p+2}, 0},
    {2.5f, 0.2f, 0.02f, 0.85f, 0.02f, 2.0f, 0, 0,
     {0x1.f3e8b6p+3, 0x1.9b5af8p+5}, {0x1.5d61d2p+1, 0x1.d6b9fcp+3}, {0x1.8394dp+0, 0x1.bb022cp+2},
     {0x1.8394dp+0, 0x1.bb022cp+2}, {0x1.0da27ep+3, 0x1.b926p+3}, 0},
    {1.2f, 0.35f, 0.05f, 0.95f, 0.05f, 0.5f, 0, 0,
     {0x1.01401ap+3, 0x1.a8b458p+3}, {0x1.5dc74p+1, 0x1.00cadep+3}, {0x1.ee11fcp+0, 0x1.9e53ecp+1},
     {0x1.ee11fcp+0, 0x1.9e53ecp+1}, {0x1.4244ecp+3, 0x1.ad2996p+2}, 0},
    {4.0f, 0.25f, 0.05f, 0.5f, 0.1f, 1.0f, 0, 0,
     {0x1.2e26fep+3, 0x1.6b35dep+5}, {0x1.1e0c7ap+1, 0x1.20ce98p+4}, {0x1.22e6dep+0, 0x1.1c6ad4p+3},
     {0x1.22e6dep+0, 0x1.1c6ad4p+3}, {0x1.63ecaap+2, 0x1.18c612p+4}, 0},
    {1.0f, 0.3f, 0.05f, 0.92f, 0.05f, 1.0f, 0, 0,
     {0x1.21c6cap+3, 0x1.f86384p+2}, {0x1.5d2a1ep+1, 0x1.ab9d4p+2}, {0x1.0121cp+1, 0x1.452396p+1},
     {0x1.0121cp+1, 0x1.452396p+1}, {0x1.43016ep+3, 0x1.4f0ba4p+2}, 0},
    {6.0f, 0.3f, 0.05f, 0.8f, 0.05f, 0.25f, 0, 0,
     {0x1.9dd44ep+4, 0x1.f46f82p+3}, {0x1.11e9cp+2, 0x1.19ea2p+5}, {0x1.13455ep+1, 0x1.16c34ap+4},
     {0x1.13455ep+1, 0x1.16c34ap+4}, {0x1.3a7282p+3, 0x1.1390c4p+5}, 0},
    {1.0f, 0.25f, 0.05f, 1.0f, 0.05f, 0.0f, 0, 0,
     {0x1.dbfe8p+1, 0x1.29aef2p+3}, {0x1.5357bcp+1, 0x1.b823bp+2}, {0x1.06d3bcp+1, 0x1.4dccbep+1},
     {0x1.06d3bcp+1, 0x1.4dccbep+1}, {0x1.4c79bap+3, 0x1.61e7ecp+2}, 0},
};

TEST(PileSoilGuard, ResultsWhereTheSeriesHoldAreUnchanged) {
  for (const Recorded& k : kRecorded) {
    SCOPED_TRACE(::testing::Message() << "a0 " << k.a0 << " nu " << k.nu << " sw " << k.sw << " t " << k.t);
    In in;
    in.a0 = k.a0;
    in.nu = in.nuw = k.nu;
    in.D = k.D;
    in.sw = k.sw;
    in.Dw = k.Dw;
    in.t = k.t;
    in.hflag = k.hflag_in;
    in.vflag = k.vflag;
    const Out o = call(in);
    if (k.t > 0.0f) {
      const auto su = [&](pile_ref::real a) { return pile_ref::su_two_zone(a, k.nu, k.D, k.sw, k.Dw, k.t); };
      EXPECT_LT(rel(o.su, pile_ref::horizontal_rules(su, k.a0, k.D, k.hflag_in > 0)), 1e-5);
    } else if (k.t == 0.0f) {
      EXPECT_EQ(o.su, k.su);
    }
    if (k.a0 >= 0.1f) {
      EXPECT_EQ(o.sw, k.sw_);
    }
    EXPECT_EQ(o.srx, k.srx);
    EXPECT_EQ(o.sry, k.sry);
    EXPECT_EQ(o.st, k.st);
    EXPECT_EQ(o.hflag, k.hflag_out);
  }
}

// ---------------------------------------------------------------------------
// Finite everywhere in the regime where the series overflow.

TEST(PileSoilGuard, ReactionsStayFiniteAsTheZoneApproachesTheLayer) {
  const float ratios[] = {0.9f, 0.93f, 0.97f, 0.99f, 0.995f, 0.999f, 1.0f};
  const float thicknesses[] = {0.5f, 1.0f, 2.0f};
  const float freqs[] = {0.1f, 0.3f, 1.0f, 3.0f, 8.0f, 15.0f};
  for (float nu : {0.3f, 0.5f})
    for (float Dw : {0.05f, 0.1f})
      for (float sw : ratios)
        for (float t : thicknesses)
          for (float a0 : freqs) {
            SCOPED_TRACE(::testing::Message() << "nu " << nu << " Dw " << Dw << " sw " << sw << " t " << t
                                              << " a0 " << a0);
            In in = weak(a0, sw, t, Dw);
            in.nu = in.nuw = nu;
            const Out o = call(in);
            EXPECT_TRUE(finite(o.su));
            EXPECT_TRUE(finite(o.sw));
            EXPECT_TRUE(finite(o.srx));
            EXPECT_TRUE(finite(o.sry));
            EXPECT_TRUE(finite(o.st));
          }
}

TEST(PileSoilGuard, HorizontalStaysFiniteForThickSoftZonesAtHighFrequency) {
  // The I0/I1 arguments reach |z| = a0·(r + t)/(r·sqrt(sw)), up to about 110 here.
  for (float sw : {0.1f, 0.3f, 0.5f, 0.8f})
    for (float t : {0.5f, 1.0f, 2.0f, 4.0f})
      for (float a0 : {5.0f, 10.0f, 15.0f}) {
        SCOPED_TRACE(::testing::Message() << "sw " << sw << " t " << t << " a0 " << a0);
        const Out o = call(weak(a0, sw, t, 0.1f));
        EXPECT_TRUE(finite(o.su));
        EXPECT_TRUE(finite(o.sw));
        EXPECT_TRUE(finite(o.srx));
        EXPECT_TRUE(finite(o.st));
      }
}

TEST(PileSoilGuard, StronglyAttenuatingZonesStayFinite) {
  // High frequency, thick and soft or strongly damped zones: Bessel arguments
  // in the hundreds with real parts of several tens, where I and K alone
  // would overflow or underflow double precision.  Only inputs whose
  // homogeneous reactions are finite are asked for.
  for (float D : {0.05f, 0.3f})
    for (float sw : {0.001f, 0.05f, 0.5f, 0.95f})
      for (float t : {1.0f, 3.0f})
        for (float a0 : {40.0f, 60.0f}) {
          SCOPED_TRACE(::testing::Message() << "D " << D << " sw " << sw << " t " << t << " a0 " << a0);
          In in = weak(a0, sw, t, D);
          in.D = D;
          In outer = without_zone(in);
          outer.a0 = a0 * (1.0f + t);
          const Out h = call(outer);
          ASSERT_TRUE(finite(h.su) && finite(h.sw) && finite(h.srx) && finite(h.st));
          const Out o = call(in);
          EXPECT_TRUE(finite(o.su));
          EXPECT_TRUE(finite(o.sw));
          EXPECT_TRUE(finite(o.srx));
          EXPECT_TRUE(finite(o.st));
        }
}

TEST(PileSoilGuard, ZoneWithoutStiffnessCarriesNoReaction) {
  // Shear ratio 0 (or a meaningless negative one): the zone transmits
  // nothing, the limit of the two-zone values as the ratio goes to 0; the
  // values fall towards it as the ratio shrinks.  A negative thickness keeps
  // the homogeneous vertical reaction as always.
  const cfloat zero(0.0f, 0.0f);
  for (float a0 : {0.5f, 3.0f, 15.0f}) {
    SCOPED_TRACE(a0);
    for (float sw : {0.0f, -0.5f}) {
      const Out o = call(weak(a0, sw, 1.0f));
      EXPECT_EQ(o.su, zero);
      EXPECT_EQ(o.sw, zero);
      EXPECT_EQ(o.srx, zero);
      EXPECT_EQ(o.sry, zero);
      EXPECT_EQ(o.st, zero);
      const Out n = call(weak(a0, sw, -0.2f));
      EXPECT_EQ(n.su, zero);
      EXPECT_EQ(n.sw, call(without_zone(weak(a0 * 0.8f, 1.0f, 0.0f))).sw);
      EXPECT_EQ(n.srx, zero);
      EXPECT_EQ(n.st, zero);
    }
    const Out soft = call(weak(a0, 1e-2f, 1.0f)), softer = call(weak(a0, 1e-4f, 1.0f));
    EXPECT_LT(std::abs(softer.su), std::abs(soft.su));
    EXPECT_LT(std::abs(softer.sw), std::abs(soft.sw));
    EXPECT_LT(std::abs(softer.srx), std::abs(soft.srx));
    EXPECT_LT(std::abs(softer.st), std::abs(soft.st));
  }
}

// ---------------------------------------------------------------------------
// The limits as the zone vanishes.

TEST(PileSoilGuard, ShearRatioToOneTendsToTheHomogeneousReactions) {
  // Dw = D and sw -> 1: the zone becomes the layer, and all five two-zone
  // values tend to the homogeneous ones.  The difference is first order in
  // the modulus deficit 1 - sw, which is the largest relative change of the
  // soil's modulus anywhere; it stays below 0.3·(1 - sw) over this table for
  // the graded zone of the vertical, rotational and torsional values, so
  // (1 - sw) leaves a margin of three, and below 1.2·(1 - sw) for the
  // uniform zone of the horizontal value (whose modulus is sw·G throughout):
  // 3·(1 - sw).  The 2e-4 is the single-precision error of the homogeneous
  // reactions themselves at a0 = 8 and 15 (their K0/K1 near |z| = 9); below
  // that they are good to 1e-6.
  for (float t : {0.5f, 1.0f, 2.0f})
    for (float a0 : {0.1f, 0.3f, 1.0f, 3.0f, 8.0f, 15.0f}) {
      const Out h = call(without_zone(weak(a0, 1.0f, t)));
      const double floor = a0 > 3.0f ? 2e-4 : 1e-6;
      double previous = 1.0, previous_su = 1.0;
      for (float sw : {0.9f, 0.97f, 0.99f, 0.995f, 0.999f, 1.0f}) {
        SCOPED_TRACE(::testing::Message() << "t " << t << " a0 " << a0 << " sw " << sw);
        const Out o = call(weak(a0, sw, t));
        const double tol = (1.0 - sw) + floor;
        const double dev = std::max({rel(o.sw, h.sw), rel(o.srx, h.srx), rel(o.st, h.st)});
        EXPECT_LT(rel(o.su, h.su), 3.0 * (1.0 - sw) + floor);
        EXPECT_LT(rel(o.sw, h.sw), tol);
        EXPECT_LT(rel(o.srx, h.srx), tol);
        EXPECT_EQ(o.srx, o.sry);
        EXPECT_LT(rel(o.st, h.st), tol);
        EXPECT_LE(dev, previous + floor);  // approaches monotonically
        EXPECT_LE(rel(o.su, h.su), previous_su + floor);
        previous = dev;
        previous_su = rel(o.su, h.su);
      }
    }
}

TEST(PileSoilGuard, VanishingThicknessTendsToTheHomogeneousReactions) {
  // t -> 0: all five reactions tend to the homogeneous ones, down to
  // thicknesses that single precision cannot tell from r (r + t == r).  The
  // difference is first order in t/r with a slope that grows with a0
  // (measured below (3 + 2·a0)·t/r); 2e-4 is the homogeneous values' own
  // error (see above).  The rotational and torsional values add the
  // truncation of their 20-term derivative sum, about 2·|g|^20
  // (g² = 1 - sw·c), while single precision can still resolve the zone.
  for (float sw : {0.5f, 0.99f})
    for (float a0 : {0.5f, 3.0f, 15.0f}) {
      const Out h = call(without_zone(weak(a0, sw, 0.0f, 0.1f)));
      const double g = std::sqrt(std::abs(1.0 - static_cast<double>(sw) * std::complex<double>(1.0, 0.1) / std::complex<double>(1.0, 0.05)));
      for (float t : {1e-3f, 1e-5f, 1e-7f, 1e-9f, 1e-20f}) {
        SCOPED_TRACE(::testing::Message() << "sw " << sw << " a0 " << a0 << " t " << t);
        const Out o = call(weak(a0, sw, t, 0.1f));
        const double tol = (3.0 + 2.0 * a0) * t + 2e-4;
        const double trunc = (1.0f + t != 1.0f) ? 2.0 * std::pow(g, 20) : 0.0;
        EXPECT_LT(rel(o.su, h.su), tol);
        EXPECT_LT(rel(o.sw, h.sw), tol);
        EXPECT_LT(rel(o.srx, h.srx), tol + trunc);
        EXPECT_LT(rel(o.st, h.st), tol + trunc);
      }
    }
}

// ---------------------------------------------------------------------------
// The guarded values against the extended-precision references.

TEST(PileSoilGuard, GuardedValuesMatchTheConvergedSeries) {
  // Points where the single-precision series overflow as the shear ratio
  // approaches 1 (before the guard: NaN in all three values).
  struct Case { float a0, sw, Dw, t; };
  const Case cases[] = {
      {0.1f, 0.93f, 0.05f, 2.0f},  {1.0f, 0.93f, 0.05f, 2.0f},   {3.0f, 0.97f, 0.08f, 2.0f},
      {8.0f, 0.99f, 0.05f, 2.0f},  {12.0f, 0.999f, 0.05f, 1.5f}, {0.3f, 0.97f, 0.05f, 1.0f},
      {1.0f, 0.99f, 0.02f, 1.0f},  {15.0f, 0.995f, 0.05f, 1.0f}, {0.1f, 0.99f, 0.05f, 0.5f},
      {2.0f, 0.995f, 0.05f, 0.5f}, {15.0f, 0.999f, 0.05f, 0.5f}, {1.0f, 1.0f, 0.05f, 1.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "a0 " << k.a0 << " sw " << k.sw << " Dw " << k.Dw << " t " << k.t);
    const In in = weak(k.a0, k.sw, k.t, k.Dw);
    const Out o = call(in);
    bool ok_v = false, ok_r = false, ok_t = false;
    cld v = series_ref(Motion::Vertical, k.a0, in.D, k.sw, k.Dw, k.t, ok_v);
    const cld rot = series_ref(Motion::Rotation, k.a0, in.D, k.sw, k.Dw, k.t, ok_r);
    const cld tor = series_ref(Motion::Torsion, k.a0, in.D, k.sw, k.Dw, k.t, ok_t);
    ASSERT_TRUE(ok_v && ok_r && ok_t);
    if (k.a0 < 0.3f) v = cld(v.real(), v.imag() * k.a0 / 0.3L);
    EXPECT_LT(rel(o.sw, v), 2e-6);
    EXPECT_LT(rel(o.srx, rot), 2e-6);
    EXPECT_LT(rel(o.st, tor), 2e-6);
  }
}

TEST(PileSoilGuard, UnconvergedRotationalSumsAreReplaced) {
  // Thick zones at high frequency: the 20-term derivative sums of the
  // rotational and torsional values are far from converged (their last term
  // is of the order of the sum; before the guard the values were off by 6 %
  // to 300 %).  The vertical value keeps its 100-term series, whose rounding
  // loss is bounded by the guard's cancellation limit (terms at most 1e4
  // times the sum, so about 1e4 x float epsilon).
  struct Case { float a0, sw, Dw, t; };
  const Case cases[] = {{10.0f, 0.5f, 0.05f, 1.0f}, {5.0f, 0.8f, 0.05f, 2.0f}, {10.0f, 0.9f, 0.1f, 1.0f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "a0 " << k.a0 << " sw " << k.sw << " Dw " << k.Dw << " t " << k.t);
    const In in = weak(k.a0, k.sw, k.t, k.Dw);
    const Out o = call(in);
    bool ok_v = false, ok_r = false, ok_t = false;
    const cld v = series_ref(Motion::Vertical, k.a0, in.D, k.sw, k.Dw, k.t, ok_v);
    const cld rot = series_ref(Motion::Rotation, k.a0, in.D, k.sw, k.Dw, k.t, ok_r);
    const cld tor = series_ref(Motion::Torsion, k.a0, in.D, k.sw, k.Dw, k.t, ok_t);
    ASSERT_TRUE(ok_v && ok_r && ok_t);
    EXPECT_LT(rel(o.sw, v), 1e-3);
    EXPECT_LT(rel(o.srx, rot), 2e-6);
    EXPECT_LT(rel(o.st, tor), 2e-6);
  }
}

TEST(PileSoilGuard, GuardedValuesAreContinuousAcrossTheOverflow) {
  // Sweeping the shear ratio through the point where the series overflow
  // (about 0.915 for t = 2r at a0 = 1): on the series side the rotational
  // value carries the truncation of its 20-term sum (1.6e-3 here), on the
  // guarded side it is the converged value; there is no other jump, and the
  // vertical value (100 terms) is continuous to single precision.
  for (float sw = 0.90f; sw < 0.96f; sw += 0.004f) {
    SCOPED_TRACE(sw);
    const Out o = call(weak(1.0f, sw, 2.0f));
    bool ok_v = false, ok_r = false;
    const cld v = series_ref(Motion::Vertical, 1.0L, 0.05L, sw, 0.05L, 2.0L, ok_v);
    const cld rot = series_ref(Motion::Rotation, 1.0L, 0.05L, sw, 0.05L, 2.0L, ok_r);
    ASSERT_TRUE(ok_v && ok_r);
    EXPECT_LT(rel(o.sw, v), 2e-6);
    EXPECT_LT(rel(o.srx, rot), 3e-3);
  }
}

TEST(PileSoilGuard, HorizontalBeyondTheSeriesRangeMatchesExtendedPrecision) {
  // I0/I1 arguments above 14 (the range of the single-precision 20-term
  // series) up to about 110.
  struct Case { float a0, nu, sw, Dw, t; };
  const Case cases[] = {
      {5.0f, 0.3f, 0.5f, 0.1f, 1.0f},  {7.0f, 0.25f, 0.8f, 0.05f, 1.0f}, {10.0f, 0.3f, 0.95f, 0.05f, 0.5f},
      {15.0f, 0.3f, 0.9f, 0.05f, 2.0f}, {4.0f, 0.4f, 0.3f, 0.1f, 2.0f},  {12.0f, 0.0f, 0.6f, 0.1f, 1.0f},
      {40.0f, 0.3f, 0.5f, 0.1f, 1.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "a0 " << k.a0 << " nu " << k.nu << " sw " << k.sw << " t " << k.t);
    In in = weak(k.a0, k.sw, k.t, k.Dw);
    in.nu = in.nuw = k.nu;
    const Out o = call(in);
    EXPECT_LT(rel(o.su, pile_ref::su_two_zone(k.a0, k.nu, in.D, k.sw, k.Dw, k.t)), 1e-5);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Soft faces and zones wide in wave terms: bounded work, converged values.

namespace {

// The inner-zone equations (see series_ref) integrated in extended precision
// by the classical Runge-Kutta rule from the outer solution at x = lambda to
// the face, on n steps graded towards the face (xi = t·u³, u uniform), r = 1.
cld integrated_ref(Motion motion, long double a0, long double D, long double sw, long double Dw, long double t,
                   int n) {
  const long double lam = 1.0L + t;
  const cld g2 = 1.0L - sw * cld(1.0L, Dw) / cld(1.0L, D);
  const cld s = s_arg(a0, D);
  const cld s2 = s * s;
  // Only the ratio of K0 and K1 counts: for a large argument (where the
  // integral converges slowly) it comes from their asymptotic expansions
  // without the common factor sqrt(pi/2z)·e^-z.
  const cld z = s * lam;
  cld k0, k1;
  if (std::abs(z) > 25.0L) {
    cld t0 = 1.0L, t1 = 1.0L;
    k0 = k1 = 1.0L;
    for (int m = 1; m < 40; ++m) {
      const long double odd = (2.0L * m - 1) * (2.0L * m - 1);
      t0 *= -odd / (8.0L * m) / z;
      t1 *= (4.0L - odd) / (8.0L * m) / z;
      k0 += t0;
      k1 += t1;
    }
  } else {
    k0 = K_ref(0, z);
    k1 = K_ref(1, z);
  }
  auto gh = [&](long double xi) {
    const long double zeta = (t - xi) / t;
    return 1.0L - g2 * zeta * zeta;
  };
  // (W, W') at x = lambda, then P = x·Gh·W' (torsion: x²·Gh·(W' - W/x)).
  cld w = motion == Motion::Vertical ? k0 : k1;
  cld dw = motion == Motion::Vertical ? -s * k1 : -s * k0 - k1 / lam;
  cld p = motion == Motion::Torsion ? lam * lam * (dw - w / lam) : lam * dw;
  auto f = [&](long double xi, const cld& wv, const cld& pv, cld& dwv, cld& dpv) {
    const long double x = 1.0L + xi;
    const cld g = gh(xi);
    switch (motion) {
      case Motion::Vertical: dwv = pv / (x * g); dpv = s2 * x * wv; break;
      case Motion::Rotation: dwv = pv / (x * g); dpv = s2 * x * wv + g * wv / x; break;
      case Motion::Torsion: dwv = pv / (x * x * g) + wv / x; dpv = s2 * x * x * wv; break;
    }
  };
  auto xi_of = [&](int i) {
    const long double u = static_cast<long double>(i) / n;
    return t * u * u * u;
  };
  for (int i = n; i > 0; --i) {
    const long double a = xi_of(i), h = xi_of(i - 1) - a;
    cld a1, b1, a2, b2, a3, b3, a4, b4;
    f(a, w, p, a1, b1);
    f(a + h / 2, w + h / 2 * a1, p + h / 2 * b1, a2, b2);
    f(a + h / 2, w + h / 2 * a2, p + h / 2 * b2, a3, b3);
    f(a + h, w + h * a3, p + h * b3, a4, b4);
    w += h / 6 * (a1 + 2.0L * a2 + 2.0L * a3 + a4);
    p += h / 6 * (b1 + 2.0L * b2 + 2.0L * b3 + b4);
    const long double big = std::abs(w);
    w /= big;
    p /= big;
  }
  const cld g_face = 1.0L - g2;
  const cld ld = motion == Motion::Torsion ? -(p / g_face + w) / w : -(p / g_face) / w;
  const cld gw = sw * cld(1.0L, Dw);
  switch (motion) {
    case Motion::Vertical: return 2.0L * kPiL * gw * ld;
    case Motion::Rotation: return kPiL * gw * ld;
    case Motion::Torsion: return 2.0L * kPiL * gw * (ld + 1.0L);
  }
  return 0.0L;
}

}  // namespace

TEST(PileSoilGuard, SoftFacesAndWideZonesMatchTheConvergedIntegration) {
  // Soft faces (shear ratio 1e-4: the modulus changes ten-fold within a
  // thousandth of the zone; uniform steps were off by 5 % and 19 % here),
  // zones tens of radii wide with damping (only the part next to the face
  // decides the value) and without (every wavelength counts), and wide zones
  // at low frequency and soft faces whose vertical series had not converged
  // in its 100 terms (off by 35 %, 50 % and 99 %).  Last, soft faces whose
  // series seemed to have settled within their 100 terms but reach the face
  // too close to their radius of convergence (|g| 0.95 at a ratio of 0.1):
  // the vertical value was 0.65 % off for any thickness, the rotational and
  // torsional ones 0.5 % in a zone of 1e-4 radii.
  struct Case {
    float a0, sw, D, Dw, t;
    bool vertical;
  };
  const Case cases[] = {
      {0.05f, 1e-4f, 0.05f, 0.05f, 1.0f, true}, {3.0f, 1e-4f, 0.05f, 0.0f, 0.1f, true},
      {1.0f, 0.5f, 0.05f, 0.1f, 100.0f, true},   {3.0f, 0.9f, 0.05f, 0.05f, 50.0f, true},
      {3.0f, 0.5f, 0.0f, 0.0f, 20.0f, true},     {8.0f, 0.99f, 0.05f, 0.0f, 20.0f, true},
      {0.05f, 0.2f, 0.05f, 0.2f, 100.0f, true},  {0.05f, 0.5f, 0.05f, 0.0f, 100.0f, true},
      {0.3f, 0.1f, 0.05f, 0.1f, 1e-4f, true},    {1.0f, 0.1f, 0.05f, 0.1f, 0.01f, true},
      {0.5f, 0.12f, 0.05f, 0.05f, 1.0f, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "a0 " << k.a0 << " sw " << k.sw << " D " << k.D << " Dw " << k.Dw
                                      << " t " << k.t);
    In in = weak(k.a0, k.sw, k.t, k.Dw);
    in.D = k.D;
    const Out o = call(in);
    if (k.vertical) {
      // (Below a0 = 0.1 the imaginary part follows the low-frequency rule,
      // and the real part is the value's.)
      cld v = integrated_ref(Motion::Vertical, k.a0, k.D, k.sw, k.Dw, k.t, 200000);
      if (k.a0 < 0.1f) {
        EXPECT_LT(std::fabs(o.sw.real() - static_cast<double>(v.real())), 1e-4 * std::abs(v));
      } else {
        if (k.a0 < 0.3f) v = cld(v.real(), v.imag() * k.a0 / 0.3L);
        EXPECT_LT(rel(o.sw, v), 1e-4);
      }
    }
    const cld rot = integrated_ref(Motion::Rotation, k.a0, k.D, k.sw, k.Dw, k.t, 200000);
    const cld tor = integrated_ref(Motion::Torsion, k.a0, k.D, k.sw, k.Dw, k.t, 200000);
    EXPECT_LT(rel(o.srx, rot), 1e-4);
    EXPECT_LT(rel(o.st, tor), 1e-4);
  }
}

TEST(PileSoilGuard, ExtremeZonesGiveFiniteValues) {
  // Zones up to 1e5 radii wide, very soft, at high frequency, with and
  // without damping: the work per call is bounded and the values finite.
  for (float t : {1e3f, 1e5f})
    for (float a0 : {0.01f, 5.0f, 50.0f})
      for (float sw : {1e-6f, 0.5f})
        for (float D : {0.0f, 0.05f}) {
          SCOPED_TRACE(::testing::Message() << "t " << t << " a0 " << a0 << " sw " << sw << " D " << D);
          In in = weak(a0, sw, t, D);
          in.D = D;
          const Out o = call(in);
          EXPECT_TRUE(finite(o.su));
          EXPECT_TRUE(finite(o.sw));
          EXPECT_TRUE(finite(o.srx));
          EXPECT_TRUE(finite(o.st));
        }
}
