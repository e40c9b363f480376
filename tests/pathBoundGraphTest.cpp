#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <random>
#include <vector>

#include "options/pathBound.h"
#include "spatial/escapeGraph.h"
#include "spatial/wirePlan.h"
#include "treecore/obstacles.h"
#include "treecore/route.h"

namespace {

// Along the wires from the first pin, over the general planner's plan.
std::vector<double> alongWires(const std::vector<Wire>& wires,
                               const std::vector<RoutePoint>& pins) {
  WirePlan plan = planWires(wires, pins);
  size_t n = plan.nodes.size();
  std::vector<std::vector<std::pair<int, double>>> adj(n);
  for (auto [a, b] : plan.pieces) {
    double len = std::fabs(plan.nodes[a].x - plan.nodes[b].x) +
                 std::fabs(plan.nodes[a].y - plan.nodes[b].y);
    adj[a].push_back({b, len});
    adj[b].push_back({a, len});
  }
  auto find = [&](RoutePoint p) {
    for (size_t u = 0; u < n; ++u) {
      if (plan.nodes[u] == p) {
        return static_cast<int>(u);
      }
    }
    return -1;
  };
  std::vector<double> d(n, INFINITY);
  int root = find(pins[0]);
  std::vector<double> out(pins.size(), INFINITY);
  if (root < 0) {
    return out;
  }
  using Item = std::pair<double, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
  d[root] = 0;
  open.push({0, root});
  while (!open.empty()) {
    auto [g, u] = open.top();
    open.pop();
    if (g > d[u]) {
      continue;
    }
    for (auto [v, len] : adj[u]) {
      if (g + len < d[v]) {
        d[v] = g + len;
        open.push({d[v], v});
      }
    }
  }
  for (size_t i = 0; i < pins.size(); ++i) {
    int u = find(pins[i]);
    out[i] = u >= 0 ? d[u] : INFINITY;
  }
  out[0] = 0;
  return out;
}

// A net of count's pins among `obstacles` rectangles, every coordinate
// drawn from at and every side from side, pins outside them; tree is the
// default tree.
struct RandomNet {
  std::vector<ObstacleIndex::Rect> rects;
  std::vector<RoutePoint> pins;
  std::vector<Wire> tree;
};

RandomNet randomNet(std::mt19937& rng,
                    std::uniform_int_distribution<int>& at,
                    std::uniform_int_distribution<int>& side,
                    std::uniform_int_distribution<int>& count,
                    int obstacles) {
  RandomNet n;
  std::vector<std::array<treecore::Point, 4>> rings;
  for (int k = obstacles; k > 0; --k) {
    float x = static_cast<float>(at(rng)), y = static_cast<float>(at(rng));
    float w = static_cast<float>(side(rng)), h = static_cast<float>(side(rng));
    n.rects.push_back({x, y, x + w, y + h});
    rings.push_back({treecore::Point{x, y}, treecore::Point{x + w, y},
                     treecore::Point{x + w, y + h}, treecore::Point{x, y + h}});
  }
  ObstacleIndex index(n.rects);
  treecore::Net net;
  int pinCount = count(rng);
  while (static_cast<int>(n.pins.size()) < pinCount) {
    float x = static_cast<float>(at(rng)), y = static_cast<float>(at(rng));
    if (index.containing(x, y) < 0) {
      n.pins.push_back({x, y});
      net.push_back({x, y});
    }
  }
  treecore::Tree t = treecore::routeNet(treecore::Obstacles::fromCorners(rings),
                                        net, treecore::RouteOptions());
  for (const auto& sg : t.segments) {
    n.tree.push_back({static_cast<float>(sg.a.x), static_cast<float>(sg.a.y),
                      static_cast<float>(sg.b.x), static_cast<float>(sg.b.y)});
  }
  return n;
}

// Nets whose escape graph is too large to draw whole: the part that one
// search meets is drawn (or, larger still, a tree of shortest routes), and
// the tree keeps the bound of the distances an independent search finds.
TEST(PathBoundGraphTest, LargeNetsKeepTheBound) {
  std::mt19937 rng(5);
  for (auto [pinCount, rectCount] : {std::pair{150, 30}, std::pair{420, 12}}) {
    SCOPED_TRACE("pins " + std::to_string(pinCount));
    std::uniform_int_distribution<int> at(0, 3000), side(20, 300);
    std::vector<ObstacleIndex::Rect> rects;
    std::vector<std::array<treecore::Point, 4>> rings;
    for (int k = 0; k < rectCount; ++k) {
      float x = static_cast<float>(at(rng)), y = static_cast<float>(at(rng));
      float w = static_cast<float>(side(rng)),
            h = static_cast<float>(side(rng));
      rects.push_back({x, y, x + w, y + h});
      rings.push_back({treecore::Point{x, y}, treecore::Point{x + w, y},
                       treecore::Point{x + w, y + h},
                       treecore::Point{x, y + h}});
    }
    ObstacleIndex index(rects);
    std::vector<RoutePoint> pins;
    treecore::Net net;
    while (static_cast<int>(pins.size()) < pinCount) {
      float x = static_cast<float>(at(rng)), y = static_cast<float>(at(rng));
      if (index.containing(x, y) < 0) {
        pins.push_back({x, y});
        net.push_back({x, y});
      }
    }
    treecore::RouteOptions o;
    o.everyObstacle = true;
    treecore::Tree t =
        treecore::routeNet(treecore::Obstacles::fromCorners(rings), net, o);
    std::vector<Wire> tree;
    for (const auto& sg : t.segments) {
      tree.push_back({static_cast<float>(sg.a.x), static_cast<float>(sg.a.y),
                      static_cast<float>(sg.b.x), static_cast<float>(sg.b.y)});
    }
    std::vector<double> want = EscapeGraph(index).distances(pins[0], pins);
    PathBoundScratch scratch;
    for (double eps : {0.0, 0.2}) {
      std::vector<Wire> out;
      ASSERT_TRUE(boundPathTree(pins, index, tree, eps, out, true, 1, scratch));
      std::vector<double> along = alongWires(out, pins);
      for (size_t i = 1; i < pins.size(); ++i) {
        if (std::isfinite(want[i])) {
          EXPECT_LE(along[i], (1 + eps) * want[i] * (1 + 1e-9) + 1e-6)
              << "eps " << eps << " pin " << i;
        }
      }
    }
  }
}

// Small nets among a few obstacles: the bounded tree is already clean (the
// general planner's cleaning gives back the same wires, in the same order)
// and keeps the bound of an independent search's distances along the
// general planner's plan of it.
TEST(PathBoundGraphTest, SmallNetsComeCleanAndInBound) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> at(0, 60), side(3, 20), count(2, 24);
  PathBoundScratch scratch;
  int reshaped = 0;
  for (int trial = 0; trial < 60; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    RandomNet n = randomNet(rng, at, side, count, trial % 4);
    ObstacleIndex index(n.rects);
    const std::vector<RoutePoint>& pins = n.pins;
    const std::vector<Wire>& tree = n.tree;
    std::vector<double> want = EscapeGraph(index).distances(pins[0], pins);
    for (double eps : {0.0, 0.1, 0.5}) {
      std::vector<Wire> out;
      if (!boundPathTree(pins, index, tree, eps, out, trial % 2 == 0, 1,
                         scratch)) {
        continue;
      }
      ++reshaped;
      EXPECT_EQ(out, cleanWires(out, pins)) << "eps " << eps;
      std::vector<double> along = alongWires(out, pins);
      for (size_t i = 1; i < pins.size(); ++i) {
        if (std::isfinite(want[i])) {
          EXPECT_LE(along[i], (1 + eps) * want[i] * (1 + 1e-9) + 1e-6)
              << "eps " << eps << " pin " << i;
        }
      }
    }
  }
  EXPECT_GT(reshaped, 60);
}

// Nets of 5 to 60 pins among obstacles, at efforts 1 and 2: a move's search
// skipped where no point of the tree lies near enough by straight distance,
// and the tree walked after a move only where it changed, leave every tree
// as the searches and whole walks themselves do.
TEST(PathBoundGraphTest, ShortcutsKeepTheTrees) {
  std::mt19937 rng(31);
  std::uniform_int_distribution<int> at(0, 400), side(10, 80), count(5, 60);
  PathBoundScratch fast, slow;
  slow.straightTest = false;
  slow.walkAfterMoves = false;
  int reshaped = 0;
  for (int trial = 0; trial < 40; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    RandomNet n = randomNet(rng, at, side, count, 2 + trial % 6);
    ObstacleIndex index(n.rects);
    const std::vector<RoutePoint>& pins = n.pins;
    const std::vector<Wire>& tree = n.tree;
    for (double eps : {0.0, 0.1, 0.3}) {
      for (int effort : {1, 2}) {
        std::vector<Wire> a, b;
        bool done =
            boundPathTree(pins, index, tree, eps, a, true, effort, fast);
        ASSERT_EQ(done,
                  boundPathTree(pins, index, tree, eps, b, true, effort, slow));
        EXPECT_EQ(a, b) << "eps " << eps << " effort " << effort;
        reshaped += done;
      }
    }
  }
  EXPECT_GT(reshaped, 200);
}

// Level 1 leaves to level 2 starts and refinement work that buy length:
// on nets of 5 to 120 pins among obstacles, every pin is within its bound
// at both levels (by an independent search), and level 2 is never longer
// over all of them, and shorter on some.
TEST(PathBoundGraphTest, LevelTwoIsNoLongerThanLevelOne) {
  std::mt19937 rng(41);
  std::uniform_int_distribution<int> at(0, 400), side(10, 80), count(5, 120);
  PathBoundScratch scratch;
  double total[3] = {0, 0, 0};
  int shorter = 0;
  auto length = [](const std::vector<Wire>& wires) {
    double l = 0;
    for (const Wire& w : wires) {
      l += std::fabs(w.x2 - w.x1) + std::fabs(w.y2 - w.y1);
    }
    return l;
  };
  for (int trial = 0; trial < 30; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    RandomNet n = randomNet(rng, at, side, count, 2 + trial % 6);
    ObstacleIndex index(n.rects);
    std::vector<double> want = EscapeGraph(index).distances(n.pins[0], n.pins);
    double len[3] = {0, 0, 0};
    for (int effort : {1, 2}) {
      std::vector<Wire> out;
      ASSERT_TRUE(boundPathTree(n.pins, index, n.tree, 0.1, out, true, effort,
                                scratch));
      std::vector<double> along = alongWires(out, n.pins);
      for (size_t i = 1; i < n.pins.size(); ++i) {
        if (std::isfinite(want[i])) {
          EXPECT_LE(along[i], 1.1 * want[i] * (1 + 1e-9) + 1e-6)
              << "effort " << effort << " pin " << i;
        }
      }
      len[effort] = length(out);
      total[effort] += len[effort];
    }
    shorter += len[2] < len[1] - 1e-6;
  }
  EXPECT_LE(total[2], total[1] * (1 + 1e-9));
  EXPECT_GT(shorter, 0);
}

// Obstacle-free nets of many pins, the first pin at a corner of the box
// in half of them (where the bound leaves least room): every pin within
// the bound of its rectilinear distance along the general planner's plan
// of the wires, one tree joining them all.
TEST(PathBoundGraphTest, ObstacleFreeNetsOfManyPinsKeepTheBound) {
  std::mt19937 rng(23);
  std::uniform_int_distribution<int> at(0, 1000), count(20, 40);
  ObstacleIndex index(std::vector<ObstacleIndex::Rect>{});
  PathBoundScratch scratch;
  for (int trial = 0; trial < 16; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    std::vector<RoutePoint> pins;
    treecore::Net net;
    int pinCount = count(rng);
    if (trial % 2 == 0) {
      pins.push_back({0, 0});
      net.push_back({0, 0});
    }
    while (static_cast<int>(pins.size()) < pinCount) {
      float x = static_cast<float>(at(rng)), y = static_cast<float>(at(rng));
      pins.push_back({x, y});
      net.push_back({x, y});
    }
    treecore::Tree t = treecore::routeNet(treecore::Obstacles(), net,
                                          treecore::RouteOptions());
    std::vector<Wire> tree;
    for (const auto& sg : t.segments) {
      tree.push_back({static_cast<float>(sg.a.x), static_cast<float>(sg.a.y),
                      static_cast<float>(sg.b.x), static_cast<float>(sg.b.y)});
    }
    for (double eps : {0.05, 0.1, 0.2}) {
      std::vector<Wire> out;
      ASSERT_TRUE(boundPathTree(pins, index, tree, eps, out, true, 1, scratch));
      EXPECT_EQ(planWires(out, pins).loops(), 0) << "eps " << eps;
      std::vector<double> along = alongWires(out, pins);
      for (size_t i = 1; i < pins.size(); ++i) {
        double d =
            std::fabs(pins[i].x - pins[0].x) + std::fabs(pins[i].y - pins[0].y);
        EXPECT_LE(along[i], (1 + eps) * d * (1 + 1e-9) + 1e-6)
            << "eps " << eps << " pin " << i;
      }
    }
  }
}

}  // namespace

// Wires of a lattice with holes (so with cycles and detours), its spacings
// drawn wide or, in some trials, one far narrower than the rest (a first
// search without a heap needs a ring of buckets as long as the longest
// piece over a quarter of the shortest: past its limit the heap serves):
// the distances along them from the first pin are those of a plain search
// over the general planner's plan.
TEST(PathBoundGraphTest, DistancesAlongWiresOverCyclesAndNarrowSpacings) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> gap(0.5f, 40.0f);
  std::uniform_int_distribution<int> size(2, 9), coin(0, 4);
  for (int trial = 0; trial < 60; ++trial) {
    std::vector<float> xs{0}, ys{0};
    int nx = size(rng), ny = size(rng);
    for (int i = 0; i < nx; ++i) {
      xs.push_back(xs.back() + gap(rng));
    }
    for (int j = 0; j < ny; ++j) {
      ys.push_back(ys.back() + gap(rng));
    }
    if (trial % 3 == 0) {
      xs.push_back(xs.back() + 1e-3f * static_cast<float>(trial + 1));
    }
    std::vector<Wire> wires;
    for (float y : ys) {
      for (size_t i = 1; i < xs.size(); ++i) {
        if (coin(rng) > 0) {
          wires.push_back({xs[i - 1], y, xs[i], y});
        }
      }
    }
    for (float x : xs) {
      for (size_t j = 1; j < ys.size(); ++j) {
        if (coin(rng) > 0) {
          wires.push_back({x, ys[j - 1], x, ys[j]});
        }
      }
    }
    std::vector<RoutePoint> pins;
    std::uniform_int_distribution<size_t> pickX(0, xs.size() - 1),
        pickY(0, ys.size() - 1);
    for (int k = 0; k < 6; ++k) {
      pins.push_back({xs[pickX(rng)], ys[pickY(rng)]});
    }
    std::vector<double> got = wireDistances(wires, pins);
    std::vector<double> want = alongWires(wires, pins);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 1; i < pins.size(); ++i) {
      if (std::isinf(want[i])) {
        EXPECT_TRUE(std::isinf(got[i])) << "trial " << trial << " pin " << i;
      } else {
        // The plain search measures pieces in float.
        EXPECT_NEAR(got[i], want[i], 1e-6 * (1 + want[i]))
            << "trial " << trial << " pin " << i;
      }
    }
  }
}

// Whether few wires keep the rectilinear bound is answered without a plan
// where they meet only at ends: on small lattices (so wires touch, cross,
// overlap and end on each other, some are points, pins lie on ends,
// interiors or nothing) the answer is the plan's, and the plan's is that of
// a plain search over the general planner's plan.
TEST(PathBoundGraphTest, FewWiresKeepTheBoundAsThePlanSays) {
  std::mt19937 rng(17);
  std::uniform_int_distribution<int> at(0, 6), coin(0, 5), pinCount(2, 8);
  PathBoundScratch fast, planned;
  planned.fewWires = false;
  int kept = 0, broken = 0;
  for (int trial = 0; trial < 400; ++trial) {
    auto point = [&] {
      return RoutePoint{static_cast<float>(at(rng)),
                        static_cast<float>(at(rng))};
    };
    std::vector<RoutePoint> pins;
    int k = pinCount(rng);
    for (int i = 0; i < k; ++i) {
      pins.push_back(point());
    }
    std::vector<Wire> wires;
    if (trial % 2 == 0) {
      // A tree grown pin by pin: an L from a point already wired.
      std::vector<RoutePoint> wired{pins[0]};
      for (size_t i = 1; i < pins.size(); ++i) {
        RoutePoint a = wired[rng() % wired.size()], b = pins[i];
        RoutePoint c =
            coin(rng) % 2 ? RoutePoint{a.x, b.y} : RoutePoint{b.x, a.y};
        wires.push_back({a.x, a.y, c.x, c.y});
        wires.push_back({c.x, c.y, b.x, b.y});
        wired.push_back(c);
        wired.push_back(b);
      }
    } else {
      for (int w = 0; w < 3 + trial % 9; ++w) {
        RoutePoint a = point(), b = point();
        wires.push_back(coin(rng) % 2 ? Wire{a.x, a.y, b.x, a.y}
                                      : Wire{a.x, a.y, a.x, b.y});
      }
    }
    if (coin(rng) == 0) {
      RoutePoint p = point();
      wires.push_back({p.x, p.y, p.x, p.y});
    }
    std::vector<double> along = alongWires(wires, pins);
    for (double eps : {0.0, 0.25, 1.0, 3.0, 100.0}) {
      SCOPED_TRACE("trial " + std::to_string(trial) + " eps " +
                   std::to_string(eps));
      bool want = true;
      for (size_t i = 1; i < pins.size(); ++i) {
        double d =
            std::fabs(pins[i].x - pins[0].x) + std::fabs(pins[i].y - pins[0].y);
        bool here = pins[i] == pins[0] || along[i] <= (1 + eps) * d;
        want = want && here;
      }
      bool got = keepsRectilinearBound(pins, wires, eps, fast);
      EXPECT_EQ(got, keepsRectilinearBound(pins, wires, eps, planned));
      EXPECT_EQ(got, want);
      (got ? kept : broken)++;
    }
  }
  EXPECT_GT(kept, 200);
  EXPECT_GT(broken, 200);
  // Wires that cross join there, and overlapping ones along their overlap.
  std::vector<RoutePoint> pins{{0, 3}, {3, 0}};
  EXPECT_TRUE(
      keepsRectilinearBound(pins, {{0, 3, 6, 3}, {3, 0, 3, 6}}, 0, fast));
  pins = {{0, 0}, {6, 0}};
  EXPECT_TRUE(
      keepsRectilinearBound(pins, {{0, 0, 4, 0}, {2, 0, 6, 0}}, 0, fast));
}
