#include "Kestrimo/UVM/FreeJSONText.h"

#include "Kestrimo/UVM/JSONReading.h"
#include "Platform/Foundation/JSON.h"

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace kestrimo {

namespace {

using JSON = platform::foundation::JSON;

// Builds the free JSON value as the parser reads it: each open container is a frame that knows the key
// it goes under in its parent; a closed container moves into its parent.
class FreeJSONBuilder {
public:
    bool null() {
        if (auto* object = openObject()) object->erase(key_);
        return true;
    }
    bool boolean(bool value) { return put(FreeJSONValue(value)); }
    bool number_integer(JSON::number_integer_t value) { return number(JSON(value)); }
    bool number_unsigned(JSON::number_unsigned_t value) { return number(JSON(value)); }
    bool number_float(JSON::number_float_t value, const JSON::string_t&) { return number(JSON(value)); }
    bool string(JSON::string_t& value) { return put(FreeJSONValue(std::move(value))); }
    bool binary(JSON::binary_t&) { return false; }
    bool key(JSON::string_t& value) {
        key_ = std::move(value);
        return true;
    }
    bool start_object(std::size_t) { return enter(FreeJSONObject()); }
    bool start_array(std::size_t) { return enter(FreeJSONArray()); }
    bool end_object() { return leave(); }
    bool end_array() { return leave(); }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&) {
        return false;
    }

    // The top level when it is an object.
    std::optional<FreeJSONObject> take() { return std::move(result_); }

private:
    struct Frame {
        std::variant<FreeJSONObject, FreeJSONArray> container;
        std::string key;  // under which it goes when its parent is an object
    };

    FreeJSONObject* openObject() {
        return frames_.empty() ? nullptr : std::get_if<FreeJSONObject>(&frames_.back().container);
    }

    // An object member reads integral numbers as integers; an array element reads every number as a double.
    bool number(const JSON& value) {
        if (openObject()) {
            if (auto integer = jsonreading::exactInteger(value)) return put(FreeJSONValue(*integer));
        }
        return put(FreeJSONValue(value.get<double>()));
    }

    bool put(FreeJSONValue value) {
        if (frames_.empty()) return true;
        auto& container = frames_.back().container;
        if (auto* object = std::get_if<FreeJSONObject>(&container)) {
            object->insert_or_assign(std::move(key_), std::move(value));
        } else {
            std::get<FreeJSONArray>(container).push_back(std::move(value));
        }
        return true;
    }

    bool enter(std::variant<FreeJSONObject, FreeJSONArray> container) {
        if (frames_.size() == platform::foundation::kMaxJSONDepth) return false;
        frames_.push_back({std::move(container), openObject() ? std::move(key_) : std::string()});
        return true;
    }

    bool leave() {
        Frame frame = std::move(frames_.back());
        frames_.pop_back();
        if (frames_.empty()) {
            if (auto* object = std::get_if<FreeJSONObject>(&frame.container)) result_ = std::move(*object);
            return true;
        }
        key_ = std::move(frame.key);
        return std::visit([this](auto& container) { return put(FreeJSONValue(std::move(container))); },
                          frame.container);
    }

    std::vector<Frame> frames_;
    std::string key_;
    std::optional<FreeJSONObject> result_;
};

}  // namespace

std::optional<FreeJSONObject> parseFreeJSONObject(std::string_view text) {
    FreeJSONBuilder builder;
    if (!JSON::sax_parse(text.begin(), text.end(), &builder, JSON::input_format_t::json, /*strict=*/true,
                         /*ignore_comments=*/false)) {
        return std::nullopt;
    }
    return builder.take();
}

}  // namespace kestrimo
