/*
 * Validators for config values that return an empty string when the value passes and otherwise a
 * message for the user, plus helpers that match a name against the option names of config lines.
 * The int and float checks share one routine that tests, in order, for an empty value, quotes, the
 * element count and then each element's type. The first failing test decides the message.
 */
#include "validation/FormatChecks.h"

#include <algorithm>

#include "catalogue/KuidValidity.h"
#include "shell/Strings.h"
#include "shell/Text.h"

namespace kelvarn {

namespace {

bool HasQuote(std::string_view value) { return value.find('"') != std::string_view::npos; }

bool IsInt32(std::string_view text) {
    long long v = 0;
    return TryParseInt32(text, v);
}

bool IsFloat(std::string_view text) {
    double v = 0;
    return TryParseDouble(text, v);
}

// The checks of int and float lists: no quotes, `elements` parts, each of the type.
std::string CheckNumbers(std::string_view value, std::int32_t elements, bool (*isNumber)(std::string_view),
                         std::string_view quotedMessage, std::string_view invalidMessage) {
    // The tests run in a fixed order, so a quoted value with the wrong count reports only the
    // quoting.
    if (value.empty()) return "No value supplied";
    if (HasQuote(value)) return std::string(quotedMessage);
    const std::vector<std::string> parts = SplitString(value, ",");
    if (parts.size() != static_cast<std::size_t>(elements))
        return "Incorrect number of elements (" + std::to_string(elements) + ")";
    for (const std::string& part : parts)
        if (!isNumber(part)) return std::string(invalidMessage);
    return {};
}

}  // namespace

std::string CheckQuotedString(std::string_view value) {
    // An empty value has no quotes and returns before front() or back() is read. For example,
    // `"abc` has one quote at the front, so it reports "Closing quote missing".
    const std::size_t quotes = static_cast<std::size_t>(std::count(value.begin(), value.end(), '"'));
    if (quotes == 0) return "Value is not quoted";
    if (quotes == 1) {
        if (value.front() == '"') return "Closing quote missing";
        if (value.back() == '"') return "Opening quote missing";
        return "Value has embedded quotes";
    }
    // Two quotes pass only when they wrap the whole value. For example, `a"b"` has two quotes but
    // its first character is not one, so it reports embedded quotes.
    if (quotes == 2 && value.front() == '"' && value.back() == '"') return {};
    return "Value has embedded quotes";
}

std::string CheckKuid(std::string_view value) {
    switch (FindKuidFault(value)) {
        case TKuidFault::None: return {};
        case TKuidFault::Empty: return "No value supplied";
        case TKuidFault::Quoted: return "Kuid values must not be quoted";
        // Any fault other than Empty or Quoted falls to the general format message.
        default: return "Invalid kuid format";
    }
}

std::string CheckBool(std::string_view value) {
    long long v = -1;
    // Quotes are stripped before parsing, so `"1"` reports only the quoting, while `"2"` reports
    // both faults in one message.
    const bool invalid = !TryParseInt32(RemoveChars(value, "\""), v) || (v != 0 && v != 1);
    const bool quoted = HasQuote(value);
    if (invalid && quoted) return "Invalid boolean format, Boolean values must not be quoted";
    if (invalid) return "Invalid boolean format";
    if (quoted) return "Boolean values must not be quoted";
    return {};
}

std::string CheckInt(std::string_view value, std::int32_t elements) {
    return CheckNumbers(value, elements, IsInt32, "Integer values must not be quoted", "Invalid integer format");
}

std::string CheckFloat(std::string_view value, std::int32_t elements) {
    return CheckNumbers(value, elements, IsFloat, "Floating point values must not be quoted",
                        "Invalid floating point format");
}

std::string CheckFloatList(std::string_view value) {
    // Unlike CheckFloat, any number of elements is accepted here.
    if (HasQuote(value)) return "Floating point values must not be quoted";
    for (const std::string& part : SplitString(value, ","))
        if (!IsFloat(part)) return "Invalid floating point format";
    return {};
}

std::string CheckColour(std::string_view value, std::int32_t elements) {
    if (HasQuote(value)) return "Colour values must not be quoted";
    const std::vector<std::string> parts = SplitString(value, ",");
    if (parts.size() != static_cast<std::size_t>(elements)) return "Incorrect number of elements";
    for (const std::string& part : parts) {
        long long v = -1;
        // For example, "255,0,300" fails on its third element. A part that does not parse gets the
        // same range message.
        if (!TryParseInt32(part, v) || v < 0 || v > 255) return "Colour elements should be between 0 and 255";
    }
    return {};
}

std::string_view OptionName(std::string_view line) {
    while (!line.empty() && static_cast<unsigned char>(line.front()) <= ' ') line.remove_prefix(1);
    return line.substr(0, line.find_first_of(" =\t"));
}

std::vector<std::string> OptionNames(const std::vector<std::string>& lines) {
    std::vector<std::string> names;
    names.reserve(lines.size());
    // The names are lowercased and sorted so that IsOptionName can binary-search them without
    // regard to case.
    for (const std::string& line : lines) names.push_back(LowerCase(OptionName(line)));
    std::sort(names.begin(), names.end());
    return names;
}

bool IsOptionName(std::string_view value, const std::vector<std::string>& sortedNames) {
    // An empty value never matches, even if a line yields an empty name.
    return !value.empty() && std::binary_search(sortedNames.begin(), sortedNames.end(), LowerCase(value));
}

bool MatchesOption(std::string_view value, const std::vector<std::string>& options) {
    // The sorted name list is rebuilt on every call.
    return IsOptionName(value, OptionNames(options));
}

bool MatchSetItems(std::string_view item, const std::vector<std::string>& options) {
    return MatchesOption(item, options);
}

}  // namespace kelvarn
