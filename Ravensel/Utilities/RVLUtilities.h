// Text utilities shared by the page host, the components and the drafts screens.
//
// Thread safety: pure functions; any thread.
#pragma once

#include "Ravensel/Export.h"

#include <string>
#include <string_view>

namespace ravensel {

class RAVENSEL_EXPORT RVLUtilities {
public:
    RVLUtilities() = delete;

    // The plain text of an HTML-marked text (server messages). Converted offline by this function alone:
    // nothing is fetched, no external entity or script is read or run. Never fails:
    // - tags and comments are removed; the content of <script> and <style> elements is dropped;
    // - "<br>" (any case, attributes, "/>") and every line feed of the input become a line break;
    // - the end of a block (p, div, li, tr, h1...h6, ...) starts a new line before the next text;
    // - character references are decoded: the HTML 4 named entities ("&amp;", "&eacute;", "&hellip;")
    //   and numeric ones ("&#38;", "&#x26;"); a number that names no character gives U+FFFD; an unknown
    //   name, or an "&" without a closing ";", stays as written;
    // - a "<" that does not open a tag, comment or declaration stays as written, and so does a tag left
    //   open at the end of the text;
    // - other white space is kept as it is (not collapsed).
    // Text that is not well-formed UTF-8 comes back unchanged.
    static std::string parseSpecial(std::string_view text);
};

}  // namespace ravensel
