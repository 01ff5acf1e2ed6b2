/*
 * Turns a filter, an order and a range into a selection over a table's rows. The named queries
 * only pick these three parts; select then applies them in a fixed order: filter, arrange, slice.
 * Positions in the range therefore count accepted rows, not table rows.
 */
#include "Tessaline/Query.h"

#include <algorithm>
#include <utility>

namespace tessaline {

namespace {

bool createdLater(const Row& a, const Row& b) { return a.createdAt() > b.createdAt(); }
bool createdEarlier(const Row& a, const Row& b) { return a.createdAt() < b.createdAt(); }

}  // namespace

Query::Query(Comparator comparator, Filter filter, Range range)
    : Query(Order::byComparator, std::move(comparator), std::move(filter), range) {}

Query::Query(Order order, Comparator comparator, Filter filter, Range range)
    : order_(order), comparator_(std::move(comparator)), filter_(std::move(filter)), range_(range) {}

Query Query::newest() { return newest(kAllRows, nullptr); }

Query Query::newest(Range range, Filter filter) { return Query(createdLater, std::move(filter), range); }

Query Query::oldest() { return oldest(kAllRows, nullptr); }

Query Query::oldest(Range range, Filter filter) { return Query(createdEarlier, std::move(filter), range); }

// The comparator is empty here, which alone would mean table order, so the separate order value is
// what makes select reverse the rows.
Query Query::exact(Filter filter) { return Query(Order::reverseTableOrder, nullptr, std::move(filter), Range{0, 1}); }

std::vector<Row> Query::select(const std::vector<Row>& rows) const {
    std::vector<Row> selected;
    for (const Row& row : rows) {
        if (!filter_ || filter_(row)) selected.push_back(row);
    }
    if (order_ == Order::reverseTableOrder) {
        std::reverse(selected.begin(), selected.end());
    } else if (comparator_) {
        // Stable, so rows with equal createdAt stay in table order under newest as well as oldest.
        std::stable_sort(selected.begin(), selected.end(), comparator_);
    }

    const auto count = static_cast<std::int64_t>(selected.size());
    const std::int64_t lower = std::max<std::int64_t>(range_.lowerBound, 0);
    const std::int64_t upper = std::min(range_.upperBound, count);
    // Also keeps the iterators below within bounds. With 5 selected rows, [-2, 3) becomes [0, 3)
    // and [3, 9) becomes [3, 5), while [5, 9) leaves lower and upper both 5 and returns nothing.
    if (lower >= upper) return {};
    return std::vector<Row>(selected.begin() + lower, selected.begin() + upper);
}

}  // namespace tessaline
