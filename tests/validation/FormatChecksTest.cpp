// The value checks by format: each a table of value -> message.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/AssetPages.h"
#include "support/TestSupport.h"
#include "validation/FormatChecks.h"

namespace kelvarn {
namespace {

struct Case {
    const char* value;
    const char* message;
};

// Runs every case through the check with EXPECT_EQ, so a wrong row is reported and the remaining
// rows still run. Each failure names the table (`what`) and the value. Check may be any callable
// that takes a const char*; the lambdas below take std::string_view, which converts from it.
template <typename Check>
void ExpectMessages(const char* what, Check check, std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(check(c.value), c.message) << what << ": " << c.value;
}

// A string must be wrapped in one pair of double quotes at its ends. Two quotes alone are an
// accepted empty string, but a lone quote counts as a missing closing quote. A quote anywhere
// else, doubled quotes inside included, is an embedded quote: "ab\"c" gets that message, while
// "abc\"" gets "Opening quote missing".
TEST(FormatChecks, QuotedStrings) {
    ExpectMessages("string", CheckQuotedString,
                   {{"\"abc\"", ""},
                    {"\"\"", ""},
                    {"abc", "Value is not quoted"},
                    {"", "Value is not quoted"},
                    {"\"abc", "Closing quote missing"},
                    {"\"", "Closing quote missing"},
                    {"abc\"", "Opening quote missing"},
                    {"ab\"c", "Value has embedded quotes"},
                    {"x\"abc\"", "Value has embedded quotes"},
                    {"\"abc\"x", "Value has embedded quotes"},
                    {"\"a\"b\"", "Value has embedded quotes"},
                    {"\"a\"\"b\"", "Value has embedded quotes"}});
}

// Both the <kuid:a:b> and <kuid2:a:b:c> forms are accepted, with the prefix in any case, but
// <nullkuid> is accepted only in lower case. A zero first or second number is refused, while a
// zero third number is allowed, and negatives pass. The numbers must fit a signed 32-bit int:
// 2147483647 passes, 2147483648 fails. A quoted value gets its own message, and an empty one gets
// "No value supplied".
TEST(FormatChecks, Kuids) {
    ExpectMessages("kuid", CheckKuid,
                   {{"<kuid:1234:5678>", ""},
                    {"<kuid2:1234:5678:2>", ""},
                    {"<kuid:-3:10060>", ""},
                    {"<nullkuid>", ""},
                    {"<kuid:2147483647:1>", ""},
                    {"", "No value supplied"},
                    {"\"<kuid:1:2>\"", "Kuid values must not be quoted"},
                    {"<kuid:0:5678>", "Invalid kuid format"},
                    {"<kuid:1234:0>", "Invalid kuid format"},
                    {"<kuid2:1:2:0>", ""},
                    {"<KUID2:520252:100102:0>", ""},
                    {"<KUID:1234:5678>", ""},
                    {"<Kuid2:1:2:3>", ""},
                    {"<KUID2:0:2:0>", "Invalid kuid format"},
                    {"<kuid2:1:2:x>", "Invalid kuid format"},
                    {"<kuid2:1:2>", "Invalid kuid format"},
                    {"<kuid:1:2:3>", "Invalid kuid format"},
                    {"<kuid:a:2>", "Invalid kuid format"},
                    {"<kuid:1:2", "Invalid kuid format"},
                    {"kuid:1:2>", "Invalid kuid format"},
                    {"<NULLKUID>", "Invalid kuid format"},
                    {"<kuid:2147483648:1>", "Invalid kuid format"},
                    {"1234", "Invalid kuid format"}});
}

// A new or cloned asset gets only a KUID validation then accepts for its kuid tag: the pages and the
// check judge by one rule.
TEST(FormatChecks, TheNewAndClonePagesTakeTheKuidsValidationTakes) {
    test::TempDir dir;
    // The folder exists before the loop, so the kuid is the only input that changes between
    // iterations.
    std::filesystem::create_directories(dir / "assets");
    const char* kuids[] = {"<kuid:1234:5678>", "<kuid2:1234:5678:2>", "<kuid:-3:10060>", "<kuid:-1:2>", "<kuid:0:0>",
                           "<kuid:0:5678>",    "<kuid:1234:0>",       "<kuid2:1:2:0>",   "<KUID:1:2>",  "<KUID2:0:2:0>",
                           "<kuid2:1:2:x>",    "<kuid2:1:2>",         "<kuid:1:2:3>",    "<kuid:a:2>",  "<kuid:1:2",
                           "kuid:1:2>",        "<NULLKUID>",          "<kuid:2147483647:1>", "<kuid:2147483648:1>",
                           "<kuid:-2147483648:1>", "<kuid2:1:2:-1>",  "<kuid: 1 :2>",    "\"<kuid:1:2>\"", "<>", "<:>"};
    for (const char* kuid : kuids) {
        const bool valid = CheckKuid(kuid).empty();
        // Each page must enable its action exactly when CheckKuid returns no message for the kuid.
        EXPECT_EQ(NewPageCheck({{"scenery"}, kuid, "scenery", dir / "assets", "new"}, "").enabled, valid) << kuid;
        EXPECT_EQ(ClonePageCheck({kuid, "me", dir / "assets", "copy", "", ""}, "", dir / "elsewhere").enabled, valid) << kuid;
    }
    // The null KUID is a valid value of a kuid tag, but no asset's own.
    EXPECT_EQ(CheckKuid("<nullkuid>"), "");
    // Only the new-asset page is checked against the null kuid here.
    EXPECT_FALSE(NewPageCheck({{"scenery"}, "<nullkuid>", "scenery", dir / "assets", "new"}, "").enabled);
}

// Only "0" and "1" pass. A quoted value gets the quoting message, and when it is also ill-formed
// both messages are joined by ", ", the format message first.
TEST(FormatChecks, Booleans) {
    ExpectMessages("bool", CheckBool,
                   {{"0", ""},
                    {"1", ""},
                    {"2", "Invalid boolean format"},
                    {"yes", "Invalid boolean format"},
                    {"", "Invalid boolean format"},
                    {"\"1\"", "Boolean values must not be quoted"},
                    {"\"2\"", "Invalid boolean format, Boolean values must not be quoted"}});
}

// The second argument of CheckInt is the number of comma-separated elements expected. Blanks
// around an element are tolerated, and the range is that of a signed 32-bit int. Hex, decimals and
// a leading "$" are format errors. The count message shows the expected count, not the count
// found: "1,2" checked for 1 element reports "(1)".
TEST(FormatChecks, Integers) {
    const auto one = [](std::string_view v) { return CheckInt(v, 1); };
    const auto three = [](std::string_view v) { return CheckInt(v, 3); };
    ExpectMessages("int", one,
                   {{"5", ""},
                    {"-12", ""},
                    {" 7 ", ""},
                    {"2147483647", ""},
                    {"-2147483648", ""},
                    {"2147483648", "Invalid integer format"},
                    {"99999999999", "Invalid integer format"},
                    {"1.5", "Invalid integer format"},
                    {"0x10", "Invalid integer format"},
                    {"$10", "Invalid integer format"},
                    {"", "No value supplied"},
                    {"\"5\"", "Integer values must not be quoted"},
                    {"1,2", "Incorrect number of elements (1)"}});
    // Too few and too many elements both report the expected "(3)". An empty element, as in
    // "1,,3", is a format error rather than a count error.
    ExpectMessages("int,3", three,
                   {{"1,2,3", ""},
                    {" 1 , 2 ,3", ""},
                    {"1,2", "Incorrect number of elements (3)"},
                    {"1,2,3,4", "Incorrect number of elements (3)"},
                    {"1,x,3", "Invalid integer format"},
                    {"1,,3", "Invalid integer format"}});
}

// Exponent notation such as "1e3" passes but "nan" does not. Since the comma separates elements,
// "1,5" is two elements, and checked for one it fails on the count.
TEST(FormatChecks, FloatsAndFloatLists) {
    const auto one = [](std::string_view v) { return CheckFloat(v, 1); };
    const auto two = [](std::string_view v) { return CheckFloat(v, 2); };
    ExpectMessages("float", one,
                   {{"1.5", ""},
                    {"-0.25", ""},
                    {"3", ""},
                    {"1e3", ""},
                    {" 2.0 ", ""},
                    {"abc", "Invalid floating point format"},
                    {"nan", "Invalid floating point format"},
                    {"", "No value supplied"},
                    {"\"1.0\"", "Floating point values must not be quoted"},
                    // "." is the decimal separator: a comma makes two elements
                    {"1,5", "Incorrect number of elements (1)"}});
    ExpectMessages("float,2", two, {{"0.5,1", ""}, {"0.5", "Incorrect number of elements (2)"}});
    // A float list takes any number of elements, one included. An empty value here is a format
    // error rather than "No value supplied", and so is an empty element between commas.
    ExpectMessages("floatlist", CheckFloatList,
                   {{"1,2.5,3", ""},
                    {"7", ""},
                    {"", "Invalid floating point format"},
                    {"1,,2", "Invalid floating point format"},
                    {"1,b", "Invalid floating point format"},
                    {"\"1\"", "Floating point values must not be quoted"}});
}

// Each element must be an integer from 0 to 255. A non-numeric element gets the same range message
// as an out-of-range one. The count message carries no number, unlike the integer one; 3 elements
// are asked for RGB and 4 for RGBA.
TEST(FormatChecks, Colours) {
    const auto rgb = [](std::string_view v) { return CheckColour(v, 3); };
    const auto rgba = [](std::string_view v) { return CheckColour(v, 4); };
    ExpectMessages("rgb", rgb,
                   {{"255,0,128", ""},
                    {"0, 0, 0", ""},
                    {"256,0,0", "Colour elements should be between 0 and 255"},
                    {"300,0,0", "Colour elements should be between 0 and 255"},
                    {"-1,0,0", "Colour elements should be between 0 and 255"},
                    {"a,0,0", "Colour elements should be between 0 and 255"},
                    {"1,2", "Incorrect number of elements"},
                    {"\"1,2,3\"", "Colour values must not be quoted"}});
    ExpectMessages("rgba", rgba, {{"1,2,3,4", ""}, {"1,2,3", "Incorrect number of elements"}});
}

TEST(FormatChecks, Options) {
    // An option is a name optionally followed by "=" or a blank and more text. Only the name is
    // matched, ignoring case and the option's own leading blanks.
    const std::vector<std::string> options = {"2.5=2006", "AU Australia", "  gb", "US"};
    struct Item {
        const char* value;
        bool matches;
    } items[] = {{"2.5", true}, {"au", true}, {"AU", true}, {"gb", true}, {"us", true},
                 {"2006", false}, {"Australia", false}, {"", false}, {" us", false}};
    for (const Item& i : items) EXPECT_EQ(MatchSetItems(i.value, options), i.matches) << i.value;
    // OptionName gives the part before "=", or the whole text when there is no "=".
    EXPECT_EQ(OptionName("2.9=2009"), "2.9");
    EXPECT_EQ(OptionName("1950s"), "1950s");
    // An empty value matches nothing, not even an empty option.
    EXPECT_FALSE(MatchesOption("", {""}));
}

}  // namespace
}  // namespace kelvarn
