/*
 * Builds the list screen from the records it is given, one row of three text lines for each, or a
 * single message when there are none.
 */
#include "Outside/QuorvaneSDK/QVTrafficListView.h"

#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Lists.h"

#include <string>

namespace outside::quorvanesdk {

namespace d = platform::declarative;

namespace {

std::string summary(const QVTrafficRecord& record) {
    // No status code means no response status to show: the row reads "GET failed" instead of "GET
    // 200".
    const auto status = record.statusCode ? std::to_string(*record.statusCode) : std::string("failed");
    return record.method + " " + status;
}

std::string measures(const QVTrafficRecord& record) {
    // The difference is labelled as milliseconds without conversion, so both times must be in that
    // unit; the cast drops any fraction.
    const auto milliseconds = static_cast<long long>(record.endTime - record.startTime);
    return std::to_string(milliseconds) + " ms, " + std::to_string(record.requestBytes) + " B sent, " +
           std::to_string(record.responseBytes) + " B received";
}

d::Element row(const QVTrafficRecord& record) {
    return d::vstack(d::StackSpec{d::Alignment::leading}, d::text(summary(record)), d::text(record.url),
                     d::text(measures(record)));
}

}  // namespace

d::Element QVTrafficListView::body(d::BuildContext&) const {
    if (records.empty()) return d::text("No requests recorded").navigationTitle("Network traffic");
    std::vector<d::Element> rows;
    // Walks backwards because the inspector hands records over oldest first, which puts the newest
    // request on top.
    for (auto record = records.rbegin(); record != records.rend(); ++record) rows.push_back(row(*record));
    return d::list(std::move(rows)).navigationTitle("Network traffic");
}

}  // namespace outside::quorvanesdk
