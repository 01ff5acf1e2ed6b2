/*
 * Pins down equality, ordering, change notices and JSON form for the models that describe a
 * priming run and its records. The tests build on each other's types: errors sit inside statuses,
 * both sit inside category entries, and entries fill the progress table, so a broken inner
 * comparison also shows up in the later tests. Most checks run through a table of left, right and
 * expected result. The tests share no mutable state and can run in any order.
 */
#include "Quintarel/Classes/Presentation/Download/PrimedIdentifiers.h"
#include "Quintarel/Classes/Presentation/Download/PrimedRecords.h"
#include "Quintarel/Classes/Presentation/Download/PrimingProgressStatus.h"
#include "Quintarel/Classes/Presentation/Download/PrimingStatus.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelError.h"

#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quintarel {
namespace {

using platform::foundation::Date;
using platform::foundation::JSON;
using platform::foundation::GenericError;
using platform::foundation::makeError;

// Makes a new error object on each call, so rows built from it can be equal only if the comparison
// reads the description and not the address.
QuintarelError wrapping(const std::string& description) {
    return QuintarelError::other(makeError(GenericError(description)));
}

// Both the case and the payload must match. Counts compare by position, so notCompleted(1, 2)
// differs from notCompleted(2, 1), and a wrapped error described as "unknown" is still not the
// unknown case.
TEST(QuintarelErrorTest, EqualityFollowsCaseAndPayload) {
    struct Case {
        QuintarelError left;
        QuintarelError right;
        bool equal;
    };
    const std::vector<Case> cases = {
        {QuintarelError::draftManagerNotAvailable(), QuintarelError::draftManagerNotAvailable(), true},
        {QuintarelError::unknown(), QuintarelError::noDastrelData(), false},
        {QuintarelError::notCompleted(1, 2), QuintarelError::notCompleted(1, 2), true},
        {QuintarelError::notCompleted(1, 2), QuintarelError::notCompleted(2, 1), false},
        // Two different error objects with the same description are equal.
        {wrapping("offline"), wrapping("offline"), true},
        {wrapping("offline"), wrapping("timed out"), false},
        {wrapping("unknown"), QuintarelError::unknown(), false},
    };
    // The index is printed because a row has no name; it counts from 0, so "case 3" is the row
    // with the swapped counts.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].left == cases[i].right, cases[i].equal) << "case " << i;
    }
}

TEST(PrimingStatusTest, EqualityFollowsCaseAndPayload) {
    // The second row moves this date by one millisecond and expects inequality, so dates must keep
    // at least that resolution and be compared without rounding it away.
    const Date at = Date::fromSecondsSince1970(1700000000.25);
    struct Case {
        PrimingStatus left;
        PrimingStatus right;
        bool equal;
    };
    // Error rows lean on the equality of QuintarelError. In the last row the case alone decides,
    // whatever date Date() holds.
    const std::vector<Case> cases = {
        {PrimingStatus::completed(at), PrimingStatus::completed(at), true},
        {PrimingStatus::completed(at), PrimingStatus::completed(at.addingSeconds(0.001)), false},
        {PrimingStatus::error(wrapping("x")), PrimingStatus::error(wrapping("x")), true},
        {PrimingStatus::error(QuintarelError::unknown()), PrimingStatus::error(QuintarelError::noPrimer()), false},
        {PrimingStatus::neverPrimed(), PrimingStatus::neverPrimed(), true},
        {PrimingStatus::inProgress(), PrimingStatus::inProgress(), true},
        {PrimingStatus::neverPrimed(), PrimingStatus::inProgress(), false},
        {PrimingStatus::completed(Date()), PrimingStatus::neverPrimed(), false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].left == cases[i].right, cases[i].equal) << "case " << i;
    }
}

// Gives back a shared pointer because the progress table holds its entries that way, which lets a
// test keep a handle and write to the very object in the table.
std::shared_ptr<PrimingCategoryProgressStatus> entry(const std::string& type, std::int64_t completed = 1,
                                                     std::optional<QuintarelError> error = std::nullopt,
                                                     PrimingStatus status = PrimingStatus::neverPrimed()) {
    return std::make_shared<PrimingCategoryProgressStatus>(type, completed, 10, std::move(error), std::nullopt,
                                                           std::move(status));
}

TEST(PrimingCategoryProgressStatusTest, EqualityTakesNameCountersAndErrorOnly) {
    // Differs from a plain Account entry in its status and, after the next line, in its object
    // info. The first row still expects equality, so neither may enter the comparison.
    auto withInfo = entry("Account", 1, std::nullopt, PrimingStatus::inProgress());
    withInfo->objectInfo = ObjectTypeInfo{"Account", "", "", "", std::nullopt, true};
    struct Case {
        std::shared_ptr<PrimingCategoryProgressStatus> left;
        std::shared_ptr<PrimingCategoryProgressStatus> right;
        bool equal;
    };
    const std::vector<Case> cases = {
        {entry("Account"), withInfo, true},
        {entry("Account"), entry("Contact"), false},
        {entry("Account", 1), entry("Account", 2), false},
        {entry("Account", 1, QuintarelError::unknown()), entry("Account"), false},
        {entry("Account", 1, QuintarelError::unknown()), entry("Account", 1, QuintarelError::unknown()), true},
        {entry("Account", 1, wrapping("a")), entry("Account", 1, wrapping("b")), false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The pointers are dereferenced on purpose: comparing them directly would compare
        // addresses and turn the equal rows false.
        EXPECT_EQ(*cases[i].left == *cases[i].right, cases[i].equal) << "case " << i;
    }
}

// Table keys match without regard to case, here "Account" with "ACCOUNT", and the order of
// insertion does not count. The entries themselves carry the same spelling on both sides.
TEST(PrimingProgressStatusTest, EqualityIgnoresKeyCaseAndTableOrder) {
    PrimingProgressStatus fresh({});
    EXPECT_TRUE(fresh.objects.get().empty());
    EXPECT_EQ(fresh.overallStatus.get(), PrimingStatus::neverPrimed());

    PrimingProgressStatus left({{"Account", entry("Account")}, {"Contact", entry("Contact")}});
    PrimingProgressStatus right({{"contact", entry("Contact")}, {"ACCOUNT", entry("Account")}});
    EXPECT_TRUE(left == right);
    // The overall status takes part in equality: changing one side breaks the match and the same
    // change on the other side restores it.
    right.overallStatus = PrimingStatus::inProgress();
    EXPECT_FALSE(left == right);
    left.overallStatus = PrimingStatus::inProgress();
    EXPECT_TRUE(left == right);
    PrimingProgressStatus smaller({{"Account", entry("Account")}});
    // Set to the status that left has by now, so that the missing Contact is the sole difference.
    smaller.overallStatus = PrimingStatus::inProgress();
    EXPECT_FALSE(left == smaller);
    // Same keys and status, but 5 completed against 1, which shows that the comparison goes down
    // into the entries.
    PrimingProgressStatus otherCount({{"Account", entry("Account", 5)}, {"Contact", entry("Contact")}});
    otherCount.overallStatus = PrimingStatus::inProgress();
    EXPECT_FALSE(left == otherCount);
}

TEST(PrimingProgressStatusTest, NoticesReachTheObjectWhoseFieldIsWritten) {
    auto account = entry("Account");
    PrimingProgressStatus progress({{"Account", account}});
    int progressNotices = 0;
    int entryNotices = 0;
    std::vector<std::int64_t> completedValues;
    // The handles are declared after the counters their callbacks capture by reference, so they
    // are destroyed first.
    auto a = progress.objectWillChange().sink([&](auto) { ++progressNotices; });
    auto b = account->objectWillChange().sink([&](auto) { ++entryNotices; });
    // This publisher hands over the current value on subscription, hence the list 1, 1, 51 after
    // two writes: the first 1 comes from subscribing, the second from the repeated write.
    auto c = account->recordsCompleted.publisher().sink([&](std::int64_t value) { completedValues.push_back(value); });

    account->recordsCompleted = 1;  // the same value still notifies
    account->recordsCompleted = 51;
    EXPECT_EQ(entryNotices, 2);
    // A write to an entry does not travel up to the table's owner, so an observer of progress
    // alone misses record counts.
    EXPECT_EQ(progressNotices, 0);
    EXPECT_EQ(completedValues, (std::vector<std::int64_t>{1, 1, 51}));

    // This is a copy, so the insertion notifies nobody. Assigning it back gives one notice and the
    // status write gives the second, though it repeats the status a new object starts with.
    auto objects = progress.objects.get();
    objects.emplace("Contact", entry("Contact"));
    progress.objects = objects;
    progress.overallStatus = PrimingStatus::neverPrimed();
    EXPECT_EQ(progressNotices, 2);
}

TEST(PrimedRecordsTest, JSONFormAndItsFailures) {
    EXPECT_EQ(PrimedRecords({}).encode(), JSON::parse(R"({"records":{}})"));
    // The date is written as a plain number of seconds since the reference date, so 12.5 appears
    // unchanged in the JSON.
    const PrimedRecords records({{"Account", {{"001A", "Acme", "Berlin", Date::fromSecondsSinceReferenceDate(12.5)}}}});
    EXPECT_EQ(records.encode(), JSON::parse(R"({"records":{"Account":[
        {"id":"001A","name":"Acme","subtitle":"Berlin","lastModifiedDate":12.5}]}})"));
    EXPECT_TRUE(*PrimedRecords::decode(records.encode()) == records);
    // Unknown keys are ignored, while a missing or mistyped known key throws, as the loop below
    // shows down to a date given as text.
    EXPECT_TRUE(PrimedRecords::decode(JSON::parse(R"({"records":{},"other":1})"))->records.get().empty());
    for (const char* text : {R"({})", R"({"records":[]})", R"({"records":{"Account":{}}})",
                             R"({"records":{"Account":[{"id":"001A","name":"Acme","subtitle":"B"}]}})",
                             R"({"records":{"Account":[{"id":"001A","name":"Acme","subtitle":"B","lastModifiedDate":"1"}]}})"}) {
        EXPECT_THROW((void)PrimedRecords::decode(JSON::parse(text)), JSON::exception) << text;
    }
}

TEST(PrimedRecordsTest, EqualityNeedsTheSameTypesAndLists) {
    const PrimedRecordModel acme{"001A", "Acme", "", Date::fromSecondsSince1970(5)};
    const PrimedRecordModel other{"001B", "Other", "", Date::fromSecondsSince1970(5)};
    // The order of types does not matter, but an empty list still counts as an entry and the order
    // within a list does matter. Unlike in the progress table, "Account" and "account" are
    // different keys here.
    EXPECT_TRUE(PrimedRecords({{"Account", {acme}}, {"Contact", {}}}) == PrimedRecords({{"Contact", {}}, {"Account", {acme}}}));
    EXPECT_FALSE(PrimedRecords({{"Account", {acme}}}) == PrimedRecords({{"account", {acme}}}));
    EXPECT_FALSE(PrimedRecords({{"Account", {acme, other}}}) == PrimedRecords({{"Account", {other, acme}}}));
}

// Equality looks at id and stamp, ordering at the stamp alone. So a and b, both stamped 5, are
// neither less nor greater nor equal, yet <= and >= hold both ways; code must not infer equality
// from the ordering.
TEST(PrimedIdentifiersTest, IdentifiersOrderByStampAlone) {
    using Identifier = PrimedIdentifiers::RecordIdentifier;
    const Identifier a{"A", Date::fromSecondsSince1970(5)};
    const Identifier b{"B", Date::fromSecondsSince1970(5)};
    const Identifier later{"A", Date::fromSecondsSince1970(6)};
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(a > b);
    EXPECT_TRUE(a <= b);
    EXPECT_TRUE(a >= b);
    EXPECT_TRUE(a < later);
    EXPECT_TRUE(later > a);
    EXPECT_FALSE(a == later);

    PrimedIdentifiers left;
    PrimedIdentifiers right;
    left.records["Account"] = {a, later};
    right.records["Account"] = {a, later};
    EXPECT_TRUE(left == right);
    // The same two identifiers in reverse order make the lists unequal.
    right.records["Account"] = {later, a};
    EXPECT_FALSE(left == right);
}

}  // namespace
}  // namespace quintarel
