#include "Quintarel/Classes/Presentation/Download/PrimingStatus.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quintarel {
namespace {

using platform::foundation::Date;
using platform::foundation::GenericError;
using platform::foundation::makeError;

QuintarelError wrapping(const std::string& description) {
    return QuintarelError::other(makeError(GenericError(description)));
}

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
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].left == cases[i].right, cases[i].equal) << "case " << i;
    }
}

TEST(PrimingStatusTest, EqualityFollowsCaseAndPayload) {
    const Date at = Date::fromSecondsSince1970(1700000000.25);
    struct Case {
        PrimingStatus left;
        PrimingStatus right;
        bool equal;
    };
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

}  // namespace
}  // namespace quintarel
