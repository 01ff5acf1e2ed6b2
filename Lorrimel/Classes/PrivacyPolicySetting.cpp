/*
 * Keeps one process-wide address behind a mutex; reads return a copy, so no caller holds a
 * reference to the text while another thread replaces it.
 */
#include "Lorrimel/Classes/PrivacyPolicySetting.h"

#include <mutex>

namespace lorrimel {

namespace {

std::mutex settingMutex;
std::string& setting() {
    static std::string address = "https://www.quorvane.com/company/privacy/";
    return address;
}

}  // namespace

std::string privacyPolicyAddress() {
    std::lock_guard lock(settingMutex);
    return setting();
}

void setPrivacyPolicyAddress(std::string address) {
    std::lock_guard lock(settingMutex);
    setting() = std::move(address);
}

}  // namespace lorrimel
