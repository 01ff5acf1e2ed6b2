#include "TestSupport/HostRunner/TourFolders.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>

namespace testsupport {

namespace {

namespace fs = std::filesystem;

// The links to the last whole tour's folders, and the start of each tour folder's name.
constexpr std::array<const char*, 2> kNames{"screens", "dumps"};

// n of a tour folder named "<name>-<n>", else nothing.
std::optional<long> tourNumber(const std::string& folder) {
    for (const std::string name : kNames) {
        const auto prefix = name + "-";
        if (!folder.starts_with(prefix) || folder.size() == prefix.size() || folder.size() > prefix.size() + 9)
            continue;
        const auto digits = folder.substr(prefix.size());
        if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); })) continue;
        return std::stol(digits);
    }
    return std::nullopt;
}

// The folder the link `name` names, or "" when it is no link.
std::string linked(const fs::path& runFolder, const std::string& name) {
    std::error_code error;
    const auto target = fs::read_symlink(runFolder / name, error);
    return error ? std::string() : target.filename().string();
}

}  // namespace

TourOutput::Folders newTourFolders(const fs::path& runFolder) {
    long last = 0;
    if (fs::is_directory(runFolder)) {
        const std::array<std::string, 2> kept{linked(runFolder, kNames[0]), linked(runFolder, kNames[1])};
        for (const auto& entry : fs::directory_iterator(runFolder)) {
            const auto folder = entry.path().filename().string();
            const auto number = tourNumber(folder);
            if (!number) continue;
            last = std::max(last, *number);
            if (std::find(kept.begin(), kept.end(), folder) == kept.end()) fs::remove_all(entry.path());
        }
    }
    const auto next = std::to_string(last + 1);
    return {std::string(kNames[0]) + "-" + next, std::string(kNames[1]) + "-" + next};
}

void keepWholeTour(const fs::path& runFolder, const TourOutput::Folders& folders) {
    const std::array<std::string, 2> earlier{linked(runFolder, kNames[0]), linked(runFolder, kNames[1])};
    for (const auto& [name, folder] : {std::pair{kNames[1], folders.dumps}, std::pair{kNames[0], folders.pictures}}) {
        const auto link = runFolder / name;
        // A folder of an older layout is the last whole set until now.
        if (fs::is_directory(fs::symlink_status(link))) fs::remove_all(link);
        const auto made = runFolder / (std::string(".") + name + ".link");
        fs::remove(made);
        fs::create_directory_symlink(folder, made);
        fs::rename(made, link);
    }
    for (const auto& folder : earlier) {
        if (!folder.empty() && folder != folders.pictures && folder != folders.dumps && tourNumber(folder)) {
            fs::remove_all(runFolder / folder);
        }
    }
}

}  // namespace testsupport
