/*
 * Prepares, reads and rewrites the file behind one console list. The make function sets up the
 * folder and opens the file once before it builds the object, so a storage exists only if its file
 * could be opened for writing at that moment. Reading gives back all the records or none, and
 * writing encodes the whole list before it touches the file.
 */
#include "Corvessa/Console/DebugConsoleStorage.h"

#include "Platform/Foundation/ApplicationData.h"
#include "Platform/Foundation/FileReplacement.h"
#include "Platform/Foundation/JSON.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace corvessa {

namespace fs = std::filesystem;
using platform::foundation::JSON;

namespace {

constexpr fs::perms kOwnerOnlyFolder = fs::perms::owner_all;

}  // namespace

template <class T>
std::optional<fs::path> DebugConsoleStorage<T>::defaultFolder() {
    // A root that cannot be had becomes an empty optional, which the logger's make turns into a
    // null logger.
    try {
        return platform::foundation::ApplicationData::root() / "Library";
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

template <class T>
std::unique_ptr<DebugConsoleStorage<T>> DebugConsoleStorage<T>::make(const fs::path& folder) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        try {
            platform::foundation::ApplicationData::createPrivateFolder(folder);
        } catch (const fs::filesystem_error&) {
            return nullptr;
        }
        fs::permissions(folder, kOwnerOnlyFolder, error);
    }
    platform::foundation::removeLeftoverTemporaries(folder);
    fs::path file = folder / (std::string(ConsoleRecord<T>::typeName) + "-list.json");
    // Without O_TRUNC an existing list survives this open, and O_CREAT leaves an empty file on
    // first use. The mode given here applies only to a file being created, so an existing one
    // depends on the fchmod below.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    ::fchmod(fd, 0600);  // a list left readable by others by an older build is narrowed here
    ::close(fd);
    return std::unique_ptr<DebugConsoleStorage>(new DebugConsoleStorage(std::move(file)));
}

template <class T>
std::vector<typename DebugConsoleStorage<T>::Value> DebugConsoleStorage<T>::retrieveValues() const {
    std::ifstream in(file_, std::ios::binary);
    if (!in) return {};
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto json = platform::foundation::parseJSON(text);
    // A file just created by make is empty and holds no array, so a first start ends here with an
    // empty list.
    if (!json || !json->is_array()) return {};
    std::vector<Value> values;
    values.reserve(json->size());
    try {
        for (const JSON& element : *json) values.push_back(ConsoleRecord<T>::decode(element));
    } catch (const JSON::exception&) {
        // Records decoded before the bad one are discarded too: of 5 records with the third
        // broken, 0 are returned, not 2.
        return {};
    }
    return values;
}

template <class T>
void DebugConsoleStorage<T>::storeValues(const std::vector<Value>& values) const {
    JSON array = JSON::array();
    for (const Value& value : values) array.push_back(ConsoleRecord<T>::encode(value));
    try {
        platform::foundation::replaceFile(file_, platform::foundation::toJSONString(array));
    } catch (const fs::filesystem_error&) {
        // Dropped: the list on disk stays as it was.
    }
}

template class DebugConsoleStorage<ConsoleLog>;
template class DebugConsoleStorage<ConsoleTask>;

}  // namespace corvessa
