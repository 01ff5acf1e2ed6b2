// The scripts the runner runs in a record page (the runtime plugin's hybrid page of a record), as a person
// reads and edits it: the record shown, a field typed into, Save tapped and the page's word on the saved
// edit, and a scan through the host's document scanner plugin. Each waits for the page's answer on the
// open step's waits and fails that step (or the one given) when the page fails or lacks what it needs.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/Foundation/JSON.h"

#include <string>

namespace platform::web {
class WebView;
}

namespace testsupport {

class RunWaits;

// Runs `script` (a function body) in the page with `arguments` (text values) as its parameters and answers
// its value's JSON, or fails the open step.
platform::foundation::JSON inPage(RunWaits& waits, platform::web::WebView& view, const std::string& script,
                                  platform::foundation::JSON arguments = platform::foundation::JSON::object());

// The record page shown, as recordPageOf (PageAnswers.h) reads it: {"id", "name", "fields": {api name:
// shown value}, "labels", "editable": [api names], "status", "shown": "yes" once the record is drawn}; "id"
// is null on a page without a record.
platform::foundation::JSON recordPage(RunWaits& waits, platform::web::WebView& view);

// Types `value` into the record page's field `field` as a person does (the field's input event follows); a
// picklist takes the option whose value or label is `value`, whatever the case. Answers what the field holds
// then, read back from the page (a picklist's label). Fails `step` when the page has no such field (naming
// the fields it has) or the picklist no such option (naming its options).
std::string editField(RunWaits& waits, platform::web::WebView& view, const std::string& field, const std::string& value,
                      const std::string& step);

// Taps the record page's Save button and waits for the page to tell how the edit was kept; answers that
// text.
std::string saveRecord(RunWaits& waits, platform::web::WebView& view, const std::string& step);

// The page scans the printed picture inline through the document scanner plugin of the host's bridge
// plugins: answers the first line read and the count of text blocks.
std::string scanFromPage(RunWaits& waits, platform::web::WebView& view);

}  // namespace testsupport
