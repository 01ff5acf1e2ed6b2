// The role keys under which a timed row finds its values through the record's field map.
//
// Thread safety: constants.
#pragma once

namespace ravensel {

struct TimedRowFields {
    static constexpr const char* startTime = "startTime";
    static constexpr const char* endTime = "endTime";
    static constexpr const char* mainField = "mainField";
    static constexpr const char* subField1 = "subField1";
    static constexpr const char* subField2 = "subField2";
};

}  // namespace ravensel
