/*
 * Compares two progress tables by looking up each left entry in the right table, first by its
 * exact key and then ignoring ASCII letter case.
 */
#include "Quintarel/Classes/Presentation/Download/PrimingProgressStatus.h"

#include <algorithm>

namespace quintarel {

namespace {

bool equalIgnoringCase(const std::string& left, const std::string& right) {
    // Folds the ASCII letters only: 'A' (65) becomes 97, while bytes above 127 compare as they
    // are, whatever the locale.
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                      [&](char a, char b) { return lower(a) == lower(b); });
}

const PrimingCategoryProgressStatus* entryIgnoringCase(const PrimingProgressStatus::Objects& objects,
                                                       const std::string& key) {
    auto exact = objects.find(key);
    if (exact != objects.end()) return exact->second.get();
    // Reached without an exact match only. The first match in key order wins: with the keys
    // "ACCOUNT" and "Account", a search for "account" gives the entry of "ACCOUNT".
    for (const auto& [otherKey, entry] : objects) {
        if (equalIgnoringCase(key, otherKey)) return entry.get();
    }
    return nullptr;
}

bool sameEntry(const PrimingCategoryProgressStatus* left, const PrimingCategoryProgressStatus* right) {
    if (!left || !right) return left == right;
    return *left == *right;
}

}  // namespace

PrimingProgressStatus::PrimingProgressStatus(Objects objects)
    : objects(*this, std::move(objects)), overallStatus(*this, PrimingStatus::neverPrimed()) {}

bool PrimingProgressStatus::operator==(const PrimingProgressStatus& other) const {
    const Objects left = objects.get();
    const Objects right = other.objects.get();
    // Only the left keys are looked up below, so without this check a right table with one entry
    // more could pass as equal.
    if (left.size() != right.size()) return false;
    for (const auto& [key, entry] : left) {
        const PrimingCategoryProgressStatus* match = entryIgnoringCase(right, key);
        if (!match || !sameEntry(entry.get(), match)) return false;
    }
    return overallStatus.get() == other.overallStatus.get();
}

}  // namespace quintarel
