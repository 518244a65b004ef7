// Weak zones that vanish as they should, through whole runs of the engine
// library: a zone of the layer's own soil (shear ratio just below 1, the
// layer's Poisson's ratio and damping) and a zone that vanishes (a
// thickness of 1e-4 radii, any ratio) give every printed term of the run
// without a zone, at every frequency, beside a footing and a pile cap and
// along a pile and a multilayer shaft.  Before, the horizontal two-zone
// value put the annulus in series with the outer reaction (KXX of the
// footing 75 % off at 200 rad/s, of the pile 44 % at 300) and the vertical
// one lost its material damping at low frequency (CWW of the pile half the
// plain one at 10 rad/s).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine_harness.h"
#include "report_tables.h"

namespace {

using harness::EngineRun;
using harness::run_engine;
using report_tables::Table;
using report_tables::tables;

// The four weak values of a layer, as the deck gives them.
struct Zone {
  double ratio, nu, D, thickness;  // thickness in radii
};
const Zone kNone{1.0, 0.35, 0.05, 0.0};

std::string weak(const Zone& z) {
  char s[96];
  std::snprintf(s, sizeof s, "%g %g %g %g", z.ratio, z.nu, z.D, z.thickness);
  return s;
}

const char* kLoad =
    "LOAD \nHARMONIC \nCONSTANTS \nNONQUADRATIC \n300 1 1 \n10 10 10 \n0 0 0 \n0 0 0 0 \nRUN \n0\n";

// A footing of radius 2 with its centre of gravity at the base, embedded in
// one side layer 1 m thick, on the same soil.
std::string footing(const Zone& z) {
  return "TITLE=Footing\nMATRIX\nGRAVITY=9.8\nFOUNDATION=HALF-SPACE\nCIRCULAR=2\nMASS \n100 100 100 100 0 0 0\n"
         "CONSTANTS \n0 0 0 \nSOIL \nWEAK\nCONSTANTS=1\n1 1.0 200 18 0.35 0.05 " +
         weak(z) + "\nBELOW=200 18 0.35 0.05\n" + kLoad;
}

// A pile cap of radius 1.2 on two piles, embedded in one side layer 0.9 m
// thick with its own weak zone (SIDE-CAP).
std::string cap(const Zone& z) {
  return "TITLE=Cap\nMATRIX\nGRAVITY=9.8\nFOUNDATION=PILE\nCIRCULAR=1.2\nMASS \n40 30 30 40 0 0 0\nLAYERS=2\n"
         "PINNED=2\n1 -1 0 \n2 1 0.2 \nCONSTANTS \n0 0 0 12 24 \n100 0.2 0.02 1.1 3E7\nELEMENT\n"
         "1 6 0.3 0.3 0.2827 0.006362 0.006362 0.012723\n2 6 0.3 0.3 0.2827 0.006362 0.006362 0.012723\n"
         "FLOATING\nSOIL \nWEAK\nCONSTANTS\n1 120 17 0.4 0.05 1 0.4 0.05 0\n2 150 18 0.4 0.05 1 0.4 0.05 0\n"
         "BELOW=300 20 0.35 0.04\nSIDE\nEMBEDDED\n1\n1 0.9 110 17 0.35 0.05\n" +
         weak(z) + "\n" + kLoad;
}

// One fixed-head pile of radius 0.3 in three 4 m layers, each with the zone.
std::string pile(const Zone& z) {
  std::string d =
      "TITLE=Pile\nMATRIX\nGRAVITY=9.8\nFOUNDATION=PILE\nCIRCULAR=0.6\nMASS \n20 15 15 10 0 0 0\nLAYERS=3\n"
      "FIXED=1\n1 0 0 \nCONSTANTS \n0 0 0.5 12 24 \n100 0.2 0.02 1.1 3E7\nELEMENT\n";
  for (int j = 1; j <= 3; ++j) d += std::to_string(j) + " 4 0.3 0.3 0.2827 0.006362 0.006362 0.012723\n";
  d += "FLOATING\nSOIL \nWEAK\nCONSTANTS\n";
  for (int j = 1; j <= 3; ++j) d += std::to_string(j) + " 150 18 0.35 0.05 " + weak(z) + "\n";
  return d + "BELOW=150 18 0.35 0.05\n" + kLoad;
}

// A shaft of radius 0.5, 4 m in two adjacent layers with the zone, on a
// soil column.  (A shaft as heavy against its soil as one of radius 2
// passes through resonance, where its vertical term crosses 0 and no
// relative bound holds for any change of the soil.)
std::string shaft(const Zone& z) {
  const char* element = " 2 0.5 0.5 0.7854 0.049087 0.049087 0.098175\n";
  return std::string("TITLE=Shaft\nMATRIX\nGRAVITY=9.8\nFOUNDATION=MULTILAYER\nCIRCULAR=0.5\nMASS \n") +
         "300 300 300 400 0 0 0\nLAYER=3\nCONSTANTS \n0 0 2 4 24 \n0 0.2 0.02 1.1 3E7\nELEMENT\n1" + element + "2" +
         element + "3" + element + "SOIL \nWEAK \nCONSTANTS=2\n1 200 18 0.35 0.05 " + weak(z) +
         "\n2 220 18 0.35 0.05 " + weak(z) + "\n3 250 19 0.35 0.05 1 1\nBELOW=300 19 0.3 0.04\n" + kLoad;
}

struct Foundation {
  const char* name;
  std::string (*deck)(const Zone&);
};
const Foundation kFoundations[] = {{"footing", footing}, {"cap", cap}, {"pile", pile}, {"shaft", shaft}};

// Every printed term of both tables of every frequency of `run` within
// `tolerance` of those of `plain` (relative; a term that the plain run prints
// as 0 must be 0 within the tolerance of the largest term of its column).
// Returns the largest relative difference.
double compare(const EngineRun& run, const EngineRun& plain, double tolerance, const std::string& what) {
  EXPECT_EQ(run.result, 0) << what;
  EXPECT_EQ(plain.result, 0) << what;
  double worst = 0.0;
  for (int pass : {1, 2}) {
    const std::vector<Table> a = tables(run, pass), b = tables(plain, pass);
    EXPECT_EQ(a.size(), 300u) << what;
    EXPECT_EQ(a.size(), b.size()) << what;
    std::map<std::string, double> largest;
    for (const Table& t : b)
      for (const auto& [name, v] : t.v) largest[name] = std::max(largest[name], std::fabs(v));
    for (std::size_t k = 0; k < std::min(a.size(), b.size()); ++k) {
      for (const auto& [name, v] : b[k].v) {
        const double got = a[k].v.at(name);
        const double scale = v != 0.0 ? std::fabs(v) : largest[name];
        const double d = std::fabs(got - v) / scale;
        worst = std::max(worst, d);
        EXPECT_LE(d, tolerance) << what << " pass " << pass << ": " << name << " at " << b[k].omega << " rad/s is "
                                << got << ", without the zone " << v;
      }
    }
  }
  return worst;
}

TEST(WeakZoneLimits, AZoneOfTheLayersOwnSoilIsNoZone) {
  for (const Foundation& f : kFoundations) {
    const EngineRun plain = run_engine(f.deck(kNone));
    for (double thickness : {1.0, 3.0}) {
      const std::string what = std::string(f.name) + ", ratio 0.998, " + std::to_string(thickness) + " radii";
      const double worst = compare(run_engine(f.deck({0.998, 0.35, 0.05, thickness})), plain, 0.02, what);
      std::printf("%s: largest difference %.2e\n", what.c_str(), worst);
    }
  }
}

// A zone 1e-4 radii thick of ratios from 0.25 (the softest the program's
// note suggests) to 0.9, with twice the layer's damping.  (Its effect is a
// skin of compliance about (t/r)·(1/ratio - 1) in series with the
// reaction, which grows with the frequency: at a ratio of 0.1 it changes
// the footing's coupling stiffness by 1.5 % at a0 = 3, a true effect of so
// soft a skin, not a limit missed.)
TEST(WeakZoneLimits, AVanishingZoneIsNoZone) {
  for (const Foundation& f : kFoundations) {
    const EngineRun plain = run_engine(f.deck(kNone));
    for (double ratio : {0.25, 0.5, 0.9}) {
      const std::string what = std::string(f.name) + ", ratio " + std::to_string(ratio) + ", 1e-4 radii";
      const double worst = compare(run_engine(f.deck({ratio, 0.35, 0.1, 1e-4})), plain, 0.01, what);
      std::printf("%s: largest difference %.2e\n", what.c_str(), worst);
    }
  }
}

}  // namespace
