// A short, stiff element through whole runs of the engine library: a
// MULTILAYER shaft of one element 0.05 m long (radius 2, on the soil it
// stands in) tends, as its Young's modulus grows, to the rigid body: the
// embedded footing of the same radius with a side layer of the same
// thickness and soil, less the element's own inertia (the footing's
// impedance holds no mass).  In single precision the element's axial and
// torsion chains lost every digit: KWW read 9.01E5 against 9.09E5 at
// E = 3E8 kPa, 1048580 (2^20) at 3E10 and exactly 0 from 3E11, KZT
// likewise.
#include <gtest/gtest.h>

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

const char* kLoad =
    "LOAD \nHARMONIC \nCONSTANTS \nNONQUADRATIC \n100 5 5 \n10 10 10 \n0 0 0 \n0 0 0 0 \nRUN \n0\n";

std::string shaft(const char* modulus) {
  return std::string("TITLE=Stiff shaft\nMATRIX\nGRAVITY=9.8\nFOUNDATION=MULTILAYER\nCIRCULAR=2.0\nMASS \n") +
         "100 100 100 100 0 0 0\nLAYER=1\nCONSTANTS \n0 0 1 0.05 24 \n0 0.2 0.02 1.1 " + modulus +
         "\nELEMENT\n1 0.05 2.0 2.0 12.5664 12.5664 12.5664 25.1327\nSOIL \nWEAK\nCONSTANTS=1\n"
         "1 200 18 0.35 0.05 1 0.35 0.1 0\nBELOW=200 18 0.35 0.05\n" +
         kLoad;
}

std::string footing() {
  return std::string("TITLE=Rigid footing\nMATRIX\nGRAVITY=9.8\nFOUNDATION=HALF-SPACE\nCIRCULAR=2.0\nMASS \n") +
         "100 100 100 100 0 0 0\nCONSTANTS \n0 0 1 \nSOIL \nCONSTANTS=1\n1 0.05 200 18 0.35 0.05\n"
         "BELOW=200 18 0.35 0.05\n" +
         kLoad;
}

TEST(StiffElement, ShortShaftTendsToTheRigidBodyNeverTo0) {
  const EngineRun rigid = run_engine(footing());
  ASSERT_EQ(rigid.result, 0);
  const std::vector<Table> r = tables(rigid);
  ASSERT_EQ(r.size(), 20u);
  // The element's mass and polar mass moment: gamma·A·L/g and gamma·J·L/g.
  const double mass = 24.0 * 12.5664 * 0.05 / 9.8, polar = 24.0 * 25.1327 * 0.05 / 9.8;
  for (const char* modulus : {"3E8", "3E9", "3E10", "3E11", "3E12"}) {
    SCOPED_TRACE(modulus);
    const EngineRun run = run_engine(shaft(modulus));
    ASSERT_EQ(run.result, 0);
    const std::vector<Table> s = tables(run);
    ASSERT_EQ(s.size(), r.size());
    double worst = 0.0;
    for (std::size_t k = 0; k < s.size(); ++k) {
      const double w2 = s[k].omega * s[k].omega;
      const struct {
        const char* name;
        double want;
      } terms[] = {{"KWW", r[k].v.at("KWW") - w2 * mass},
                   {"KZT", r[k].v.at("KZT") - w2 * polar},
                   {"CWW", r[k].v.at("CWW")},
                   {"CZT", r[k].v.at("CZT")}};
      for (const auto& [name, want] : terms) {
        const double got = s[k].v.at(name);
        EXPECT_GT(std::fabs(got), 0.0) << name << " at " << s[k].omega;
        const double d = std::fabs(got - want) / std::fabs(want);
        worst = std::max(worst, d);
        EXPECT_LT(d, 1e-3) << name << " at " << s[k].omega << " rad/s: " << got << ", the rigid body " << want;
      }
    }
    std::printf("E %s kPa: largest difference from the rigid body %.1e\n", modulus, worst);
  }
}

}  // namespace
