/*
 * Reads typed values out of parsed JSON and turns outside text into JSON within fixed bounds. The
 * readers of a single member fetch it through member(), which answers a shared null for a missing
 * key, then check its kind and throw through violation() on a mismatch. Outside text enters by
 * parseWithin(), which scans the raw characters before the parser builds anything. deepEqual() and
 * deepHash() both rest on wholeBits(), so numbers that compare equal also hash alike.
 */
#include "utils/json_read.h"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace pylo::core::json {

namespace {
// member() returns a reference, so the null for a missing key must outlive the call.
const Json kNull = nullptr;

[[noreturn]] void violation(std::string_view key, const char *expected, const Json &got) {
    throw JsonTypeError("JSON type violation: \"" + std::string(key) + "\" must be " + expected + ", got " + typeName(got));
}

qint64 toInt(std::string_view key, const Json &v) {
    if (v.is_number_integer())
        return v.get<qint64>();
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            violation(key, "a 64-bit integer", v);
        return static_cast<qint64>(u);
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // 2^63 is exactly representable; anything at or beyond it does not fit.
        if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
            violation(key, "a 64-bit integer", v);
        // The range test has to come first, because casting a double that does not fit is
        // undefined behaviour. Here 1.9 gives 1 and -1.9 gives -1.
        return static_cast<qint64>(std::trunc(d));
    }
    violation(key, "a number", v);
}
} // namespace

const char *typeName(const Json &value) { return value.type_name(); }

// The result refers into `object` or to kNull; it is valid only while `object` lives unchanged.
const Json &member(const Json &object, std::string_view key) {
    if (!object.is_object())
        throw JsonTypeError("JSON type violation: expected an object, got " + std::string(typeName(object)));
    auto it = object.find(key);
    return it == object.end() ? kNull : *it;
}

const Json &memberWithin(const Json &object, std::string_view key, size_t maxDepth) {
    const Json &value = member(object, key);
    if (!nestingWithin(value, maxDepth))
        throw JsonTypeError("JSON type violation: \"" + std::string(key) + "\" is nested too deeply");
    return value;
}

// The explicit size keeps text after an embedded zero character; bytes that are not valid UTF-8
// become replacement characters.
QString toQString(const std::string &s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string toStd(const QString &s) { return s.toStdString(); }

QString requiredText(const Json &object, std::string_view key) {
    const Json &v = member(object, key);
    if (!v.is_string())
        violation(key, "a string", v);
    return toQString(v.get_ref<const std::string &>());
}

std::optional<QString> optionalText(const Json &object, std::string_view key) {
    const Json &v = member(object, key);
    if (v.is_null())
        return std::nullopt;
    if (!v.is_string())
        violation(key, "a string or null", v);
    return toQString(v.get_ref<const std::string &>());
}

// The fallback stands in for a missing key or null only: an empty string is returned as it is, and
// a wrong type still throws.
QString textOr(const Json &object, std::string_view key, const QString &fallback) {
    return optionalText(object, key).value_or(fallback);
}

qint64 requiredInt(const Json &object, std::string_view key) { return toInt(key, member(object, key)); }

std::optional<qint64> optionalInt(const Json &object, std::string_view key) {
    const Json &v = member(object, key);
    if (v.is_null())
        return std::nullopt;
    return toInt(key, v);
}

bool requiredBool(const Json &object, std::string_view key) {
    const Json &v = member(object, key);
    if (!v.is_boolean())
        violation(key, "true or false", v);
    return v.get<bool>();
}

bool boolOr(const Json &object, std::string_view key, bool fallback) {
    const Json &v = member(object, key);
    if (v.is_null())
        return fallback;
    if (!v.is_boolean())
        violation(key, "true, false or null", v);
    return v.get<bool>();
}

QString textForm(const Json &value) {
    if (value.is_string())
        return toQString(value.get_ref<const std::string &>());
    // dump() recurses per level and throws nlohmann's own type_error, not JsonTypeError, when a
    // string inside is not valid UTF-8.
    return toQString(value.dump());
}

// The pointer is borrowed from `object`, so the caller must not keep it longer than that value.
const Json *objectOrNull(const Json &object, std::string_view key) {
    const Json &v = member(object, key);
    if (v.is_null())
        return nullptr;
    if (!v.is_object())
        violation(key, "an object or null", v);
    return &v;
}

const Json *arrayOrNull(const Json &object, std::string_view key) {
    const Json &v = member(object, key);
    if (v.is_null())
        return nullptr;
    if (!v.is_array())
        violation(key, "an array or null", v);
    return &v;
}

namespace {
// A whole number's bit pattern when it fits 64 bits (signed or unsigned), whatever kind holds it.
std::optional<std::uint64_t> wholeBits(const Json &n) {
    if (n.is_number_unsigned())
        return n.get<std::uint64_t>();
    if (n.is_number_integer())
        return static_cast<std::uint64_t>(n.get<std::int64_t>());
    const double d = n.get<double>();
    if (!std::isfinite(d) || std::trunc(d) != d)
        return std::nullopt;
    // Negative values go through the signed type, since casting a negative double straight to
    // unsigned is undefined. So -1.0 yields the same bits as the integer -1.
    if (d >= -9223372036854775808.0 && d < 9223372036854775808.0)
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(d));
    // Whole values from 2^63 up to just below 2^64 fit only the unsigned type.
    if (d >= 0 && d < 18446744073709551616.0)
        return static_cast<std::uint64_t>(d);
    return std::nullopt;
}

bool isNegative(const Json &n) {
    // is_number_integer() also holds for unsigned values, so this test must come first: 2^63 read
    // as signed would look negative.
    if (n.is_number_unsigned())
        return false;
    if (n.is_number_integer())
        return n.get<std::int64_t>() < 0;
    return n.get<double>() < 0;
}

// Numbers are compared by value, whatever their stored kind.
bool numbersEqual(const Json &a, const Json &b) {
    // Two reals are compared directly because wholeBits() has no answer for values such as 2.5 or
    // 1e300.
    if (a.is_number_float() && b.is_number_float())
        return a.get<double>() == b.get<double>();
    const auto x = wholeBits(a);
    const auto y = wholeBits(b);
    // Bits alone are not enough: -1 and 18446744073709551615 share one pattern, and only the sign
    // tells them apart.
    return x && y && *x == *y && isNegative(a) == isNegative(b);
}

// The result depends on the order of the arguments, so array elements count by position.
size_t mix(size_t seed, size_t h) { return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)); }
} // namespace

bool deepEqual(const Json &a, const Json &b) {
    // Must precede the type comparison, which would call 12 and 12.0 different because their
    // stored kinds differ.
    if (a.is_number() && b.is_number())
        return numbersEqual(a, b);
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case Json::value_t::object: {
        if (a.size() != b.size())
            return false;
        // With equal sizes and unique keys, finding each key of `a` in `b` is enough; `b` can hold
        // no extra one. Each lookup in an ordered object is a linear search.
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end() || !deepEqual(it.value(), *other))
                return false;
        }
        return true;
    }
    case Json::value_t::array: {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!deepEqual(a[i], b[i]))
                return false;
        return true;
    }
    default:
        return a == b;
    }
}

size_t deepHash(const Json &value, size_t seed) {
    switch (value.type()) {
    case Json::value_t::object: {
        // Order-independent: a commutative sum of the members' hashes.
        size_t sum = 0;
        // Members are hashed with the default seed, not a running one, so a member adds the same
        // amount wherever it stands. Mixing the key with its value ties the two together.
        for (auto it = value.begin(); it != value.end(); ++it)
            sum += mix(std::hash<std::string>{}(it.key()), deepHash(it.value()));
        // The small constants mixed in here and below differ per kind, which keeps an empty object
        // and an empty array from sharing a hash by construction.
        return mix(mix(seed, 1), sum);
    }
    case Json::value_t::array: {
        size_t h = mix(seed, 2);
        for (const auto &element : value)
            h = mix(h, deepHash(element));
        return h;
    }
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: {
        // Whole numbers hash alike whichever kind holds them, so 12 and 12.0 agree.
        if (const auto bits = wholeBits(value))
            return mix(mix(seed, 4), std::hash<std::uint64_t>{}(*bits));
        return mix(mix(seed, 3), std::hash<double>{}(value.get<double>()));
    }
    default:
        return mix(seed, std::hash<Json>{}(value));
    }
}

} // namespace pylo::core::json

namespace pylo::core::json {

// Walks the tree with its own stack of nodes, each paired with the number of containers around it.
// For [[1]] and a limit of 1, the outer array passes at depth 0, the inner one arrives with depth
// 1, and 2 > 1 answers false. An empty container still counts as a level.
bool nestingWithin(const Json &value, size_t maxDepth) {
    std::vector<std::pair<const Json *, size_t>> pending{{&value, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (!node->is_structured())
            continue;
        if (depth + 1 > maxDepth)
            return false;
        for (const Json &child : *node)
            pending.emplace_back(&child, depth + 1);
    }
    return true;
}

} // namespace pylo::core::json

namespace pylo::core::json {

bool textNestingWithin(std::string_view text, size_t maxDepth, size_t maxObjectMembers) {
    // One entry per open bracket: whether it is an object, and how many members it has so far.
    std::vector<std::pair<bool, size_t>> open;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // A backslash shields exactly one character, so an escaped quote does not end the
            // string, while a quote after an escaped backslash does.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (open.size() + 1 > maxDepth)
                return false;
            // The count starts at 1 because commas are counted, not members: {"a":1,"b":2} has one
            // comma and reaches 2. An empty object also counts as 1. Commas inside a nested array
            // belong to that array's entry, which has no limit.
            open.emplace_back(c == '{', 1);
            break;
        case ']':
        case '}':
            // Stray or mismatched closing brackets are tolerated here; refusing them is left to
            // the parser.
            if (!open.empty())
                open.pop_back();
            break;
        case ',':
            // An ordered object looks for a duplicate key on every insert, so a single object
            // with millions of members would take hours to parse.
            if (!open.empty() && open.back().first && ++open.back().second > maxObjectMembers)
                return false;
            break;
        default:
            break;
        }
    }
    return true;
}

std::optional<Json> parseWithin(std::string_view text, size_t maxDepth) {
    if (!textNestingWithin(text, maxDepth, kMaxObjectMembers))
        return std::nullopt;
    // With exceptions off, a syntax error comes back as a discarded value, which the next test
    // turns into nothing. The text "null" is valid and yields a JSON null, distinct from an empty
    // result.
    Json parsed = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

} // namespace pylo::core::json
