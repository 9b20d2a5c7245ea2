#pragma once

#include <optional>
#include <string_view>

#include <QString>

#include <nlohmann/json.hpp>

#include "error/exceptions.h"
#include "utils/input_limits.h"

namespace pylo::core {

using Json = nlohmann::ordered_json;

// A JSON value of a type the reader does not allow. A programming error (the server broke its
// contract, or our model is wrong), not an expected failure: repositories do not catch it.
class JsonTypeError : public ProgrammingError {
public:
    using ProgrammingError::ProgrammingError;
};

// Typed reading of one member of a JSON object, by the rules every wire model shares. A missing
// key counts as null. Each function throws JsonTypeError when the value has a type it does not
// allow (and when `object` is not an object).
namespace json {

const char *typeName(const Json &value);

// The value under `key`, or null when the key is missing.
const Json &member(const Json &object, std::string_view key);
// The same, kept only when it nests arrays and objects at most `maxDepth` levels deep (see
// nestingWithin); a deeper value is a type violation.
const Json &memberWithin(const Json &object, std::string_view key, size_t maxDepth);

QString requiredText(const Json &object, std::string_view key);
std::optional<QString> optionalText(const Json &object, std::string_view key);
QString textOr(const Json &object, std::string_view key, const QString &fallback);

// A JSON number; a real number is truncated toward zero. A real outside the 64-bit range or not
// finite is a type violation too.
qint64 requiredInt(const Json &object, std::string_view key);
std::optional<qint64> optionalInt(const Json &object, std::string_view key);

bool requiredBool(const Json &object, std::string_view key);
bool boolOr(const Json &object, std::string_view key, bool fallback = false);

// The text form of any JSON value: a string as it is, anything else as compact JSON; null as "null".
QString textForm(const Json &value);

QString toQString(const std::string &s);
std::string toStd(const QString &s);

// The object under `key`, or nullptr when the key is missing or null; any other value is a type
// violation.
const Json *objectOrNull(const Json &object, std::string_view key);
// The array under `key`, or nullptr when the key is missing or null; any other value is a type
// violation.
const Json *arrayOrNull(const Json &object, std::string_view key);

// Deep equality of any two JSON values: objects compare as maps (key order does not matter),
// arrays element by element, numbers by value (12 equals 12.0).
bool deepEqual(const Json &a, const Json &b);
// A hash that agrees with deepEqual.
size_t deepHash(const Json &value, size_t seed = 0);

} // namespace json
} // namespace pylo::core

namespace pylo::core::json {

// Whether `value` nests arrays and objects at most `maxDepth` levels deep (a scalar is depth 0).
// Checked without recursion, so it is safe on hostile input; copying, dumping or comparing a JSON
// value recurses once per level.
bool nestingWithin(const Json &value, size_t maxDepth);

} // namespace pylo::core::json

namespace pylo::core::json {

// Deepest nesting of arrays and objects that parseWithin accepts by default.
inline constexpr size_t kMaxTextDepth = limits::kJsonDepth;

// Whether the JSON text nests brackets at most `maxDepth` levels deep (brackets inside strings
// do not count). One linear scan without recursion; says nothing about the text's validity.
// Also false when one object holds more than `maxObjectMembers` members.
inline constexpr size_t kMaxObjectMembers = 10000;
bool textNestingWithin(std::string_view text, size_t maxDepth, size_t maxObjectMembers = kMaxObjectMembers);

// Parses `text`; nothing when it is not JSON or nests deeper than `maxDepth`. Check before
// parsing: an ordered_json object copies its members, recursively, each time it grows, so a
// hostile nesting overflows the stack inside nlohmann's own parse.
std::optional<Json> parseWithin(std::string_view text, size_t maxDepth = kMaxTextDepth);

} // namespace pylo::core::json
