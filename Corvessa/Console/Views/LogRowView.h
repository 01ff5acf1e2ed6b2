// One row of the console's log list: a header with the level badge and the time stamp, the message with
// its level sign in the level's colour, and a footer with the subsystem and category tags. A context
// menu's "Copy" puts the record's description on the pasteboard.
//
// Queue: body() runs on the main thread.
#pragma once

#include "Corvessa/Common/LogLevel.h"
#include "Corvessa/Common/Logger.h"
#include "Corvessa/Console/ConsoleLog.h"
#include "Corvessa/Export.h"
#include "Platform/Declarative/Component.h"

#include <string>

namespace corvessa {

// `content` as a small grey tag: padding 5, light grey fill, grey 9-point text, rounded corners of 5.
CORVESSA_EXPORT platform::declarative::Element logTagLabel(platform::declarative::Element content);

class CORVESSA_EXPORT LogRowHeaderView : public platform::declarative::Component {
public:
    LogRowHeaderView(LogLevel level, std::string timestamp) : level_(level), timestamp_(std::move(timestamp)) {}
    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

private:
    LogLevel level_;
    std::string timestamp_;
};

class CORVESSA_EXPORT LogRowFooterView : public platform::declarative::Component {
public:
    LogRowFooterView(Logger::Subsystem subsystem, Logger::Category category)
        : subsystem_(subsystem), category_(category) {}
    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

private:
    Logger::Subsystem subsystem_;
    Logger::Category category_;
};

class CORVESSA_EXPORT LogRowView : public platform::declarative::Component {
public:
    explicit LogRowView(ConsoleLog log) : log_(std::move(log)) {}
    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

private:
    ConsoleLog log_;
};

}  // namespace corvessa
