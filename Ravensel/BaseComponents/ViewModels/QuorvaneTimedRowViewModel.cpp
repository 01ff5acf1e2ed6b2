/*
 * Formats a row's time span and tells whether it lies ahead, is running or is over. Both methods
 * parse the stored stamps anew on each call, while zone and locale are fixed at construction, so a
 * later change of the device settings does not reach an existing model.
 */
#include "Ravensel/BaseComponents/ViewModels/QuorvaneTimedRowViewModel.h"

#include "Platform/Dispatch/DispatchClock.h"
#include "Platform/Foundation/DateFormat.h"
#include "Platform/Foundation/UnicodeText.h"

namespace ravensel {

namespace {

namespace foundation = platform::foundation;

constexpr const char* kStampPattern = "yyyy-MM-dd'T'HH:mm:ss.SSSZ";
constexpr const char* kTimePattern = "h:mm a";

}  // namespace

QuorvaneTimedRowViewModel::QuorvaneTimedRowViewModel(std::string startTime, std::string endTime,
                                                     std::string mainField, std::string subField1,
                                                     std::string subField2)
    : startTime_(std::move(startTime)),
      endTime_(std::move(endTime)),
      mainField_(std::move(mainField)),
      subField1_(std::move(subField1)),
      subField2_(std::move(subField2)),
      timeZone_(foundation::TimeZone::current()),
      locale_(foundation::currentLocale()) {}

// Parsing takes no zone because the stamp carries its own; timeZone_ matters only for the output.
// An end of 17:00:00.000+0000 reads "9:00 AM" in a zone at -0800.
std::string QuorvaneTimedRowViewModel::timeInterval() const {
    const auto end = foundation::parseDate(endTime_, kStampPattern, locale_);
    const std::string endText = end ? foundation::formatDate(*end, kTimePattern, timeZone_, locale_) : "11:59 PM";
    const auto start = foundation::parseDate(startTime_, kStampPattern, locale_);
    if (!start) return {};
    return foundation::formatDate(*start, kTimePattern, timeZone_, locale_) + " - " + endText;
}

TimedObjectStatus QuorvaneTimedRowViewModel::status() const {
    const auto start = foundation::parseDate(startTime_, kStampPattern, locale_);
    if (!start) return TimedObjectStatus::present;
    const auto now = foundation::Date::fromMillisecondsSince1970(
        static_cast<double>(platform::dispatch::currentClock().now().integerMillisecondsSince1970()));
    // Tested before the end is parsed, so a row with an unreadable end is still `future` until its
    // start.
    if (now < *start) return TimedObjectStatus::future;
    const auto end = foundation::parseDate(endTime_, kStampPattern, locale_);
    if (!end) return TimedObjectStatus::present;
    // Strict, so at exactly the end time the row is still `present`; one millisecond later it is
    // `past`.
    return *end < now ? TimedObjectStatus::past : TimedObjectStatus::present;
}

bool QuorvaneTimedRowViewModel::operator==(const QuorvaneTimedRowViewModel& other) const {
    return startTime_ == other.startTime_ && endTime_ == other.endTime_ && mainField_ == other.mainField_ &&
           subField1_ == other.subField1_ && subField2_ == other.subField2_;
}

}  // namespace ravensel
