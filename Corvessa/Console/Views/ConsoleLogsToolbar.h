// The count bar under the console's log list: the snapshot's record, warning and error counts as one
// text (none while all three are 0) and the "Reverse order" button.
//
// Queue: body() and the action run on the main thread. The bindings are only read.
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Declarative/Component.h"
#include "Platform/Declarative/State.h"

#include <functional>
#include <string>

namespace corvessa {

// The count text: U+1FAB5 and the log count, U+26A0 U+FE0F and the warning count, U+1F4A5 and the error
// count, each only when above 0, joined by two blanks.
CORVESSA_EXPORT std::string warningErrorString(int logCount, int warningCount, int errorCount);

class CORVESSA_EXPORT ConsoleLogsToolbar : public platform::declarative::Component {
public:
    ConsoleLogsToolbar(platform::declarative::Binding<int> logCount, platform::declarative::Binding<int> warningCount,
                       platform::declarative::Binding<int> errorCount, std::function<void()> reverseAction)
        : logCount_(std::move(logCount)),
          warningCount_(std::move(warningCount)),
          errorCount_(std::move(errorCount)),
          reverseAction_(std::move(reverseAction)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

private:
    platform::declarative::Binding<int> logCount_, warningCount_, errorCount_;
    std::function<void()> reverseAction_;
};

}  // namespace corvessa
