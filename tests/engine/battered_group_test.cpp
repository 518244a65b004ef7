// Pile groups through the real library, against what an engineer checks by
// hand: a battered group without interaction is the sum of its piles' rotated
// impedances, each moved to its head by the rigid-body transfer, assembled
// here from the printed impedance of one vertical pile; a pile that leans the
// other way is another foundation, and the same pile mirrored with the cap is
// the mirrored one; piles a few hundred diameters apart hardly interact,
// battered or not; and the group impedance of interacting piles has no step
// in frequency.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "cap_by_hand.h"
#include "engine_harness.h"
#include "report_tables.h"

namespace {

using cd = std::complex<double>;
using harness::EngineRun;
using harness::run_engine;
using report_tables::amplitudes;
using report_tables::same_to_print;
using report_tables::Table;
using report_tables::tables;

struct Pile {
  double x, y;
  const char* plane;  // "XZ", "YZ" or nullptr (vertical)
  double angle;       // degrees
};

// Piles of radius 0.3 m in two 8 m elements (E 3E7 kPa) in two soil layers
// (Vs 140 and 200 m/s) over a stiffer soil; mass 20 Mg, mass moments 15, 15,
// 10; harmonic force Fx, Fy.
struct Group {
  std::vector<Pile> piles;
  bool fixed = true;
  bool interaction = false;
  double zc = 0.0;
  std::string range = "40 20 20";  // maximum, minimum and step (rad/s)
  std::array<double, 2> force{10, 0};
  std::string deck() const {
    char s[160];
    std::string d = "TITLE=Battered group\nMATRIX\nGRAVITY=9.8\nFOUNDATION=PILE\nCIRCULAR=2\nMASS \n"
                    "20 15 15 10 0 0 0\nLAYERS=2\n";
    std::snprintf(s, sizeof s, "%s=%zu\n", fixed ? "FIXED" : "PINNED", piles.size());
    d += s;
    for (std::size_t i = 0; i < piles.size(); ++i) {
      std::snprintf(s, sizeof s, "%zu %.10g %.10g \n", i + 1, piles[i].x, piles[i].y);
      d += s;
    }
    std::snprintf(s, sizeof s, "CONSTANTS \n0 0 %.10g 16 24 \n100 0.2 0.02 1.1 3E7\nELEMENT\n", zc);
    d += s;
    d += "1 8 0.3 0.3 0.2827 0.006362 0.006362 0.012723\n2 8 0.3 0.3 0.2827 0.006362 0.006362 0.012723\n"
         "FLOATING\n";
    // A battered group lists every pile, a vertical one at 0 degrees.
    bool battered = false;
    for (const Pile& p : piles) battered = battered || p.plane;
    for (std::size_t i = 0; i < piles.size() && battered; ++i) {
      if (i == 0) d += "BATTERED\n";
      std::snprintf(s, sizeof s, "%zu %s\n%.10g \n", i + 1, piles[i].plane ? piles[i].plane : "XZ",
                    piles[i].plane ? piles[i].angle : 0.0);
      d += s;
    }
    if (interaction) d += "INTERACTION \n";
    d += "SOIL \nCONSTANTS\n1 140 17 0.4 0.05\n2 200 19 0.4 0.05\nBELOW=300 20 0.35 0.04\n";
    std::snprintf(s, sizeof s, "%.10g %.10g 0 \n", force[0], force[1]);
    return d + "LOAD \nHARMONIC \nCONSTANTS \nNONQUADRATIC \n" + range + " \n" + s + "0 0 0 \n0 0 0 0 \nRUN \n0\n";
  }
};

EngineRun run_ok(const Group& g) {
  EngineRun r = run_engine(g.deck());
  EXPECT_EQ(r.result, 0) << r.report.substr(r.report.size() > 2000 ? r.report.size() - 2000 : 0);
  return r;
}

using cap_by_hand::M6;
using cap_by_hand::R6;

// The impedance of one vertical pile at its head, from the printed tables of
// a run of that pile alone at the cap's centre (every damping term there is
// reduced alike, so the printed ones assemble as the impedance does).
M6 printed_pile(const Table& t) {
  M6 k{};
  const char* diag[6][2] = {{"KXX", "CXX"}, {"KYY", "CYY"}, {"KWW", "CWW"},
                            {"KPPX", "CPPX"}, {"KPPY", "CPPY"}, {"KZT", "CZT"}};
  for (int i = 0; i < 6; ++i) k[i][i] = cd(t.v.at(diag[i][0]), t.omega * t.v.at(diag[i][1]));
  k[1][3] = k[3][1] = cd(t.v.at("KXP"), t.omega * t.v.at("CXP"));
  k[4][0] = k[0][4] = cd(t.v.at("KYP"), t.omega * t.v.at("CYP"));
  return k;
}

// The cap impedance by hand, and beside it the same sums of absolute values
// (the size of what each printed input's last digit can move).
void assemble(const Group& g, const M6& pile, M6& cap, R6& size) {
  cap = M6{};
  size = R6{};
  M6 abs_pile{};
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) abs_pile[i][j] = std::abs(pile[i][j]);
  for (const Pile& p : g.piles) {
    const std::string plane = p.plane ? p.plane : "";
    R6 rt = cap_by_hand::product(cap_by_hand::rotation(plane, p.angle), cap_by_hand::transfer(p.x, p.y, g.zc));
    const M6 k = cap_by_hand::congruence(pile, rt);
    for (auto& row : rt)
      for (double& v : row) v = std::fabs(v);
    const M6 a = cap_by_hand::congruence(abs_pile, rt);
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) {
        cap[i][j] += k[i][j];
        size[i][j] += a[i][j].real();
      }
  }
}

// The printed terms of a table: caption, row and column of the matrix
// (1-based), damping or stiffness.
struct Term {
  const char* name;
  int r, c;
  bool damping;
};
const Term kTerms[] = {{"KXX", 1, 1, false}, {"KYY", 2, 2, false},  {"KWW", 3, 3, false},  {"KPPX", 4, 4, false},
                       {"KPPY", 5, 5, false}, {"KZT", 6, 6, false}, {"KXP", 2, 4, false},  {"KYP", 5, 1, false},
                       {"CXX", 1, 1, true},  {"CYY", 2, 2, true},   {"CWW", 3, 3, true},   {"CPPX", 4, 4, true},
                       {"CPPY", 5, 5, true}, {"CZT", 6, 6, true},   {"CXP", 2, 4, true},   {"CYP", 5, 1, true}};

TEST(BatteredGroup, WithoutInteractionItIsThePilesRotatedAndMovedToTheirHeads) {
  const std::vector<Pile> xz = {{1.5, 0.5, "XZ", 12}, {-1.2, 0.8, "XZ", -8}, {0.3, -1.4, nullptr, 0},
                                {-0.7, -1.1, "XZ", 20}};
  std::vector<Pile> yz = xz, mixed = xz;
  for (Pile& p : yz)
    if (p.plane) p.plane = "YZ";
  mixed[1].plane = "YZ";
  for (const auto& [what, piles] : {std::pair{"XZ", xz}, {"YZ", yz}, {"XZ and YZ", mixed}}) {
    for (const bool fixed : {true, false}) {
      SCOPED_TRACE(std::string(what) + (fixed ? ", fixed heads" : ", pinned heads"));
      Group one;
      one.piles = {{0, 0, nullptr, 0}};
      one.fixed = fixed;
      Group group = one;
      group.piles = piles;
      group.zc = 0.6;
      const auto pile = tables(run_ok(one), 1);
      const auto cap = tables(run_ok(group), 1);
      ASSERT_EQ(pile.size(), 2u);
      ASSERT_EQ(cap.size(), pile.size());
      for (std::size_t k = 0; k < cap.size(); ++k) {
        SCOPED_TRACE("omega " + std::to_string(cap[k].omega));
        M6 hand;
        R6 size;
        assemble(group, printed_pile(pile[k]), hand, size);
        for (const Term& t : kTerms) {
          const cd v = hand[t.r - 1][t.c - 1];
          double want = t.damping ? v.imag() / cap[k].omega : v.real();
          // The rocking damping is printed as a magnitude.
          if (t.damping && t.r == t.c && (t.r == 4 || t.r == 5)) want = std::fabs(want);
          const double tol = 2e-5 * size[t.r - 1][t.c - 1] / (t.damping ? cap[k].omega : 1.0) + 1e-5 * std::fabs(want);
          EXPECT_NEAR(cap[k].v.at(t.name), want, tol) << t.name;
        }
      }
    }
  }
}

// The terms of two runs agree to print precision, the amplitudes included;
// a small coupling or amplitude left over where larger terms cancel, to the
// single precision of those terms.
void expect_same(const EngineRun& a, const EngineRun& b) {
  const auto ta = tables(a, 1), tb = tables(b, 1);
  ASSERT_FALSE(ta.empty());
  ASSERT_EQ(ta.size(), tb.size());
  for (std::size_t k = 0; k < ta.size(); ++k) {
    double largest[2] = {0, 0};  // stiffness, damping
    for (const Term& t : kTerms) largest[t.damping] = std::max(largest[t.damping], std::fabs(ta[k].v.at(t.name)));
    for (const Term& t : kTerms) {
      const double x = ta[k].v.at(t.name), y = tb[k].v.at(t.name);
      EXPECT_TRUE(same_to_print(x, y, 6) || std::fabs(x - y) <= 1e-6 * largest[t.damping])
          << t.name << " " << x << " against " << y;
    }
  }
  const auto ua = amplitudes(a), ub = amplitudes(b);
  ASSERT_EQ(ua.size(), ta.size());
  ASSERT_EQ(ub.size(), ua.size());
  for (std::size_t k = 0; k < ua.size(); ++k) {
    const double largest = *std::max_element(ua[k].begin(), ua[k].end());
    for (int i = 0; i < 6; ++i)
      EXPECT_TRUE(same_to_print(ua[k][i], ub[k][i], 5) || std::fabs(ua[k][i] - ub[k][i]) <= 1e-6 * largest)
          << "amplitude " << i + 1 << " " << ua[k][i] << " against " << ub[k][i];
  }
}

// A pile battered by +10 and by -10 degrees off the cap's centre: turning the
// cap lifts its head, and the lean turns part of that into a lateral load
// whose sign depends on the lean (once both printed the same, their mean).
// The pile and the cap mirrored together (x -> -x and the lean reversed in
// XZ, y -> -y in YZ) is the mirrored foundation: the printed terms and the
// amplitudes under a force along the mirrored axis are the same.  Alone, and
// with a vertical pile beside it interacting.
TEST(BatteredGroup, ThePileLeansTheWayTheDeckSays) {
  for (const bool interaction : {false, true}) {
    for (const char* plane : {"XZ", "YZ"}) {
      SCOPED_TRACE(std::string(plane) + (interaction ? ", with a vertical pile beside it, interacting" : ", alone"));
      const bool xz = std::string(plane) == "XZ";
      // The pile at distance 1.5 from the centre across the plane's axis.
      auto group = [&](double side, double angle) {
        Group g;
        const double a = 1.5 * side, b = 0.4 * side;
        g.piles = {{xz ? a : b, xz ? b : a, plane, angle}};
        if (interaction) g.piles.push_back({xz ? -a : -b, xz ? -b : -a, nullptr, 0});
        g.interaction = interaction;
        g.force = xz ? std::array<double, 2>{10, 0} : std::array<double, 2>{0, 10};
        return g;
      };
      // Mirroring (1.5, -b) below keeps the other coordinate: the mirror
      // reflects only the axis in the batter plane.
      auto mirrored = [&](Group g) {
        for (Pile& p : g.piles) {
          (xz ? p.x : p.y) *= -1.0;
          p.angle = -p.angle;
        }
        return g;
      };
      const Group plus = group(1, 10), minus = group(1, -10);
      const EngineRun rp = run_ok(plus), rm = run_ok(minus);
      const auto tp = tables(rp, 1), tm = tables(rm, 1);
      ASSERT_EQ(tp.size(), 2u);
      ASSERT_EQ(tm.size(), tp.size());
      const char* rocking = xz ? "KPPY" : "KPPX";
      const char* coupling = xz ? "KYP" : "KXP";
      for (std::size_t k = 0; k < tp.size(); ++k) {
        const double r1 = tp[k].v.at(rocking), r2 = tm[k].v.at(rocking);
        const double c1 = tp[k].v.at(coupling), c2 = tm[k].v.at(coupling);
        EXPECT_GT(std::fabs(r1 - r2), 0.02 * std::fabs(r1)) << rocking << " " << r1 << " " << r2;
        EXPECT_GT(std::fabs(c1 - c2), 0.1 * std::fabs(c1)) << coupling << " " << c1 << " " << c2;
      }
      const auto up = amplitudes(rp), um = amplitudes(rm);
      ASSERT_EQ(up.size(), tp.size());
      ASSERT_EQ(um.size(), tp.size());
      const int rotation = xz ? 4 : 3;  // EPOY or EPOX
      for (std::size_t k = 0; k < up.size(); ++k)
        EXPECT_GT(std::fabs(up[k][rotation] - um[k][rotation]), 0.05 * up[k][rotation]);
      expect_same(rp, run_ok(mirrored(plus)));
      expect_same(rm, run_ok(mirrored(minus)));
    }
  }
}

// The worst relative difference between the diagonal stiffness and damping
// terms of two runs.
double worst_difference(const EngineRun& a, const EngineRun& b) {
  const auto ta = tables(a, 1), tb = tables(b, 1);
  EXPECT_FALSE(ta.empty());
  EXPECT_EQ(ta.size(), tb.size());
  double worst = 0.0;
  for (std::size_t k = 0; k < ta.size() && k < tb.size(); ++k)
    for (const Term& t : kTerms)
      if (t.r == t.c) {
        const double x = ta[k].v.at(t.name), y = tb[k].v.at(t.name);
        worst = std::max(worst, std::fabs(x - y) / std::fabs(y));
      }
  return worst;
}

// Three piles 120 m apart (200 diameters): the interaction factors have all
// but died away, so the group with interaction is the group without it to
// about half a per cent, for vertical piles as for battered ones (once the
// battered group differed by 12 to 16 % in KWW and KPPY).
TEST(BatteredGroup, FarApartTheInteractingGroupIsTheGroupWithoutInteraction) {
  for (const bool fixed : {true, false}) {
    SCOPED_TRACE(fixed ? "fixed heads" : "pinned heads");
    auto run_pair = [&](const std::vector<Pile>& piles) {
      Group g;
      g.piles = piles;
      g.fixed = fixed;
      g.zc = 0.5;
      g.range = "300 100 100";
      Group alone = g;
      g.interaction = true;
      return worst_difference(run_ok(g), run_ok(alone));
    };
    const double vertical = run_pair({{-120, 0, nullptr, 0}, {120, 0, nullptr, 0}, {0, 120, nullptr, 0}});
    const double battered = run_pair({{-120, 0, "XZ", 10}, {120, 0, "XZ", -10}, {0, 120, "YZ", 10}});
    EXPECT_LT(vertical, 0.01);
    EXPECT_LT(battered, 1.5 * vertical + 5e-4) << "vertical piles differ by " << vertical;
  }
}

// Nine fixed piles 1.5 m apart (2.5 diameters) in one soil of Vs 150 m/s,
// interacting, swept across 10 rad/s by 0.05 rad/s: every printed term moves
// from point to point by no more than three times its move at the
// neighbouring points (once CWW went from 8.2E+03 to 2.09E+04 between 9.9 and
// 10.0 rad/s).  From 10 rad/s up the values are those of the fitted factors
// as they always were.
TEST(BatteredGroup, AnInteractingGroupHasNoStepAtTenRadiansPerSecond) {
  std::string deck =
      "TITLE=Nine piles across 10 rad/s\nMATRIX\nGRAVITY=9.8\nFOUNDATION=PILE\nRECTANGULAR=4,4\nMASS \n"
      "100 200 200 300 0 0 0\nLAYERS=1\nFIXED=9\n";
  for (int i = 0; i < 9; ++i) {
    char s[64];
    std::snprintf(s, sizeof s, "%d %g %g \n", i + 1, 1.5 * (i % 3 - 1), 1.5 * (i / 3 - 1));
    deck += s;
  }
  deck += "CONSTANTS \n0 0 0.5 12 24 \n100 0.2 0.02 1.1 3E7\nELEMENT\n"
          "1 12 0.3 0.3 0.2827 0.006362 0.006362 0.012723\nFLOATING\nINTERACTION\nSOIL \nCONSTANTS\n"
          "1 150 18 0.4 0.05\nBELOW=300 20 0.35 0.04\nLOAD \nHARMONIC \nCONSTANTS \nNONQUADRATIC \n"
          "11 9 0.05 \n10 0 10 \n0 0 0 \n0 0 0 0 \nRUN \n0\n";
  const EngineRun r = run_engine(deck);
  ASSERT_EQ(r.result, 0) << r.report;
  const auto t = tables(r, 1);
  ASSERT_EQ(t.size(), 41u);
  for (const Term& term : kTerms) {
    if (std::string(term.name) == "KXP" || std::string(term.name) == "KYP" || std::string(term.name) == "CXP" ||
        std::string(term.name) == "CYP")
      continue;  // the square group: + and - of the diagonal terms' moves
    std::vector<double> move;
    for (std::size_t k = 1; k < t.size(); ++k) move.push_back(t[k].v.at(term.name) - t[k - 1].v.at(term.name));
    const double unit = 1e-5 * std::fabs(t[20].v.at(term.name));  // a last printed digit
    for (std::size_t k = 1; k + 1 < move.size(); ++k) {
      const double neighbours = std::max(std::fabs(move[k - 1]), std::fabs(move[k + 1]));
      EXPECT_LE(std::fabs(move[k]), 3.0 * neighbours + 2.0 * unit)
          << term.name << " from " << t[k].omega << " to " << t[k + 1].omega << " rad/s: " << t[k].v.at(term.name)
          << " to " << t[k + 1].v.at(term.name);
    }
  }
  // Values of the fitted factors, as printed before the factors below
  // 10 rad/s were joined to them.
  const std::map<double, std::map<std::string, double>> kept = {
      {10.0, {{"KWW", 1.86724E+06}, {"CWW", 2.08998E+04}, {"KXX", 6.37967E+05}, {"CXX", 6.09708E+03},
              {"KPPY", 1.18472E+07}, {"CPPY", 5.81706E+02}}},
      {10.5, {{"KWW", 1.86705E+06}, {"CWW", 2.10322E+04}, {"KXX", 6.37772E+05}, {"CXX", 6.11787E+03},
              {"KPPY", 1.18263E+07}, {"CPPY", 1.68629E+03}}},
      {11.0, {{"KWW", 1.86677E+06}, {"CWW", 2.11504E+04}, {"KXX", 6.37563E+05}, {"CXX", 6.13667E+03},
              {"KPPY", 1.18045E+07}, {"CPPY", 2.64052E+03}}},
  };
  int compared = 0;
  for (const Table& row : t) {
    const auto at = kept.find(std::round(row.omega * 20.0) / 20.0);
    if (at == kept.end()) continue;
    for (const auto& [name, v] : at->second) EXPECT_EQ(row.v.at(name), v) << name << " at " << row.omega;
    ++compared;
  }
  EXPECT_EQ(compared, 3);
}

}  // namespace
