#pragma once

#include <QString>

namespace pylo::hub {

// Turns text that may be HTML, Markdown, home-made bullet lists or text with punctuation damaged
// by a wrong decoding into plain text: paragraph breaks kept, list items as lines beginning with
// "• ", at most one empty line in a row. Pure; every input gives a text.
//
// The result is plain text, but entities are decoded after tags are removed, so "&lt;b&gt;"
// comes out as "<b>": show it with Text.PlainText, never as rich text.
class HtmlUtils {
public:
    static QString clean(const QString &text);

    // What becomes of a hidden element without its end tag: it loses its tag (the text after it
    // stays), or, for the raw-text ones (all but object and embed), it takes the rest of the
    // input with it, as a browser reads it.
    enum class Unclosed { LosesItsTag, TakesTheRest };

    // `html` without the elements a browser never shows as text (script, style, iframe, object,
    // embed, template, noscript), their content included. Linear in the input's length.
    static QString withoutHiddenElements(const QString &html, Unclosed unclosed = Unclosed::LosesItsTag);
};

} // namespace pylo::hub
