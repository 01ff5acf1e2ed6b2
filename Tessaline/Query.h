// Which rows of a cache table to read: a filter, an order and a slice.
//
// Selecting takes the rows the filter accepts (an empty filter accepts every row), in table order; then
// orders them, keeping rows that the order does not separate in table order; then keeps the positions
// in the half-open range [lowerBound, upperBound), clipped to the rows there are. A lower bound at or
// beyond the number of selected rows gives nothing; a negative lower bound counts as 0.
//
// Thread safety: a value type. The filter and comparator run on the thread that selects; they must not
// call the table they select from.
#pragma once

#include "Tessaline/Export.h"
#include "Tessaline/Row.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace tessaline {

class TESSALINE_EXPORT Query {
public:
    // Does the first row come before the second? Must be a strict weak ordering.
    using Comparator = std::function<bool(const Row&, const Row&)>;
    // Is the row selected?
    using Filter = std::function<bool(const Row&)>;

    // Positions [lowerBound, upperBound).
    struct Range {
        std::int64_t lowerBound;
        std::int64_t upperBound;
    };
    // Every position: 0 to the largest 64-bit integer.
    static constexpr Range kAllRows{0, std::numeric_limits<std::int64_t>::max()};

    // A query that orders by `comparator`; an empty comparator keeps table order.
    Query(Comparator comparator, Filter filter, Range range);

    // Every row, newest `createdAt` first.
    static Query newest();
    // The rows `filter` accepts (every row when it is empty), newest `createdAt` first, sliced by `range`.
    static Query newest(Range range, Filter filter);
    // Every row, oldest `createdAt` first.
    static Query oldest();
    // The rows `filter` accepts (every row when it is empty), oldest `createdAt` first, sliced by `range`.
    static Query oldest(Range range, Filter filter);
    // The row `filter` accepts that stands last in the table (the one appended most recently), if any:
    // the selected rows in reverse table order, sliced to [0, 1).
    static Query exact(Filter filter);

    const Comparator& comparator() const { return comparator_; }
    const Filter& filter() const { return filter_; }
    const Range& range() const { return range_; }

    // The rows of `rows` (in table order) that this query selects, in its order.
    std::vector<Row> select(const std::vector<Row>& rows) const;

private:
    enum class Order { byComparator, reverseTableOrder };

    Query(Order order, Comparator comparator, Filter filter, Range range);

    Order order_;
    Comparator comparator_;
    Filter filter_;
    Range range_;
};

}  // namespace tessaline
