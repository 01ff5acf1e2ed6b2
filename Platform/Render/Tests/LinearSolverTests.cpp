// The layout solver on constraint systems where thresholds that ignore the tableau's magnitudes lose an
// optimum: a reduced cost of round-off let in on a pivot of round-off (values then grow to 1e14), and a
// column of round-off taken for an unbounded one, which ended its level early.
#include "Platform/Render/Internal/LinearSolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace platform::render::internal {
namespace {

using Relation = LinearSolver::Relation;

// One constraint a line: level, weight, relation ("e" equal, "g" at least, "l" at most), constant, the
// number of terms, then each term's variable and coefficient: Σ coefficient × variable + constant <relation> 0.
struct Constraint {
    double level, weight;
    Relation relation;
    double constant;
    std::vector<LinearSolver::Term> terms;
};

std::vector<Constraint> readConstraints(const std::string& text) {
    std::vector<Constraint> constraints;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        std::istringstream fields(line);
        Constraint constraint{};
        char relation = 0;
        std::size_t count = 0;
        fields >> constraint.level >> constraint.weight >> relation >> constraint.constant >> count;
        constraint.relation = relation == 'e'   ? Relation::equal
                              : relation == 'g' ? Relation::atLeast
                                                : Relation::atMost;
        for (std::size_t i = 0; i < count; ++i) {
            LinearSolver::Term term{};
            fields >> term.variable >> term.coefficient;
            constraint.terms.push_back(term);
        }
        EXPECT_FALSE(fields.fail()) << line;
        constraints.push_back(std::move(constraint));
    }
    return constraints;
}

// The weighted sum of the amounts by which the constraints of each level are missed.
std::map<double, double, std::greater<>> missesByLevel(const std::vector<Constraint>& constraints,
                                                       const std::vector<double>& values) {
    std::map<double, double, std::greater<>> misses;
    for (const auto& constraint : constraints) {
        double sum = constraint.constant;
        for (const auto& term : constraint.terms) sum += term.coefficient * values.at(term.variable);
        const double miss = constraint.relation == Relation::equal     ? std::abs(sum)
                            : constraint.relation == Relation::atLeast ? std::max(0.0, -sum)
                                                                       : std::max(0.0, sum);
        misses[constraint.level] += constraint.weight * miss;
    }
    return misses;
}

struct System {
    const char* name;
    std::size_t variables;
    const char* constraints;
    // Each level's least weighted miss, strongest first, as an exact solver finds them level by level.
    std::map<double, double, std::greater<>> optima;
};

const System kRoundOffSystems[] = {
    {"fault-a",
     21,
     R"(
250.0 1.0 e -884.0 1 11 1.0
250.0 1.0 e -217.0 1 20 0.498
250.0 1.0 e 55.0 1 0 -1.0
250.0 1.0 e 95.0 1 1 1.0
250.0 1.0 l -62.0 2 5 -1.0 12 -1.0
250.0 1.0 e 213.0 3 8 -0.5 6 1.0 1 -1.0
250.0 1.0 e 367.0 2 7 -1.0 9 -1.0
250.0 1.0 e -206.0 3 19 1.0 11 1.0 7 1.0
250.0 1.0 e -29.0 2 10 -1.0 14 -1.0
250.0 1.0 e -144.0 2 6 2.8475 4 -1.0874
250.0 1.0 l 946.0 1 15 -0.5
250.0 1.0 e 334.0 1 16 1.0
250.0 1.0 e 160.0 3 5 -2.0 0 -1.0 1 1.4401
250.0 1.0 e -300.0 2 3 2.0 18 -0.5
1.0 1.0 e -292.0 2 18 -1.0 13 -1.0
250.0 1.0 e -178.0 2 20 1.9374 0 0.5
250.0 1.0 e 0.0 2 4 1.0 10 -1.0
250.0 1.0 e 369.0 3 9 -0.6248 19 0.5 17 1.0
250.0 1.0 l 36.0 2 2 -2.0 8 -1.0
1.0 1.0 l -66.0 1 11 -1.0
250.0 1.0 g 0.0 1 14 -1.0
1.0 1.0 g -171.0 4 2 0.002 7 -1.0 17 0.5 11 1.0
250.0 1.0 e 0.0 3 15 -1.0 14 -1.0 3 1.0
250.0 1.0 e 84.0 2 17 1.0 13 1.0
1.0 1.0 e 0.0 3 17 -1.0 12 0.5 16 -0.3837
)",
     {{250, 178.31464849798698}, {1, 0}}},
    {"fault-b",
     31,
     R"(
0.4 1.0 l 247.0 1 4 2.0
0.4 1.0 e 9.0 2 25 -0.5 11 -1.0
0.4 8.313 e 105.0 1 5 1.0
250.0 1.0 e 813.0 1 20 2.3118
250.0 1.0 l 313.0 3 30 1.0 4 -1.0 3 -0.5
250.0 1.0 e -7.0 3 15 -1.0 10 -0.5 27 -1.0
250.0 1.0 e 571.0 3 16 -1.0 21 0.5 30 -2.0
250.0 1.0 e 0.0 3 2 -1.0 7 -0.5 20 1.0
250.0 1.0 e -628.0 1 26 -1.0
0.4 1.0 e 90.0 3 10 0.5 2 -1.0 9 -1.0
0.4 1.0 g 77.0 1 16 -1.0
250.0 1.0 e 281.0 2 28 2.0 3 1.0
250.0 1.0 g 0.0 3 30 -0.4505 23 -0.5 9 -0.5
0.4 1.0 l -747.0 3 18 -2.0 10 2.0 8 1.0
0.4 0.357 e 398.0 4 25 0.5149 0 -1.0 14 1.2813 13 2.0
250.0 1.0 e 364.0 3 23 1.0 18 0.5 7 -0.5
250.0 1.0 l 743.0 2 19 -2.0 16 -1.0
250.0 1.0 e 167.0 2 24 -1.0 22 -1.0
0.4 1.0 e 0.0 3 14 1.0 12 -1.0 0 -1.6861
0.4 1.0 e 937.0 4 26 -1.0 17 1.0 14 1.0 0 1.0
250.0 1.0 e 0.0 2 1 -2.0 28 1.0
250.0 1.0 l -22.0 1 21 1.0
250.0 1.0 e 232.0 1 24 1.0
0.4 1.0 l 46.0 3 19 -1.0 28 -1.0 18 -1.0
0.4 1.0 e 15.0 1 13 -1.0
0.4 1.0 l 295.0 2 10 0.5 0 1.0
0.4 1.0 l 915.0 4 6 1.0 17 1.0 11 1.0 15 1.0
250.0 1.0 e 171.0 3 0 1.0 29 -0.5 8 1.0
0.4 1.0 g -494.0 4 22 -1.0 12 -1.0 21 -1.0 9 1.0
250.0 1.0 l 122.0 3 29 1.0 15 1.0 6 2.9995
250.0 1.0 e -88.0 3 11 0.5 6 -1.0 24 2.0
0.4 1.0 l 239.0 1 28 -1.0
250.0 1.0 e 0.0 3 2 -1.0 27 -1.0 10 1.0
0.4 1.0 e 610.0 2 1 1.0 5 -0.5
250.0 1.0 l 68.0 2 27 -1.0 12 1.0
250.0 1.0 e 0.0 2 29 -1.0 23 -1.0
0.4 1.0 e 14.0 3 4 2.0 23 1.769 30 -2.0
)",
     {{250, 0}, {0.4, 782}}},
};

TEST(LinearSolverTest, ReachesEachLevelsOptimumWhereRoundOffWouldDecide) {
    for (const auto& system : kRoundOffSystems) {
        const auto constraints = readConstraints(system.constraints);
        LinearSolver solver;
        for (std::size_t i = 0; i < system.variables; ++i) solver.addVariable();
        for (const auto& constraint : constraints) {
            solver.add(constraint.terms, constraint.constant, constraint.relation, constraint.level, constraint.weight);
        }
        const auto values = solver.solve();
        ASSERT_EQ(values.size(), system.variables) << system.name;
        const auto misses = missesByLevel(constraints, values);
        for (const auto& [level, optimum] : system.optima) {
            EXPECT_NEAR(misses.at(level), optimum, 1e-6 * std::max(1.0, optimum)) << system.name << " level " << level;
        }
    }
}

}  // namespace
}  // namespace platform::render::internal
