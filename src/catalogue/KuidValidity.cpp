/*
 * Judges a KUID text by splitting it on ':', '<' and '>' and checking, in a fixed order, the part
 * count, the brackets, the tag word and then each number; the first check that fails names the
 * fault. DescribeKuidFault turns a fault into words for the user.
 */
#include "catalogue/KuidValidity.h"

#include "shell/Strings.h"
#include "shell/Text.h"

namespace kelvarn {

namespace {

bool IsNonZeroInt32(std::string_view text) {
    long long v = 0;
    return TryParseInt32(text, v) && v != 0;
}

}  // namespace

TKuidFault FindKuidFault(std::string_view value) {
    if (value.empty()) return TKuidFault::Empty;
    if (value.find('"') != std::string_view::npos) return TKuidFault::Quoted;
    TTokens parts;
    // Parts before the first '<' and after the last '>' are counted too, so "<kuid:1:2>" gives 5
    // parts with parts[1] "kuid", "<kuid2:1:2:3>" gives 6, and "<nullkuid>" gives 3.
    const int count = SplitByCharSet(value, parts, ":<>");
    // A three-part text passes only as exactly "<nullkuid>", in that case.
    if (count == 3) return value == "<nullkuid>" ? TKuidFault::None : TKuidFault::Form;
    if (count != 5 && count != 6) return TKuidFault::Form;
    // The simulator reads the KUID word in any case, and version 0 of a kuid2 is the plain KUID:
    // published assets write both.
    const bool kuid2 = count == 6;
    if (value.front() != '<' || value.back() != '>' || !SameText(parts[1], kuid2 ? "kuid2" : "kuid"))
        return TKuidFault::Form;
    if (!IsNonZeroInt32(parts[2])) return TKuidFault::User;
    if (!IsNonZeroInt32(parts[3])) return TKuidFault::Number;
    long long version = 0;
    // The version only has to parse, so 0 and negative versions pass.
    if (kuid2 && !TryParseInt32(parts[4], version)) return TKuidFault::Version;
    return TKuidFault::None;
}

std::string DescribeKuidFault(TKuidFault fault) {
    // The same 32-bit signed limits the numbers are parsed against.
    constexpr std::string_view range = " (from -2147483648 to 2147483647)";
    switch (fault) {
        case TKuidFault::None: return {};
        case TKuidFault::Empty: return "it is empty";
        case TKuidFault::Quoted: return "a KUID is written without double quotes";
        case TKuidFault::Form: return "a KUID is written <kuid:user:number> or <kuid2:user:number:version>";
        case TKuidFault::User: return "the user number must be a whole number other than 0" + std::string(range);
        case TKuidFault::Number: return "the asset number must be a whole number other than 0" + std::string(range);
        case TKuidFault::Version: return "the version must be a whole number" + std::string(range);
    }
    // Reached only for a value outside the enumerators.
    return {};
}

}  // namespace kelvarn
