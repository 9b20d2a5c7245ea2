#pragma once

#include <optional>

#include <QString>

#include "standin_server.h"

namespace pylo::standin {

// Answers made from a short description instead of a file: bodies of tens of megabytes, or nested
// thousands of levels deep, that show the program refusing them without harm. A route of a
// fixture file carries one as "generate" in place of "file". A description is a JSON object with
// "kind" and its size:
//   {"kind": "padded_json", "bytes": N}  a JSON object of N bytes: {"items": [], "padding": "xx…"}
//   {"kind": "nested_json", "depth": N}  {"items": [], "nested": [[[…]]]}, arrays nested N deep
//   {"kind": "article", "html_bytes": N} a news record whose HTML content is N bytes long
//   {"kind": "unclosed_article", "html_bytes": N} the same, a readable paragraph and then N bytes
//                                         of unclosed icon markers and style sheets
//   {"kind": "filler", "bytes": N, "content_type": T} N bytes of "x" declared as T (say, a picture)
// Nothing when the description is not one of these (`error` says why).
std::optional<ScriptedAnswer> generatedAnswer(int status, const Json &description, QString *error = nullptr);

} // namespace pylo::standin
