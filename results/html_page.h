// The frame of the printable pages the results publish (a race's results, a series): one
// self-contained UTF-8 XHTML page with the house style, using only markup that a browser and
// Qt's rich text (QTextDocument, for printing and PDF) both render.
#pragma once

#include <string>
#include <string_view>

namespace qvr {

// Text for markup: the five characters that could end an element or attribute are replaced by
// references, and control characters (which a page may not hold) by blanks.
std::string EscapeHtml(std::string_view text);

// From the document type to the page's heading; `title` is plain text and is escaped here.
std::string HtmlPageStart(std::string_view title);
// The grey line at the foot (plain text, escaped here) and the end of the page.
std::string HtmlPageEnd(std::string_view footnote);

}  // namespace qvr
