/*
 * Decodes an address status either straight from a stream of JSON events or from a built JSON
 * value, and writes one back as JSON or as a short text. For the stream, the reader keeps a stack
 * of open containers and the slot named by the last key; these two decide whether a value is
 * stored, dropped or noted as a problem on its member. The handlers return true even for a bad
 * value, so a refusal surfaces only when the result is taken after the last event. Both decoders
 * follow the same rules, so a change to one has to be made in the other.
 */
#include "Corvessa/Prefetch/AddressStatus.h"

#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/JSONEvents.h"

#include <map>
#include <utility>

namespace corvessa {

using platform::foundation::JSON;

namespace {

using Scalar = platform::foundation::JSONEventReader::Scalar;

// A member of the document read: whether it was given and why its value does not do.
struct Member {
    bool given = false;
    std::string problem;

    // Of a member given twice, the later counts: it starts again.
    void restart() {
        given = true;
        problem.clear();
    }
    // Keeps the first problem found, so later ones for the same member don't overwrite its
    // message.
    void refuse(std::string why) {
        if (problem.empty()) problem = std::move(why);
    }
};

// Reads an address status from the events of its text, keeping only its members. It never stops the
// reading, so that text that is no JSON is told from JSON that is no address status.
class AddressStatusReader final : public platform::foundation::JSONEventReader {
public:
    AddressStatusReading reading() &&;

    bool string(std::string& value) override;
    bool scalar(Scalar kind) override;
    bool key(std::string& name) override;
    bool beginObject() override;
    bool endObject() override;
    bool beginArray() override;
    bool endArray() override;

private:
    // Where the reader is: the status object, its address, one of the address's text maps, the reasons,
    // or a value it keeps nothing of.
    enum class Place { status, address, texts, reasons, skipped };
    // What the next value of the status or the address is.
    enum class Slot { none, state, address, reasons, type, attributes, pageState };

    // The member a value in the current slot belongs to, or null for values kept nothing of.
    Member* slotMember();
    // The current slot's value is not of the kind the member takes.
    void refuseSlot(const char* why);
    void enter(Place place) {
        places_.push_back(place);
        slot_ = Slot::none;
    }
    void finishAddress();

    // Open containers, innermost last. Empty means no container is open, so a bare text or number
    // at the root is ignored and rootIsObject_ stays false.
    std::vector<Place> places_;
    // Set by key and cleared once its value is consumed or a container opens or closes, so it
    // never outlives one member.
    Slot slot_ = Slot::none;
    bool rootIsObject_ = false;
    Member state_, address_, reasons_;      // the status's members
    Member type_, attributes_, pageState_;  // the address's
    // Holds a value whenever state_ is given without a problem; reading relies on this to
    // dereference it.
    std::optional<AddressStatusState> stateValue_;
    PageRef page_;
    std::optional<std::vector<std::string>> reasonsValue_;
    std::map<std::string, std::string>* texts_ = nullptr;  // the text map being read, and its member
    Member* textsMember_ = nullptr;
    std::string textKey_;
};

Member* AddressStatusReader::slotMember() {
    switch (slot_) {
        case Slot::state: return &state_;
        case Slot::address: return &address_;
        case Slot::reasons: return &reasons_;
        case Slot::type: return &type_;
        case Slot::attributes: return &attributes_;
        case Slot::pageState: return &pageState_;
        case Slot::none: return nullptr;
    }
    return nullptr;
}

void AddressStatusReader::refuseSlot(const char* why) {
    if (auto* member = slotMember()) member->refuse(why);
    slot_ = Slot::none;
}

bool AddressStatusReader::string(std::string& value) {
    if (places_.empty()) return true;
    switch (places_.back()) {
        case Place::skipped: return true;
        case Place::reasons: reasonsValue_->push_back(std::move(value)); return true;
        // Assignment rather than insertion, so a repeated key keeps its last text.
        case Place::texts: (*texts_)[std::move(textKey_)] = std::move(value); return true;
        case Place::status:
        case Place::address: break;
    }
    if (slot_ == Slot::state) {
        if (value == "completed") {
            stateValue_ = AddressStatusState::completed;
        } else if (value == "rejected") {
            stateValue_ = AddressStatusState::rejected;
        } else {
            state_.refuse("unknown address state " + value);
        }
    } else if (slot_ == Slot::type) {
        page_.type = std::move(value);
    } else {
        refuseSlot("a text where a container belongs");
    }
    slot_ = Slot::none;
    return true;
}

bool AddressStatusReader::scalar(Scalar kind) {
    if (places_.empty()) return true;
    switch (places_.back()) {
        case Place::skipped: return true;
        // Refuses reasons_ itself, since enter cleared the slot and slotMember would find nothing.
        case Place::reasons: reasons_.refuse("a reason that is not a text"); return true;
        case Place::texts: textsMember_->refuse("a page reference value that is not a text"); return true;
        case Place::status:
        case Place::address: break;
    }
    // Null is allowed for reasons alone; for state, address, type, attributes and pageState it
    // falls through to the refusal.
    if (slot_ == Slot::reasons && kind == Scalar::null) {
        reasonsValue_.reset();  // null reasons are absent ones
        slot_ = Slot::none;
        return true;
    }
    refuseSlot("a value of the wrong kind");
    return true;
}

bool AddressStatusReader::key(std::string& name) {
    if (places_.empty()) return true;
    switch (places_.back()) {
        case Place::texts: textKey_ = std::move(name); return true;
        case Place::skipped:
        case Place::reasons: return true;
        case Place::status:
            slot_ = name == "state"     ? Slot::state
                    : name == "address" ? Slot::address
                    : name == "reasons" ? Slot::reasons
                                        : Slot::none;
            if (slot_ == Slot::state) stateValue_.reset();
            if (slot_ == Slot::reasons) reasonsValue_.reset();
            break;
        case Place::address:
            slot_ = name == "type"         ? Slot::type
                    : name == "attributes" ? Slot::attributes
                    : name == "state"      ? Slot::pageState
                                           : Slot::none;
            if (slot_ == Slot::type) page_.type.clear();
            // Without this, a repeated attributes object would merge with the earlier one:
            // {"a":"1"} followed by {"b":"2"} must leave only b.
            if (slot_ == Slot::attributes) page_.attributes.clear();
            if (slot_ == Slot::pageState) page_.state.clear();
            break;
    }
    // Runs after the slot is set, so the member named by this key is marked given and any problem
    // from an earlier value is forgotten.
    if (auto* member = slotMember()) member->restart();
    return true;
}

// Descends into the address and its two text maps; an object elsewhere is refused if its position
// belongs to a known member, then skipped whole.
bool AddressStatusReader::beginObject() {
    if (places_.empty()) {
        rootIsObject_ = true;
        enter(Place::status);
        return true;
    }
    const Place place = places_.back();
    if (place == Place::reasons) reasons_.refuse("a reason that is not a text");
    if (place == Place::texts) textsMember_->refuse("a page reference value that is not a text");
    if (place == Place::status && slot_ == Slot::address) {
        // A second address starts over entirely; otherwise a type from the first one would hide
        // its absence in the second.
        page_ = PageRef{};
        type_ = attributes_ = pageState_ = Member{};
        enter(Place::address);
        return true;
    }
    if (place == Place::address && (slot_ == Slot::attributes || slot_ == Slot::pageState)) {
        // Points into page_, so the entries land directly in the page reference that reading moves
        // out.
        texts_ = slot_ == Slot::attributes ? &page_.attributes : &page_.state;
        textsMember_ = slotMember();
        enter(Place::texts);
        return true;
    }
    if (place == Place::status || place == Place::address) refuseSlot("an object where it does not belong");
    // Pushed even after a refusal, so the matching endObject has an entry to pop and nested keys
    // don't reach the outer object.
    enter(Place::skipped);
    return true;
}

bool AddressStatusReader::beginArray() {
    // False for a list at the root, which is pushed as skipped and leaves rootIsObject_ false.
    const bool inMember = !places_.empty() && (places_.back() == Place::status || places_.back() == Place::address);
    if (inMember && places_.back() == Place::status && slot_ == Slot::reasons) {
        // An empty list is a present value: [] gives an empty vector, while null or no key gives
        // none.
        reasonsValue_.emplace();
        enter(Place::reasons);
        return true;
    }
    if (!places_.empty() && places_.back() == Place::reasons) reasons_.refuse("a reason that is not a text");
    if (!places_.empty() && places_.back() == Place::texts) {
        textsMember_->refuse("a page reference value that is not a text");
    }
    if (inMember) refuseSlot("a list where it does not belong");
    enter(Place::skipped);
    return true;
}

// Folds the three member problems into address_, in the order type, attributes, state; as refuse
// keeps the first, {} is reported as a page reference without type.
void AddressStatusReader::finishAddress() {
    const std::pair<const Member*, const char*> members[] = {
        {&type_, "type"}, {&attributes_, "attributes"}, {&pageState_, "state"}};
    for (const auto& [member, name] : members) {
        if (!member->given) address_.refuse(std::string("a page reference without ") + name);
        if (!member->problem.empty()) address_.refuse(member->problem);
    }
}

bool AddressStatusReader::endObject() {
    // Runs before the pop, because afterwards the top is the enclosing status.
    if (places_.back() == Place::address) finishAddress();
    places_.pop_back();
    slot_ = Slot::none;
    return true;
}

bool AddressStatusReader::endArray() {
    places_.pop_back();
    slot_ = Slot::none;
    return true;
}

// Checks in a fixed order, root, state, address, reasons, and reports the first failure only.
// Rvalue-qualified because success moves the page reference and reasons out, leaving the reader
// spent.
AddressStatusReading AddressStatusReader::reading() && {
    AddressStatusReading reading;
    if (!rootIsObject_) {
        reading.problem = "an address status that is not an object";
    } else if (!state_.given || !state_.problem.empty()) {
        reading.problem = state_.given ? state_.problem : "an address status without a state";
    } else if (!address_.given || !address_.problem.empty()) {
        reading.problem = address_.given ? address_.problem : "an address status without an address";
    } else if (!reasons_.problem.empty()) {
        // Whether reasons were given isn't checked, as absent ones are valid.
        reading.problem = reasons_.problem;
    } else {
        reading.status = AddressStatus{*stateValue_, std::move(page_), std::move(reasonsValue_)};
    }
    return reading;
}

}  // namespace

std::string rawValue(AddressStatusState state) {
    return state == AddressStatusState::completed ? "completed" : "rejected";
}

std::string AddressStatus::description() const {
    std::string text = rawValue(state) + "-" + address.type;
    if (reasons && !reasons->empty()) {
        text += "-[";
        for (std::size_t i = 0; i < reasons->size(); ++i) text += (i ? "," : "") + (*reasons)[i];
        text += "]";
    }
    return text;
}

AddressStatusReading readAddressStatus(std::string_view text) {
    AddressStatusReader reader;
    if (!platform::foundation::readJSONEvents(text, reader)) return {std::nullopt, false, "no JSON text"};
    return std::move(reader).reading();
}

void to_json(JSON& json, const AddressStatus& status) {
    json = JSON{{"state", rawValue(status.state)}, {"address", status.address}};
    platform::foundation::encodeOptional(json, "reasons", status.reasons);
}

void from_json(const JSON& json, AddressStatus& status) {
    // Kept as a reference because the error thrown below is given the address of this JSON node.
    const auto& state = json.at("state");
    const auto text = state.get<std::string>();
    if (text == "completed") {
        status.state = AddressStatusState::completed;
    } else if (text == "rejected") {
        status.state = AddressStatusState::rejected;
    } else {
        throw JSON::other_error::create(501, "unknown address state " + text, &state);
    }
    status.address = json.at("address").get<PageRef>();
    status.reasons = platform::foundation::decodeOptional<std::vector<std::string>>(json, "reasons");
}

}  // namespace corvessa
