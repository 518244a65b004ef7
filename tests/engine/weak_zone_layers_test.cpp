// Whole runs through the engine library of piles in two layers with lightly
// damped weak zones many radii wide, against a reference computed here in
// extended precision from the same mathematics:
// - the soil reactions per unit length of each layer from the formulas of the
//   pile-soil kernel (the horizontal two-zone value the exact plane-strain
//   solution of the zone and the layer, the vertical, rotational and
//   torsional two-zone values from an integration of the zone's equations),
//   with the kernel's low-frequency rules (pile_soil_reference.h);
// - the pile head from the element equations of a bar in axial motion, a bar
//   in torsion and a beam on distributed springs, chained over the two
//   elements and solved densely (pile_head_reference.h); the tip is free
//   (no soil below), so nothing else enters;
// - for the pile pair with interaction, the group's lateral problem in y and
//   its torsion sum, with the pair's frequency-dependent interaction factors
//   of the engine's curve fits (the one piece taken from the engine: a fit is
//   what it is, and its single-precision rounding is far below the bound);
// - the printed tables: stiffness Re K, damping 0.7·Im K/omega.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine_harness.h"
#include "report_tables.h"
#include "kernels/footing.h"
#include "kernels/group_factors.h"
#include "kernels/pile_head_reference.h"

namespace {

using harness::EngineRun;
using harness::run_engine;
using pile_ref::cld;
using pile_ref::real;

// Pile: radius 0.3, area 0.2827, I 0.006362, J 0.012723, unit weight 24,
// Poisson's ratio 0.2, damping 0.02, no shear flexibility, E 3e7; g = 9.8.
constexpr float kR = 0.3f;
constexpr real kA = 0.2827L, kI = 0.006362L, kJ = 0.012723L;
const pile_ref::HeadBody kBody{24.0L, 0.2L, 3e7L, 0.02L, 9.8L};

// One soil layer and its element: thickness, Vs, unit weight, Poisson's
// ratio, damping, weak shear ratio, weak damping, weak thickness / radius.
struct Layer {
  float L, vs, gamma, nu, D, sw, Dw, t_ratio;
};

// The tip: free (no soil below), or end-bearing on the soil below (Vs, unit
// weight, Poisson's ratio, damping).
struct Tip {
  bool end_bearing = false;
  float vs = 0, gamma = 20, nu = 0.3f, D = 0.03f;
};

// A deck of `piles` fixed piles (one: at the origin; two: at x = ±spacing/2,
// with interaction), one element per layer, the tip `tip`, frequencies w0 to
// wmax in steps dw (rad/s).
std::string deck(const std::vector<Layer>& layers, int piles, double spacing, double w0, double dw, double wmax,
                 const Tip& tip = {}) {
  char line[256];
  std::string d = "TITLE=Weak zones in two layers\nMATRIX\nGRAVITY=9.8\nFOUNDATION=PILE\nCIRCULAR=1\nMASS \n"
                  "20 15 15 10 0 0 0\n";
  std::snprintf(line, sizeof line, "LAYERS=%zu\nFIXED=%d\n", layers.size(), piles);
  d += line;
  if (piles == 1) {
    d += "1 0 0 \n";
  } else {
    std::snprintf(line, sizeof line, "1 %g 0 \n2 %g 0 \n", -spacing / 2, spacing / 2);
    d += line;
  }
  d += "CONSTANTS \n0 0 0 16 24 \n0 0.2 0.02 0 3E7\nELEMENT\n";
  for (std::size_t j = 0; j < layers.size(); ++j) {
    std::snprintf(line, sizeof line, "%zu %g 0.3 0.3 0.2827 0.006362 0.006362 0.012723\n", j + 1, layers[j].L);
    d += line;
  }
  d += tip.end_bearing ? "END-BEARING\n" : "FLOATING\n";
  if (piles > 1) d += "INTERACTION\n";
  d += "SOIL \nWEAK\nCONSTANTS\n";
  for (std::size_t j = 0; j < layers.size(); ++j) {
    const Layer& l = layers[j];
    std::snprintf(line, sizeof line, "%zu %g %g %g %g %g %g %g %g\n", j + 1, l.vs, l.gamma, l.nu, l.D, l.sw, l.nu, l.Dw,
                  l.t_ratio);
    d += line;
  }
  std::snprintf(line, sizeof line, "BELOW=%g %g %g %g\n", tip.vs, tip.gamma, tip.nu, tip.D);
  d += line;
  std::snprintf(line, sizeof line, "LOAD \nHARMONIC \nCONSTANTS \nNONQUADRATIC \n%g %g %g \n", wmax, dw, w0);
  d += line;
  d += "10 0 20 \n0 0 0 \n0 0 0 0 \nRUN \n0\n";
  return d;
}

using report_tables::Table;
using report_tables::tables;

// The decimal a deck's number was written as (the value the engineer meant,
// before the reader rounds it to single precision).
real decimal(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
  return std::strtold(text, nullptr);
}

// Which numbers the reference starts from: the deck's values as the engine
// holds them (single precision, the frequency as printed), or the decimals
// written in the deck with the frequency of point k exactly w0 + (k - 1)·dw;
// the second also answers for the single-precision forming of the
// frequency, of a0 = omega·r/Vs and of the zone's thickness.
enum class Inputs { AsHeld, Decimal };

// The element of `l` at omega with its reference reactions: a0 = omega·r/Vs,
// t/r the thickness ratio, the two-zone translations under the low-frequency
// rules of the kernel at a0.  `no_radiation`: the frequency is below the
// profile's shear cut-off, where the horizontal reaction keeps only material
// damping (Im = D·Re at 0.3); `no_vertical_radiation`: below the
// compression cut-off, the same for the vertical one (Im = D·Re at 0.05).
pile_ref::HeadElement element(const Layer& l, real omega, Inputs in, bool no_radiation = false,
                              bool no_vertical_radiation = false) {
  auto v = [in](float x) { return in == Inputs::Decimal ? decimal(x) : static_cast<real>(x); };
  const real r = v(kR), vs = v(l.vs), nu = v(l.nu), D = v(l.D), sw = v(l.sw), Dw = v(l.Dw);
  const real a0 = omega * r / vs;
  const real tr = v(l.t_ratio);
  pile_ref::HeadElement e{v(l.L), r, kA, kI, kJ, vs * vs * v(l.gamma) / 9.8L, {}, {}, {}, {}};
  // The translations: the two-zone solutions at the section's a0 under the
  // homogeneous reactions' low-frequency rules (the vertical value's
  // integration takes the frequency at r + t).
  e.Su = pile_ref::horizontal_rules([&](real a) { return pile_ref::su_two_zone(a, nu, D, sw, Dw, tr); }, a0, D,
                                    no_radiation);
  constexpr int kSteps = 20000;
  e.Sw = pile_ref::vertical_rules(
      [&](real a) { return pile_ref::integrated_two_zone(0, a * (1.0L + tr), D, sw, Dw, tr, kSteps); }, a0, D,
      no_vertical_radiation);
  e.Srx = pile_ref::integrated_two_zone(1, a0, D, sw, Dw, tr, kSteps);
  e.St = pile_ref::integrated_two_zone(2, a0, D, sw, Dw, tr, kSteps);
  return e;
}

// The head of a pile in `layers` on the tip `tip`.  An end-bearing tip: the
// springs of a disc on the soil below (the engine's curve fits of the disc,
// like the pair's interaction factors, with the radiation of the vertical
// and horizontal springs removed below the profile's cut-offs), and below the
// shear cut-off every layer's outer reaction without radiation.  (This
// reference took it away from the first layer only, as the kernel did when
// its flag was cleared by the first layer's call; a layer cut into elements
// then damped more than whole.)
pile_ref::HeadTermsL head(const std::vector<Layer>& layers, real omega, Inputs in = Inputs::AsHeld,
                          const Tip& tip = {}) {
  pile_ref::TipSprings springs{};
  bool below_shear_cutoff = false, below_compression_cutoff = false;
  if (tip.end_bearing) {
    // The cut-offs of the profile over the pile's length.
    float ht = 0.0f, sv = 0.0f, sn = 0.0f;
    for (const Layer& l : layers) {
      ht += l.L;
      sv += l.L * l.vs;
      sn += l.L * l.nu;
    }
    const float vm = sv / ht, nu_m = sn / ht;
    float ws = 0.0f, wp = 0.0f;
    if (vm < tip.vs) {
      ws = std::acos(-1.0f) * vm / (2.0f * ht);
      wp = ws * std::sqrt(2.0f * (1.0f - nu_m) / (1.0f - 2.0f * nu_m));
    }
    const float w = static_cast<float>(omega), a0 = w * kR / tip.vs;
    below_shear_cutoff = w <= ws;
    below_compression_cutoff = w <= wp;
    eng::cfloat kh, kv, krx, kry, kt;
    eng::FOOTING_IMPEDANCE(a0, tip.nu, tip.D, kR, kR, kR, kR, kh, kv, krx, kry, kt);
    if (w <= wp) {
      const float a_static = 0.0001f;
      eng::cfloat kh0, kv0, krx0, kry0, kt0;
      eng::FOOTING_IMPEDANCE(a_static, tip.nu, tip.D, kR, kR, kR, kR, kh0, kv0, krx0, kry0, kt0);
      kv.imag(tip.D * kv0.real());
      if (w <= ws) kh.imag(tip.D * kh0.real());
    }
    const real r = kR, Gb = static_cast<real>(tip.vs) * tip.vs * tip.gamma / 9.8L;
    auto c = [](const eng::cfloat& z) { return cld(z.real(), z.imag()); };
    springs = {Gb * r * c(kv), Gb * r * r * r * c(kt), Gb * r * c(kh), Gb * r * r * r * c(krx)};
  }
  std::vector<pile_ref::HeadElement> el;
  for (const Layer& l : layers) el.push_back(element(l, omega, in, below_shear_cutoff, below_compression_cutoff));
  return pile_ref::head_impedance(el, kBody, omega, springs);
}

// Frequency of point k (from 0) of a grid w0, w0 + dw, ... as decimals.
real grid_frequency(double w0, double dw, std::size_t k) {
  return decimal(static_cast<float>(w0)) + static_cast<real>(k) * decimal(static_cast<float>(dw));
}

// Half the 1e-3 the program is held to, so that a loss of digits shows before
// it reaches that bound (today the runs agree to 1.1e-4 and 2e-4, the worst
// where a term passes near zero).
constexpr double kTolerance = 5e-4;

double rel(double got, double want) { return std::fabs(got - want) / std::fabs(want); }

// The printed stiffness and damping of `name` at one frequency against k.
// omega: the reference's frequency (the printed one unless given).
void expect_term(const Table& tb, const std::string& name, const cld& k, double tolerance, double& worst,
                 real omega = 0.0L) {
  if (omega == 0.0L) omega = tb.omega;
  const double stiffness = static_cast<double>(k.real());
  const double damping = static_cast<double>(0.7L * k.imag() / omega);
  const double ek = rel(tb.v.at("K" + name), stiffness), ec = rel(tb.v.at("C" + name), damping);
  worst = std::max({worst, ek, ec});
  std::printf("omega %7.2f  K%-3s %.5e (reference %.6e)  C%-3s %.5e (reference %.6e)\n", tb.omega, name.c_str(),
              tb.v.at("K" + name), stiffness, name.c_str(), tb.v.at("C" + name), damping);
  EXPECT_LT(ek, tolerance) << "K" << name << " at omega " << tb.omega << ": " << tb.v.at("K" + name) << " vs "
                           << stiffness;
  EXPECT_LT(ec, tolerance) << "C" << name << " at omega " << tb.omega << ": " << tb.v.at("C" + name) << " vs "
                           << damping;
}

// The pass-1 tables of one pile in `layers` on the tip `tip`, from 5 to
// 100 Hz in steps of 31.4 rad/s.
void single_pile_tables(const std::vector<Layer>& layers, std::vector<Table>& t, const Tip& tip = {}) {
  const EngineRun run = run_engine(deck(layers, 1, 0.0, 31.4, 31.4, 628, tip));
  ASSERT_EQ(run.result, 0);
  t = tables(run);
  ASSERT_EQ(t.size(), 20u);
}

// The six printed head terms of a single pile at one frequency against h.
void expect_head(const Table& tb, const pile_ref::HeadTermsL& h, double& worst, real omega = 0.0L) {
  for (const char* xy : {"XX", "YY"}) expect_term(tb, xy, h.lateral_held, kTolerance, worst, omega);
  expect_term(tb, "WW", h.vertical, kTolerance, worst, omega);
  for (const char* r : {"PPX", "PPY"}) expect_term(tb, r, h.rocking, kTolerance, worst, omega);
  expect_term(tb, "ZT", h.torsion, kTolerance, worst, omega);
}

// One fixed pile in two layers (Vs 130 and 170, Poisson's ratios 0.4 and
// 0.38, damping 0.004 and 0.003) whose weak zones are 20 radii thick (shear
// ratios 0.4 and 0.7, weak damping 0.006 and 0.005), from 5 to 100 Hz: a'
// up to 30, the horizontal two-zone values at nearly imaginary arguments of
// I and K (the system in double), the others integrated.  Against both
// references: the deck's values as held and the decimals written in it (the
// region of 439.6 rad/s among them).
TEST(WeakZoneLayers, SinglePileInTwoLayersWithWideZones) {
  const std::vector<Layer> layers = {{4, 130, 18, 0.4f, 0.004f, 0.4f, 0.006f, 20},
                                     {12, 170, 19, 0.38f, 0.003f, 0.7f, 0.005f, 20}};
  std::vector<Table> t;
  ASSERT_NO_FATAL_FAILURE(single_pile_tables(layers, t));
  for (const Inputs in : {Inputs::AsHeld, Inputs::Decimal}) {
    double worst = 0.0;
    for (std::size_t k = 0; k < t.size(); ++k) {
      const Table& tb = t[k];
      const real omega = in == Inputs::Decimal ? grid_frequency(31.4, 31.4, k) : static_cast<real>(tb.omega);
      const pile_ref::HeadTermsL h = head(layers, omega, in);
      expect_head(tb, h, worst, omega);
    }
    std::printf("worst relative difference %.1e (reference from the %s)\n", worst,
                in == Inputs::Decimal ? "decimals" : "values as held");
  }
}

// The same pile with weak zones as the project file writes them: one radius
// thick, the zone's damping twice the layer's, shear ratios 0.4 and 0.25
// (the range suggested for machine foundations), from 5 to 100 Hz.  The
// rotational and torsional values come from the derivative sums over all
// 100 terms (or the integrated zone): the 20-term ones fell 1e-2 short at
// 0.4 and 6e-2 at 0.25 (where the torsional value was already integrated,
// the rotational one not), and KZT 4.6e-3 off.
TEST(WeakZoneLayers, ZonesOneRadiusThickAsTheProjectFileWritesThem) {
  const std::vector<Layer> layers = {{4, 130, 18, 0.4f, 0.004f, 0.4f, 0.008f, 1},
                                     {12, 170, 19, 0.38f, 0.003f, 0.25f, 0.006f, 1}};
  std::vector<Table> t;
  ASSERT_NO_FATAL_FAILURE(single_pile_tables(layers, t));
  double worst = 0.0;
  for (const Table& tb : t) {
    const pile_ref::HeadTermsL h = head(layers, tb.omega);
    expect_head(tb, h, worst);
  }
  std::printf("worst relative difference %.1e\n", worst);
}

// The same pile with each layer divided into 8 elements of one soil row each
// (0.5 m and 1.5 m), from 10 to 440 rad/s.  Such short elements are nearly
// rigid against their soil: e0 and em of an element almost cancel, and what
// the soil adds lies in their sum (down to 1e-4 of e0 here), which elements
// rounded to single precision apart lost (KXX 9e-3 off at 120 rad/s).
TEST(WeakZoneLayers, LayersDividedIntoShortElements) {
  const std::vector<Layer> base = {{4, 130, 18, 0.4f, 0.004f, 0.4f, 0.006f, 20},
                                   {12, 170, 19, 0.38f, 0.003f, 0.7f, 0.005f, 20}};
  constexpr int kParts = 8;
  std::vector<Layer> layers;
  for (const Layer& l : base)
    for (int k = 0; k < kParts; ++k) {
      layers.push_back(l);
      layers.back().L = l.L / kParts;
    }
  const EngineRun run = run_engine(deck(layers, 1, 0.0, 10, 10, 440));
  ASSERT_EQ(run.result, 0);
  const auto t = tables(run);
  ASSERT_EQ(t.size(), 44u);
  double worst = 0.0;
  for (const Table& tb : t) {
    const real omega = tb.omega;
    // The reactions of each layer once, shared by its elements.
    std::vector<pile_ref::HeadElement> el;
    for (const Layer& l : base) {
      pile_ref::HeadElement e = element(l, omega, Inputs::AsHeld);
      e.L = static_cast<real>(l.L / kParts);
      el.insert(el.end(), kParts, e);
    }
    const pile_ref::HeadTermsL h = pile_ref::head_impedance(el, kBody, omega);
    expect_head(tb, h, worst);
  }
  std::printf("worst relative difference %.1e\n", worst);
}

// The inverse of the symmetric 2 x 2 matrix [[a, b], [b, d]].
void invert2(const cld& a, const cld& b, const cld& d, cld& fa, cld& fb, cld& fd) {
  const cld det = a * d - b * b;
  fa = d / det;
  fb = -b / det;
  fd = a / det;
}

// Two fixed piles 1.8 m apart on the x axis, with interaction, in two layers
// of thicknesses L1 and L2 whose weak zones are 100 radii thick (shear
// ratios 0.5 and 0.3, damping 0.003, weak damping 0.004 and 0.005), on the
// tip `tip`, on the frequency grid w0, w0 + dw, ... wmax (`points` of them):
// the torsion of the cap gathers the piles'
// torsion and their lateral terms in y times the squared distance from the
// centre, through the group's flexibility matrix with the pair's interaction
// factors (below 10 rad/s joined from the static ones to those of 10 rad/s).
void pile_pair_torsion(float L1, float L2, const Tip& tip, double w0, double dw, double wmax, std::size_t points,
                       Inputs in) {
  const std::vector<Layer> layers = {{L1, 130, 18, 0.4f, 0.003f, 0.5f, 0.004f, 100},
                                     {L2, 170, 19, 0.38f, 0.003f, 0.3f, 0.005f, 100}};
  const EngineRun run = run_engine(deck(layers, 2, 1.8, w0, dw, wmax, tip));
  ASSERT_EQ(run.result, 0);
  const auto t = tables(run);
  ASSERT_EQ(t.size(), points);
  // The pair's static lateral factors (spacing 3 diameters, angle 0 and
  // pi/2; the pile-soil stiffness ratio from the deepest layer).
  const Layer& last = layers.back();
  const float d = 2.0f * kR, s = 1.8f / d;
  const float En = 2.0f * (1.0f + last.nu) * (last.gamma / 9.8f) * last.vs * last.vs;
  const float Kh = 3e7f * (0.006362f + 0.006362f) / 2.0f / (En * 3.1415927f * d * d * d * d / 64.0f);
  const float zero = 0.0f, half_pi = 1.5707964f;
  float A1, A2, A3, B1, B2, B3;
  eng::LATERAL_INTERACTION_FACTORS(s, Kh, zero, zero, A1, A2, A3);
  eng::LATERAL_INTERACTION_FACTORS(s, Kh, half_pi, zero, B1, B2, B3);
  double worst = 0.0;
  for (std::size_t p = 0; p < t.size(); ++p) {
    const Table& tb = t[p];
    const real w = in == Inputs::Decimal ? grid_frequency(w0, dw, p) : static_cast<real>(tb.omega);
    const pile_ref::HeadTermsL h = head(layers, w, in, tip);
    // Flexibility of one pile in the y-z plane: K22 lateral, K44 rocking,
    // K24 = -coupling.
    cld f22, f24, f44;
    invert2(h.lateral_held, -h.coupling, h.rocking, f22, f24, f44);
    const float omega = static_cast<float>(tb.omega), a0 = std::max(omega, 10.0f) * d / last.vs;
    // From 10 rad/s up the frequency-dependent factors (loading across the
    // pair line); below, the static ones moved towards those of 10 rad/s in
    // proportion to omega / 10.
    eng::cfloat ch, cm, cr;
    eng::LATERAL_FACTOR_AT_FREQUENCY(a0, s, half_pi, A1, A2, A3, B1, B2, B3, ch, cm, cr);
    if (omega < 10.0f) {
      const float w = omega / 10.0f;
      ch = (1.0f - w) * B1 + w * ch;
      cm = (1.0f - w) * B2 + w * cm;
      cr = (1.0f - w) * B3 + w * cr;
    }
    const cld H(ch.real(), ch.imag()), M(cm.real(), cm.imag()), R(cr.real(), cr.imag());
    // Unknowns: translation and rotation of pile 1, then of pile 2.
    const std::vector<std::vector<cld>> flex = {{f22, f24, H * f22, M * f24},
                                                {f24, f44, M * f24, R * f44},
                                                {H * f22, M * f24, f22, f24},
                                                {M * f24, R * f44, f24, f44}};
    std::vector<std::vector<cld>> k(4, std::vector<cld>(4));
    for (int i = 0; i < 4; ++i) k[i][i] = 1.0L;
    pile_ref::dense_solve(flex, k);
    const real x[2] = {-0.9L, 0.9L};
    cld sxxy = 0.0L;
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) sxxy += x[j] * x[i] * k[2 * i][2 * j];
    expect_term(tb, "ZT", sxxy + 2.0L * h.torsion, kTolerance, worst, w);
  }
  std::printf("worst relative difference %.1e\n", worst);
}

// From 1 to 30 Hz in steps of 1 Hz, the reference from the values as held.
TEST(WeakZoneLayers, PilePairWithInteractionInWideZones) {
  pile_pair_torsion(4, 12, Tip{}, 6.28, 6.28, 188.4, 30, Inputs::AsHeld);
}

// From 5 to 50 Hz in steps of 31.4 rad/s, the reference from the decimals
// written in the deck: free piles 16 m long, and end-bearing piles 5 m long
// on stiff soil, whose profile's shear cut-off (48 rad/s) puts the lowest
// frequency below it (the layers' outer reactions without radiation).
TEST(WeakZoneLayers, PilePairOnACoarseGridAgainstTheDecimals) {
  pile_pair_torsion(4, 12, Tip{}, 31.4, 31.4, 314.0, 10, Inputs::Decimal);
  pile_pair_torsion(2, 3, Tip{true, 2000, 20, 0.3f, 0.03f}, 31.4, 31.4, 314.0, 10, Inputs::Decimal);
}

// One end-bearing pile 5 m long in the layers of the single pile above, from
// 5 to 100 Hz, below and above the profile's cut-offs, against the decimals.
TEST(WeakZoneLayers, EndBearingPileInTwoLayersWithWideZones) {
  const std::vector<Layer> layers = {{2, 130, 18, 0.4f, 0.004f, 0.4f, 0.006f, 20},
                                     {3, 170, 19, 0.38f, 0.003f, 0.7f, 0.005f, 20}};
  const Tip tip{true, 2000, 20, 0.3f, 0.03f};
  std::vector<Table> t;
  ASSERT_NO_FATAL_FAILURE(single_pile_tables(layers, t, tip));
  double worst = 0.0;
  for (std::size_t k = 0; k < t.size(); ++k) {
    const real omega = grid_frequency(31.4, 31.4, k);
    const pile_ref::HeadTermsL h = head(layers, omega, Inputs::Decimal, tip);
    expect_head(t[k], h, worst, omega);
  }
  std::printf("worst relative difference %.1e\n", worst);
}

}  // namespace
