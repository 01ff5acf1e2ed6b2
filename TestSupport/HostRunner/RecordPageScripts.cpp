/*
 * Drives a record page by running JavaScript in it and waiting for the answers. inPage is the
 * base: it starts a script, waits through RunWaits until the callback has stored a result, and
 * turns a failed result into a RunFailure. recordPage, editField, saveRecord and scanFromPage send
 * their scripts through it and interpret what comes back. editField leaves its change in the
 * page's form, and saveRecord is the call that submits it by clicking the Save button.
 */
#include "TestSupport/HostRunner/RecordPageScripts.h"

#include "Platform/Foundation/Base64.h"
#include "Platform/Web/WebView.h"
#include "TestSupport/HostRunner/PageAnswers.h"
#include "TestSupport/HostRunner/RunFailure.h"
#include "TestSupport/HostRunner/RunWaits.h"

#include <fstream>
#include <iterator>

namespace testsupport {

platform::foundation::JSON inPage(RunWaits& waits, platform::web::WebView& view, const std::string& script,
                                  platform::foundation::JSON arguments) {
    // Shared with the callback, so an answer that comes after the wait has ended by an exception
    // still has a live place to be written to. The outer optional tells "no answer yet" from a
    // Result, which may itself be a failure.
    auto answer = std::make_shared<std::optional<platform::foundation::Result<platform::foundation::JSON>>>();
    view.callAsyncJavaScriptFunction(script, arguments, [answer](auto result) { *answer = std::move(result); });
    // The dereferences below rely on the wait returning normally only once the answer is there.
    waits.waitFor("the page's answer", kTabLimit, [&] { return answer->has_value(); });
    if ((*answer)->isFailure()) {
        throw RunFailure(waits.stepName(), "the page: " + (*answer)->error()->description());
    }
    return (*answer)->value();
}

platform::foundation::JSON recordPage(RunWaits& waits, platform::web::WebView& view) {
    // `shown` tells whether the status element exists at all, as `status` is empty both when the
    // element is missing and when it has no text. A row without a label element contributes its
    // field name as label, so labels and rows stay in step. The early answer for a page without a
    // record has just an id, and recordPageOf fills in the other members.
    return recordPageOf(inPage(waits, view, R"(
        const page = document.querySelector(".record-page");
        if (!page) return {id: null};
        const fields = {};
        const labels = [];
        document.querySelectorAll("#record-details .record-field").forEach(row => {
            fields[row.dataset.field] = row.querySelector(".record-value").textContent;
            const label = row.querySelector(".record-label");
            labels.push(label ? label.textContent : row.dataset.field);
        });
        const editable = Array.from(document.querySelectorAll("#record-edit [name]")).map(input => input.name);
        const name = document.getElementById("record-name");
        const status = document.getElementById("record-status");
        return {id: page.dataset.recordId, name: name ? name.textContent : "", fields, labels, editable,
                status: status ? status.textContent : "", shown: status ? "yes" : "no"};)"));
}

std::string editField(RunWaits& waits, platform::web::WebView& view, const std::string& field, const std::string& value,
                      const std::string& step) {
    // A picklist takes one of its options, found by value or label whatever the case; what the field holds
    // afterwards is read back from it (a select's chosen label).
    const auto done = inPage(waits, view, R"(
        const form = document.getElementById("record-edit");
        const input = form && form.elements.namedItem(field);
        if (!input) return {outcome: "no field"};
        let typed = value;
        if (input.tagName === "SELECT") {
            const wanted = value.trim().toLowerCase();
            const choice = Array.from(input.options).find(option =>
                option.value.toLowerCase() === wanted || option.textContent.trim().toLowerCase() === wanted);
            if (!choice) return {outcome: "no option", options: Array.from(input.options, option => option.textContent)};
            typed = choice.value;
        }
        input.focus();
        input.value = typed;
        input.dispatchEvent(new Event("input", {bubbles: true}));
        input.dispatchEvent(new Event("change", {bubbles: true}));
        const holds = input.tagName === "SELECT"
            ? (input.selectedIndex >= 0 ? input.options[input.selectedIndex].textContent : "") : input.value;
        return {outcome: "typed", holds};)",
                             {{"field", field}, {"value", value}});
    // The script has three outcomes: "typed" and "no option" are handled here, and "no field"
    // falls through to the end of the method.
    const auto outcome = done.value("outcome", std::string());
    // What the page holds can differ from `value`: for a picklist with the option label "Closed
    // Won", typing "closed won" answers "Closed Won".
    if (outcome == "typed") return done.value("holds", std::string());
    if (outcome == "no option") {
        std::string options;
        for (const auto& option : done.value("options", platform::foundation::JSON::array())) {
            if (option.is_string()) options += (options.empty() ? "" : ", ") + option.get<std::string>();
        }
        // An empty value gets its own wording: it finds no option when none has an empty value or
        // a blank label, and a message quoting "" would tell the reader little.
        throw RunFailure(step, field + (value.empty() ? std::string(" cannot be emptied")
                                                      : " has no option \"" + value + "\"") +
                                   "; it takes one of: " + options);
    }
    std::string fields;
    // The page is asked a second time, just for the message, so that the failure can name the
    // fields that can be edited.
    const auto page = recordPage(waits, view);
    // recordPageOf sets "editable" on every path, which this lookup needs: a subscript on a const
    // object cannot add a missing member.
    for (const auto& name : page["editable"]) {
        if (name.is_string()) fields += (fields.empty() ? "" : ", ") + name.get<std::string>();
    }
    throw RunFailure(step, "the page shown has no field " + field + " to edit; " +
                               (fields.empty() ? std::string("it has none") : "its fields: " + fields));
}

// Clicks the button, then polls the page, as the click itself returns before the page has told how
// the save went. The click's script answers plain text instead of an object, so the answer is
// compared directly.
std::string saveRecord(RunWaits& waits, platform::web::WebView& view, const std::string& step) {
    const auto tapped = inPage(waits, view, R"(
        const save = document.getElementById("record-save");
        if (!save) return "no button";
        save.click();
        return "tapped";)");
    if (tapped != "tapped") throw RunFailure(step, "the page shown has no Save button");
    std::string status;
    // The condition calls recordPage, which waits for an answer of its own, so this wait has
    // shorter ones nested within it.
    waits.waitFor(step, "the page's word on the saved edit", kStepLimit, [&] {
        status = recordPage(waits, view).value("status", "");
        // Empty text and "Saving..." mean the page has not decided yet. Whatever other text
        // appears ends the wait and is returned as it stands, so the caller must read it to learn
        // whether the save succeeded.
        return !status.empty() && status != "Saving...";
    });
    return status;
}

std::string scanFromPage(RunWaits& waits, platform::web::WebView& view) {
    std::ifstream file(HOST_RUNNER_SCAN_PICTURE, std::ios::binary);
    const std::string picture{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // Covers a picture file that cannot be opened as well as an empty one, since both leave no
    // bytes.
    if (picture.empty()) throw RunFailure(waits.stepName(), "no picture to scan");
    // The inner braces around the data URL make an array of one image, not a plain string.
    const platform::foundation::JSON scanOptions = {
        {"imageSource", "INPUT_IMAGE"},
        {"inputImageBytes", {"data:image/png;base64," + platform::foundation::base64Encoded(picture)}}};
    // The options travel as JSON text because inPage's arguments are text, and the page parses
    // them again. The promise resolves with both callback arguments whether or not the scan
    // succeeded, so a failed scan arrives as an ordinary answer and is recognised below by its
    // lack of documents.
    const auto answer = inPage(waits, view, R"(
        return await new Promise(resolve => __cumulex.plugins.documentScanner.scan(JSON.parse(options),
            (documents, failure) => resolve(JSON.stringify({documents, failure}))));)",
                               {{"options", scanOptions.dump()}});
    const auto scanned = scannedText(answer);
    if (!scanned) {
        // Text is shown as it is, because dump would put it in quotes and escape the quotes within
        // it. It carries the scanner's `failure` member, if one was given, into the message.
        throw RunFailure(waits.stepName(),
                         "the scan read nothing: " + (answer.is_string() ? answer.get<std::string>() : answer.dump()));
    }
    return *scanned;
}

}  // namespace testsupport
