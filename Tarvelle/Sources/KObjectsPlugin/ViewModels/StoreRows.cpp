/*
 * Turns untyped store rows into plain texts, and words a pipeline's outcome for the log.
 */
#include "Tarvelle/Sources/KObjectsPlugin/ViewModels/StoreRows.h"

#include "Platform/Foundation/JSON.h"

namespace tarvelle {

std::vector<std::vector<std::string>> textRows(const VaultlynProviderProtocol::Rows& rows, std::size_t count) {
    std::vector<std::vector<std::string>> texts;
    texts.reserve(rows.size());
    for (const auto& row : rows) {
        // Longer rows pass and their extra values are ignored: with `count` 2, a row of three
        // gives its first two, while a row of one throws. The throw drops the rows already read,
        // so a caller gets the full result or none.
        if (row.size() < count) {
            throw platform::foundation::GenericError("Row is not a list of " + std::to_string(count) + " texts");
        }
        std::vector<std::string> values;
        values.reserve(count);
        for (std::size_t index = 0; index < count; ++index) {
            const auto& value = row[index];
            if (!value.is_null() && !value.is_string()) {
                throw platform::foundation::GenericError("Row is not a list of " + std::to_string(count) + " texts");
            }
            values.push_back(value.is_null() ? std::string() : value.get<std::string>());
        }
        texts.push_back(std::move(values));
    }
    return texts;
}

std::string completionText(const platform::foundation::ErrorPtr& failure) {
    // A null failure means the pipeline ended without an error.
    return failure ? "failure(" + failure->description() + ")" : "finished";
}

}  // namespace tarvelle
