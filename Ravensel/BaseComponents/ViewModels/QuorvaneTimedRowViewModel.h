// The texts of one timed row and its date logic. Start and end are stamps "yyyy-MM-dd'T'HH:mm:ss.SSSZ"
// (the zone "+0000", "-0800" or "Z"); the span shows as "h:mm a - h:mm a" on the clock of the time zone
// and with the AM/PM markers of the locale current when the model was made. "Now" is the dispatch clock's.
//
// Equal when the five texts are equal (zone and locale take no part).
//
// Thread safety: an immutable value; any thread.
#pragma once

#include "Platform/Foundation/TimeZone.h"
#include "Ravensel/BaseComponents/TimedObjectStatus.h"
#include "Ravensel/Export.h"

#include <string>

namespace ravensel {

class RAVENSEL_EXPORT QuorvaneTimedRowViewModel {
public:
    QuorvaneTimedRowViewModel(std::string startTime, std::string endTime, std::string mainField, std::string subField1,
                              std::string subField2);

    const std::string& startTime() const { return startTime_; }
    const std::string& endTime() const { return endTime_; }
    const std::string& mainField() const { return mainField_; }
    const std::string& subField1() const { return subField1_; }
    const std::string& subField2() const { return subField2_; }

    // "<start> - <end>" in clock times; the end reads "11:59 PM" when it does not parse; the empty text
    // when the start does not parse.
    std::string timeInterval() const;
    // `future` before the start, `past` after the end, `present` in between, both ends included, and
    // whenever the start (or, once the start is reached, the end) does not parse. Compared to the
    // millisecond.
    TimedObjectStatus status() const;

    bool operator==(const QuorvaneTimedRowViewModel& other) const;

private:
    std::string startTime_, endTime_, mainField_, subField1_, subField2_;
    platform::foundation::TimeZone timeZone_;
    std::string locale_;
};

}  // namespace ravensel
