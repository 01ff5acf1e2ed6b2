// The rows of a record list as a source that gives each row when it is asked for: a list that builds only
// the rows of its window asks only for those, so a source may make its records as they are asked for
// (and keep them) instead of all before the list is built. VectorRecordRows is the source over records
// made beforehand.
//
// A source never changes its rows: a list that should show other rows is given another source.
//
// Thread safety: main thread (a source that makes its rows on demand keeps them without a lock).
#pragma once

#include "Ravensel/Export.h"
#include "Ravensel/Providers/DataProvider/Models/RecordRepresentation.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace ravensel {

class RAVENSEL_EXPORT RecordRows {
public:
    virtual ~RecordRows() = default;

    virtual std::size_t size() const = 0;
    // The row at `index`, the same record on every ask. REQUIRES: index < size().
    virtual const RecordRepresentation& at(std::size_t index) const = 0;

    // Every row, in order.
    std::vector<RecordRepresentation> all() const {
        std::vector<RecordRepresentation> rows;
        rows.reserve(size());
        for (std::size_t i = 0; i < size(); ++i) rows.push_back(at(i));
        return rows;
    }
};

class RAVENSEL_EXPORT VectorRecordRows final : public RecordRows {
public:
    explicit VectorRecordRows(std::shared_ptr<const std::vector<RecordRepresentation>> records)
        : records_(std::move(records)) {}

    std::size_t size() const override { return records_->size(); }
    const RecordRepresentation& at(std::size_t index) const override { return (*records_)[index]; }
    const std::shared_ptr<const std::vector<RecordRepresentation>>& records() const { return records_; }

private:
    const std::shared_ptr<const std::vector<RecordRepresentation>> records_;
};

}  // namespace ravensel
