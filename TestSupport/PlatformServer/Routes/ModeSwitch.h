// The failure mode of one feature's fixture routes, switched by the test through
// PUT /test/<feature>/mode/<mode>. It starts as "normal"; the routes of the feature read it on every
// request. Internal to the platform server.
//
// Thread safety: may be read and switched from any thread.
#pragma once

#include "TestSupport/PlatformServer/Routes/RouteTable.h"

#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace testsupport {

class ModeSwitch {
public:
    // Adds PUT /test/<feature>/mode/<mode> to `table` and returns the mode it switches. A known mode
    // (one of `modes`) becomes current and is answered as {"mode":"<mode>"}; any other answers 400 with
    // {"error":"unknown <name> mode"} and changes nothing.
    static std::shared_ptr<ModeSwitch> add(RouteTable& table, const std::string& feature, const std::string& name,
                                           std::set<std::string> modes);

    ModeSwitch(const ModeSwitch&) = delete;
    ModeSwitch& operator=(const ModeSwitch&) = delete;

    // The current mode.
    std::string get() const;

private:
    ModeSwitch() = default;
    void set(std::string mode);

    mutable std::mutex mutex_;
    std::string mode_ = "normal";
};

}  // namespace testsupport
