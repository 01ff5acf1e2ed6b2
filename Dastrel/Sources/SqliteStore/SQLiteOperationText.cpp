#include "Dastrel/Sources/SqliteStore/SQLiteOperationText.h"

#include "Platform/Foundation/JSON.h"

#include <string>
#include <utility>

namespace dastrel {

namespace {

using JSON = platform::foundation::JSON;

// The members of one operation as read so far; a repeated key keeps its last value.
struct OperationMembers {
    std::optional<std::string> type;
    std::optional<std::string> table;
    std::optional<std::string> keyColumn;
    std::optional<std::vector<std::string>> conflictColumns;
    std::optional<std::vector<std::string>> columns;
    std::optional<std::vector<std::vector<SQLiteValue>>> rows;
    std::optional<std::vector<SQLiteValue>> ids;
    std::optional<SQLiteContext> context;

    // The operation from_json makes of these members, nothing when it would refuse them.
    std::optional<SQLiteOperation> operation() && {
        if (!type || !table || !keyColumn || !context) return std::nullopt;
        if (*type == "upsert" && conflictColumns && columns && rows) {
            return SQLiteUpsert{std::move(*table),   std::move(*keyColumn), std::move(*conflictColumns),
                                std::move(*columns), std::move(*rows),      std::move(*context)};
        }
        if (*type == "delete" && ids) {
            return SQLiteDelete{std::move(*table), std::move(*keyColumn), std::move(*ids), std::move(*context)};
        }
        return std::nullopt;
    }
};

// Reads the batch as the parser walks it. Depth 1 is the batch array, 2 an operation, 3 a member's
// list or context object, 4 a row. Anything outside the plain form stops the read.
class OperationsReader {
public:
    bool null() { return scalar(SQLiteValue::null()); }
    bool boolean(bool value) { return scalar(SQLiteValue::boolean(value)); }
    // Every number is read as a double, as from_json reads it.
    bool number_integer(JSON::number_integer_t value) { return number(static_cast<double>(value)); }
    bool number_unsigned(JSON::number_unsigned_t value) { return number(static_cast<double>(value)); }
    bool number_float(JSON::number_float_t value, const JSON::string_t&) { return number(value); }
    bool binary(JSON::binary_t&) { return false; }
    bool string(JSON::string_t& value) {
        if (depth_ == 2) return text(std::move(value));
        if (depth_ == 3 && (member_ == Member::conflictColumns || member_ == Member::columns)) {
            (member_ == Member::columns ? *current_.columns : *current_.conflictColumns).push_back(std::move(value));
            return true;
        }
        return scalar(SQLiteValue::string(std::move(value)));
    }
    bool key(JSON::string_t& value) {
        if (depth_ == 3) {
            contextKey_ = std::move(value);
            return true;
        }
        member_ = memberNamed(value);
        return member_ != Member::other;
    }
    bool start_object(std::size_t) {
        ++depth_;
        if (depth_ == 2) {
            current_ = {};
            return true;
        }
        if (depth_ == 3 && member_ == Member::context) {
            current_.context.emplace();
            return true;
        }
        return false;
    }
    bool end_object() {
        if (depth_-- != 2) return true;
        auto operation = std::move(current_).operation();
        if (!operation) return false;
        operations_.push_back(std::move(*operation));
        return true;
    }
    bool start_array(std::size_t) {
        ++depth_;
        if (depth_ == 1) return true;
        if (depth_ == 3) return openList();
        if (depth_ == 4 && member_ == Member::rows) {
            current_.rows->emplace_back();
            return true;
        }
        return false;
    }
    bool end_array() {
        --depth_;
        return true;
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&) {
        return false;
    }

    std::vector<SQLiteOperation> take() { return std::move(operations_); }

private:
    enum class Member { type, table, keyColumn, conflictColumns, columns, rows, ids, context, other };

    static Member memberNamed(const std::string& name) {
        static const std::pair<const char*, Member> names[] = {
            {"type", Member::type},
            {"table", Member::table},
            {"keyColumn", Member::keyColumn},
            {"conflictColumns", Member::conflictColumns},
            {"columns", Member::columns},
            {"rows", Member::rows},
            {"ids", Member::ids},
            {"context", Member::context},
        };
        for (const auto& [text, member] : names) {
            if (name == text) return member;
        }
        return Member::other;
    }

    // A string member directly in the operation.
    bool text(std::string value) {
        switch (member_) {
            case Member::type: current_.type = std::move(value); return true;
            case Member::table: current_.table = std::move(value); return true;
            case Member::keyColumn: current_.keyColumn = std::move(value); return true;
            default: return false;
        }
    }

    bool openList() {
        switch (member_) {
            case Member::conflictColumns: current_.conflictColumns.emplace(); return true;
            case Member::columns: current_.columns.emplace(); return true;
            case Member::rows: current_.rows.emplace(); return true;
            case Member::ids: current_.ids.emplace(); return true;
            default: return false;
        }
    }

    bool number(double value) { return scalar(SQLiteValue::number(value)); }

    // A scalar in an id list, a row or the context.
    bool scalar(SQLiteValue value) {
        if (depth_ == 3 && member_ == Member::ids) {
            current_.ids->push_back(std::move(value));
        } else if (depth_ == 3 && member_ == Member::context) {
            current_.context->insert_or_assign(std::move(contextKey_), std::move(value));
        } else if (depth_ == 4 && member_ == Member::rows) {
            current_.rows->back().push_back(std::move(value));
        } else {
            return false;
        }
        return true;
    }

    std::size_t depth_ = 0;
    Member member_ = Member::other;
    std::string contextKey_;
    OperationMembers current_;
    std::vector<SQLiteOperation> operations_;
};

}  // namespace

std::optional<std::vector<SQLiteOperation>> fromJSONText(std::string_view text,
                                                         std::type_identity<std::vector<SQLiteOperation>>) {
    // JSON text holds no raw NUL, and the library's reader takes one for the end of the input: a batch
    // followed by a NUL and more would be read as that batch alone.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    OperationsReader reader;
    if (!JSON::sax_parse(text.begin(), text.end(), &reader, JSON::input_format_t::json, /*strict=*/true,
                         /*ignore_comments=*/false)) {
        return std::nullopt;
    }
    return reader.take();
}

}  // namespace dastrel
