// A small linear solver for layout constraints: free variables, linear equalities and inequalities, each at
// a strength level. A higher level always wins over any number of lower ones: the solver first comes as
// close as it can to the constraints of the highest level, keeps that, then does the same for the next
// level, and so on (within a level, the weighted sum of the amounts by which constraints are missed is
// made least). Every constraint may be missed, so there is always an answer: constraints that cannot hold
// together are kept as far as their levels allow. A variable that no constraint fixes is 0.
//
// Dense simplex over a few hundred variables at most: the constraints of one view and its subviews.
//
// Thread safety: none; one solver per solve.
#pragma once

#include <cstddef>
#include <vector>

namespace platform::render::internal {

class LinearSolver {
public:
    enum class Relation { equal, atLeast, atMost };
    struct Term {
        size_t variable;
        double coefficient;
    };

    // A new free variable; its index.
    size_t addVariable();
    // Σ coefficient × variable + constant <relation> 0, at `level` (higher is stronger) with `weight`
    // among the constraints of that level.
    void add(std::vector<Term> terms, double constant, Relation relation, double level, double weight = 1);
    // A value for every variable, in order of addition.
    std::vector<double> solve() const;

    size_t variableCount() const { return variables_; }

private:
    struct Row {
        std::vector<Term> terms;
        double constant;
        Relation relation;
        double level;
        double weight;
    };
    size_t variables_ = 0;
    std::vector<Row> rows_;
};

}  // namespace platform::render::internal
