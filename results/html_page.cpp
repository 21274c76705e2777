/*
 * Builds the parts of a standalone HTML page. A page is HtmlPageStart, then the caller's content,
 * then HtmlPageEnd. The start writes the doctype, the head with an embedded style sheet, the
 * escaped title in both <title> and <h1>, and the opening body. The end adds an escaped footnote
 * paragraph and closes body and html. EscapeHtml turns markup characters into entities and control
 * characters into spaces.
 */
#include "results/html_page.h"

namespace qvr {
namespace {

// Lengths in pixels: Qt's rich text ignores cell padding given in other units.
const char* kStyle =
    "body { font-family: 'Liberation Sans', Arial, sans-serif; font-size: 10pt; }\n"
    "h1 { font-size: 16pt; margin-bottom: 4px; }\n"
    "table.race td { padding: 1px 12px 1px 0px; }\n"
    "table.results { border-collapse: collapse; margin-top: 10px; }\n"
    "table.results th { text-align: left; border-bottom: 1px solid #000000;"
    " padding: 3px 4px; }\n"
    "table.results td { padding: 2px 4px; border-bottom: 1px solid #c0c0c0; }\n"
    "table.results .number { text-align: right; }\n"
    "table.results td.number { white-space: nowrap; }\n"
    "p.warning { color: #b00000; }\n"
    "p.module { color: #606060; font-size: 8pt; margin-top: 12px; }\n";

}  // namespace

std::string EscapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Quotes are escaped as well as &, < and >, so the result can also stand inside a quoted
        // attribute value.
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            // Bytes below 0x20 and DEL, including tab and line breaks, become a space. Bytes from
            // 0x80 up pass through unchanged, so multi-byte UTF-8 characters stay whole.
            default:
                const auto u = static_cast<unsigned char>(c);
                out += u < 0x20 || u == 0x7F ? ' ' : c;
        }
    }
    return out;
}

std::string HtmlPageStart(std::string_view title) {
    // Escaped once and used in both <title> and <h1>.
    const std::string escaped = EscapeHtml(title);
    return "<!DOCTYPE html>\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n"
           "<head>\n<meta charset=\"utf-8\" />\n<title>" +
           escaped + "</title>\n<style>\n" + kStyle + "</style>\n</head>\n<body>\n<h1>" + escaped +
           "</h1>\n";
}

std::string HtmlPageEnd(std::string_view footnote) {
    // Closes the body and html elements that HtmlPageStart opened.
    return "<p class=\"module\">" + EscapeHtml(footnote) + "</p>\n</body>\n</html>\n";
}

}  // namespace qvr
