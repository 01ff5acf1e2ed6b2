#include "Platform/Render/Internal/LinearSolver.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace platform::render::internal {

namespace {

// Round-off, relative to the magnitudes a value comes from. A reduced cost counts only beyond this share of
// the objective's largest cost times the column's largest entry, an entry as a pivot only beyond this share of
// its column's largest, a ratio as less than another only by more than this share of them. Thresholds in
// absolute terms take round-off of large values for real values (and small real values for round-off).
constexpr double kRoundOff = 1e-9;
// Far more pivots than any layout needs; past it the solver answers what it has.
constexpr size_t kPivotLimit = 20000;

// The simplex tableau over non-negative columns, in the form basis columns = rhs − the rest.
class Tableau {
public:
    Tableau(std::vector<std::vector<double>> rows, std::vector<double> rhs, size_t columns)
        : rows_(std::move(rows)), rhs_(std::move(rhs)), allowed_(columns, true), columns_(columns) {}

    size_t columns() const { return columns_; }
    void setBasis(std::vector<size_t> basis) { basis_ = std::move(basis); }
    void forbid(size_t column) { allowed_[column] = false; }
    bool isBasic(size_t column) const { return std::find(basis_.begin(), basis_.end(), column) != basis_.end(); }

    // Makes Σ cost × column least over the allowed columns (Bland's rule: no cycling). A column whose
    // reduced cost is negative but that no row bounds could lower the cost without end, which costs of at
    // least 0 rule out: its reduced cost is round-off, and the next column is tried.
    void minimise(const std::vector<double>& cost) {
        for (size_t pivots = 0; pivots < kPivotLimit; ++pivots) {
            const auto reduced = reducedCosts(cost);
            bool pivoted = false;
            for (size_t column = 0; column < columns_ && !pivoted; ++column) {
                if (!allowed_[column] || isBasic(column) || reduced[column] >= 0) continue;
                const size_t leaving = leavingRow(column);
                if (leaving == rows_.size()) continue;
                pivot(leaving, column);
                pivoted = true;
            }
            if (!pivoted) return;
        }
    }

    // Forbids every non-basic column whose reduced cost is positive: raising it would lose what `cost`
    // reached, so it stays 0 from now on.
    void keepOptimum(const std::vector<double>& cost) {
        const auto reduced = reducedCosts(cost);
        for (size_t column = 0; column < columns_; ++column) {
            if (allowed_[column] && !isBasic(column) && reduced[column] > 0) allowed_[column] = false;
        }
    }

    // Moves basic columns of `unwanted` out of the basis where another column can stand in; a row whose
    // only column is unwanted says nothing (all its other entries are 0) and is dropped.
    void evict(const std::function<bool(size_t)>& unwanted) {
        for (size_t row = 0; row < rows_.size();) {
            if (!unwanted(basis_[row])) {
                ++row;
                continue;
            }
            double largest = 0;
            for (double entry : rows_[row]) largest = std::max(largest, std::abs(entry));
            size_t replacement = columns_;
            for (size_t column = 0; column < columns_; ++column) {
                if (!unwanted(column) && allowed_[column] && std::abs(rows_[row][column]) > kRoundOff * largest) {
                    replacement = column;
                    break;
                }
            }
            if (replacement == columns_) {
                rows_.erase(rows_.begin() + std::ptrdiff_t(row));
                rhs_.erase(rhs_.begin() + std::ptrdiff_t(row));
                basis_.erase(basis_.begin() + std::ptrdiff_t(row));
                continue;
            }
            pivot(row, replacement);
            ++row;
        }
    }

    double value(size_t column) const {
        for (size_t row = 0; row < basis_.size(); ++row) {
            if (basis_[row] == column) return rhs_[row];
        }
        return 0;
    }

private:
    // Each column's cost less what the basis pays for it, as its sign counts: 0 within round-off of the
    // objective's scale at the column's scale.
    std::vector<double> reducedCosts(const std::vector<double>& cost) const {
        std::vector<double> reduced(cost);
        reduced.resize(columns_, 0);
        double largestCost = 0;
        for (double each : cost) largestCost = std::max(largestCost, std::abs(each));
        for (size_t row = 0; row < rows_.size(); ++row) {
            const double basic = basis_[row] < cost.size() ? cost[basis_[row]] : 0;
            if (basic == 0) continue;
            for (size_t column = 0; column < columns_; ++column) reduced[column] -= basic * rows_[row][column];
        }
        for (size_t column = 0; column < columns_; ++column) {
            if (std::abs(reduced[column]) <= kRoundOff * largestCost * std::max(1.0, largestEntry(column))) {
                reduced[column] = 0;
            }
        }
        return reduced;
    }

    double largestEntry(size_t column) const {
        double largest = 0;
        for (const auto& row : rows_) largest = std::max(largest, std::abs(row[column]));
        return largest;
    }

    // The row that `column` enters the basis in: of the rows whose entry is positive (beyond round-off beside
    // the column's largest), the one of least ratio, ties to the least basic column; none when no row has one.
    size_t leavingRow(size_t column) const {
        const double largest = largestEntry(column);
        size_t leaving = rows_.size();
        double best = 0;
        for (size_t row = 0; row < rows_.size(); ++row) {
            if (rows_[row][column] <= kRoundOff * largest) continue;
            const double ratio = rhs_[row] / rows_[row][column];
            const double tie = kRoundOff * std::max(ratio, best);
            if (leaving == rows_.size() || ratio < best - tie ||
                (ratio <= best + tie && basis_[row] < basis_[leaving])) {
                leaving = row;
                best = ratio;
            }
        }
        return leaving;
    }

    void pivot(size_t row, size_t column) {
        const double factor = rows_[row][column];
        for (double& entry : rows_[row]) entry /= factor;
        rhs_[row] /= factor;
        for (size_t other = 0; other < rows_.size(); ++other) {
            if (other == row) continue;
            const double scale = rows_[other][column];
            if (scale == 0) continue;
            for (size_t each = 0; each < columns_; ++each) rows_[other][each] -= scale * rows_[row][each];
            // A basic column is at least 0: what lies below only by round-off of the two values is 0.
            const double before = rhs_[other];
            rhs_[other] -= scale * rhs_[row];
            if (rhs_[other] < 0 &&
                -rhs_[other] <= kRoundOff * std::max(std::abs(before), std::abs(scale * rhs_[row]))) {
                rhs_[other] = 0;
            }
        }
        basis_[row] = column;
    }

    std::vector<std::vector<double>> rows_;
    std::vector<double> rhs_;
    std::vector<size_t> basis_;
    std::vector<bool> allowed_;
    size_t columns_;
};

}  // namespace

size_t LinearSolver::addVariable() { return variables_++; }

void LinearSolver::add(std::vector<Term> terms, double constant, Relation relation, double level, double weight) {
    rows_.push_back({std::move(terms), constant, relation, level, weight});
}

std::vector<double> LinearSolver::solve() const {
    const size_t free = variables_;
    // Each row gains its error columns (missing below, missing above) and, for an inequality, a slack.
    size_t columns = free;
    struct Extra {
        size_t below, above, slack;
    };
    constexpr size_t kNone = size_t(-1);
    std::vector<Extra> extras;
    for (const Row& row : rows_) {
        Extra extra{kNone, kNone, kNone};
        if (row.relation != Relation::atMost) extra.below = columns++;
        if (row.relation != Relation::atLeast) extra.above = columns++;
        if (row.relation != Relation::equal) extra.slack = columns++;
        extras.push_back(extra);
    }
    // Σ a x + below − above ∓ slack = −constant.
    std::vector<std::vector<double>> matrix(rows_.size(), std::vector<double>(columns, 0));
    std::vector<double> rhs(rows_.size());
    std::map<double, std::vector<double>, std::greater<>> costs;  // by level, strongest first
    for (size_t index = 0; index < rows_.size(); ++index) {
        const Row& row = rows_[index];
        for (const Term& term : row.terms) matrix[index][term.variable] += term.coefficient;
        const Extra& extra = extras[index];
        auto& cost = costs[row.level];
        cost.resize(columns, 0);
        if (extra.below != kNone) {
            matrix[index][extra.below] = 1;
            cost[extra.below] = row.weight;
        }
        if (extra.above != kNone) {
            matrix[index][extra.above] = -1;
            cost[extra.above] = row.weight;
        }
        if (extra.slack != kNone) matrix[index][extra.slack] = row.relation == Relation::atLeast ? -1 : 1;
        rhs[index] = -row.constant;
    }

    // Each free variable is solved for from one row (Gauss-Jordan); that row then only defines it.
    std::vector<size_t> definedBy(free, kNone);
    std::vector<bool> used(rows_.size(), false);
    // A coefficient counts beside its row's largest only beyond round-off.
    const auto counts = [&](size_t row, size_t column) {
        double largest = 0;
        for (double entry : matrix[row]) largest = std::max(largest, std::abs(entry));
        return std::abs(matrix[row][column]) > kRoundOff * largest;
    };
    for (size_t variable = 0; variable < free; ++variable) {
        size_t best = kNone;
        for (size_t row = 0; row < rows_.size(); ++row) {
            if (used[row] || !counts(row, variable)) continue;
            if (best == kNone || std::abs(matrix[row][variable]) > std::abs(matrix[best][variable])) best = row;
        }
        if (best == kNone) continue;
        const double factor = matrix[best][variable];
        for (double& entry : matrix[best]) entry /= factor;
        rhs[best] /= factor;
        for (size_t row = 0; row < rows_.size(); ++row) {
            if (row == best || matrix[row][variable] == 0) continue;
            const double scale = matrix[row][variable];
            for (size_t column = 0; column < columns; ++column) matrix[row][column] -= scale * matrix[best][column];
            rhs[row] -= scale * rhs[best];
        }
        used[best] = true;
        definedBy[variable] = best;
    }

    // The other rows hold only non-negative columns: a simplex over them, started from artificial columns.
    const size_t fixedColumns = columns - free;
    std::vector<std::vector<double>> lpRows;
    std::vector<double> lpRhs;
    for (size_t row = 0; row < rows_.size(); ++row) {
        if (used[row]) continue;
        const double sign = rhs[row] < 0 ? -1 : 1;
        std::vector<double> entries(fixedColumns, 0);
        for (size_t column = free; column < columns; ++column) entries[column - free] = sign * matrix[row][column];
        lpRows.push_back(std::move(entries));
        lpRhs.push_back(sign * rhs[row]);
    }
    const size_t artificials = lpRows.size();
    for (size_t row = 0; row < artificials; ++row) {
        lpRows[row].resize(fixedColumns + artificials, 0);
        lpRows[row][fixedColumns + row] = 1;
    }
    Tableau tableau(std::move(lpRows), std::move(lpRhs), fixedColumns + artificials);
    std::vector<size_t> basis(artificials);
    for (size_t row = 0; row < artificials; ++row) basis[row] = fixedColumns + row;
    tableau.setBasis(std::move(basis));
    std::vector<double> phaseOne(fixedColumns + artificials, 0);
    for (size_t row = 0; row < artificials; ++row) phaseOne[fixedColumns + row] = 1;
    tableau.minimise(phaseOne);
    const auto artificial = [&](size_t column) { return column >= fixedColumns; };
    tableau.evict(artificial);
    for (size_t column = fixedColumns; column < fixedColumns + artificials; ++column) tableau.forbid(column);
    for (const auto& [level, cost] : costs) {
        std::vector<double> shifted(cost.begin() + std::ptrdiff_t(free), cost.end());
        shifted.resize(tableau.columns(), 0);
        tableau.minimise(shifted);
        tableau.keepOptimum(shifted);
    }

    std::vector<double> values(columns, 0);
    for (size_t column = free; column < columns; ++column) values[column] = tableau.value(column - free);
    // A defining row holds no other free variable but those no row fixes, which are 0.
    for (size_t variable = 0; variable < free; ++variable) {
        const size_t row = definedBy[variable];
        if (row == kNone) continue;
        double value = rhs[row];
        for (size_t column = 0; column < columns; ++column) {
            if (column != variable) value -= matrix[row][column] * values[column];
        }
        values[variable] = value;
    }
    values.resize(free);
    return values;
}

}  // namespace platform::render::internal
