/*
 * Parses the fragment with libxml2 into a temporary tree and returns the tree's joined text
 * content; owning pointers release the tree and the text on every path.
 */
#include "Quintarel/Classes/Domain/Models/HTMLPlainText.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <memory>

namespace quintarel {

namespace {

struct DocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

struct TextDeleter {
    void operator()(xmlChar* text) const { xmlFree(text); }
};

// The static local runs the set-up once, even when several threads make the first call together.
void initialiseParserOnce() {
    static const bool initialised = [] {
        xmlInitParser();
        return true;
    }();
    (void)initialised;
}

}  // namespace

std::optional<std::string> htmlPlainText(std::string_view html) {
    // htmlReadMemory takes the length as an int, so longer input is refused before the cast.
    if (html.empty() || html.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    initialiseParserOnce();
    const int options = HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NOIMPLIED;
    std::unique_ptr<xmlDoc, DocumentDeleter> document(
        htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8", options));
    if (!document) return std::nullopt;
    std::unique_ptr<xmlChar, TextDeleter> text(xmlNodeGetContent(reinterpret_cast<xmlNode*>(document.get())));
    if (!text) return std::string();
    return std::string(reinterpret_cast<const char*>(text.get()));
}

}  // namespace quintarel
