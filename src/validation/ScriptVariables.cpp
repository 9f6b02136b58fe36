// The "^" variables of script parameters.
#include <algorithm>

#include "shell/CloneNumber.h"
#include "shell/Macros.h"
#include "shell/PathText.h"
#include "shell/ProgramState.h"
#include "shell/SettingsKeys.h"
#include "shell/Strings.h"
#include "validation/ScriptLists.h"
#include "validation/ScriptUnit.h"

namespace kelvarn {

namespace {

// Bytes of the UTF-8 character starting at `at`.
std::size_t CharLength(std::string_view text, std::size_t at) {
    // Counts the lead byte plus the continuation bytes (10xxxxxx) that follow it, with at most 4
    // in total, stopping at the end of the text. For example, "é" is the bytes C3 A9, so the count
    // is 2.
    std::size_t n = 1;
    while (at + n < text.size() && n < 4 && (static_cast<unsigned char>(text[at + n]) & 0xC0) == 0x80) ++n;
    return n;
}

// Field `n` (from 1) of the attachment-point data "x,y,z,rx,ry,rz,name".
std::string PointField(const std::string& data, int n) {
    // Fields are split on commas, so n = 1 gives x and n = 7 gives the name.
    TTokens fields;
    SplitByCharSet(data, fields, ",");
    return fields[static_cast<std::size_t>(n - 1)];
}

}  // namespace

// A parameter with no '^' is left untouched and gives no error.
std::string TScriptUnit::ExpandVariables(std::string& parameter, TScriptVars& vars) {
    if (parameter.find('^') == std::string::npos) return {};
    const int line = vars.LineIndex + 1;
    // Item variables are valid only inside an active for-each whose item index points into Items.
    // Anywhere else, each of them is reported as an error and expands to nothing.
    const bool looping = vars.ForEachActive > 0 && vars.ItemIndex >= 0 &&
                         static_cast<std::size_t>(vars.ItemIndex) < vars.Items.size();
    const std::string item = looping ? vars.Items[static_cast<std::size_t>(vars.ItemIndex)] : std::string();
    // A file item is a shown path; what lies below the asset folder keeps the backslashes of a name in
    // the asset (scripts write ^F and ^d into configs).
    const std::string folderPrefix = ShownPath(ExcludeTrailingSeparator(assetFolder_) + "\\");
    std::string kuid;  // one new KUID per parameter, however often it asks
    std::vector<std::string> reported;
    std::string lastError;
    std::string out;
    const std::string& in = parameter;

    // Each distinct variable is reported at most once per parameter, however often it appears.
    // Messages start with '.', so the Silent setting hides them, but lastError still returns the
    // latest one.
    auto fail = [&](const std::string& pair, std::string message) {
        if (std::find(reported.begin(), reported.end(), pair) != reported.end()) return;
        reported.push_back(pair);
        LogMessage(line, message);
        lastError = std::move(message);
    };

    std::size_t i = 0;
    while (i < in.size()) {
        const std::size_t caret = in.find('^', i);
        if (caret == std::string::npos) {
            out.append(in, i, std::string::npos);
            break;
        }
        out.append(in, i, caret - i);
        // A caret at the very end has no variable after it. It is reported along with the text
        // expanded so far, and expansion stops.
        if (caret + 1 == in.size()) {
            fail("^", ".Error expanding variable: " + out + "^");
            break;
        }
        // The pair takes the whole UTF-8 character after the caret. An unknown multibyte character
        // is therefore reported and skipped whole, not cut in half.
        const std::size_t length = CharLength(in, caret + 1);
        const std::string pair = in.substr(caret, 1 + length);
        i = caret + 1 + length;
        const char c = in[caret + 1];
        if (c >= '0' && c <= '9') {
            out += vars.Memory[static_cast<std::size_t>(c - '0')];
        } else if (std::string_view("DdFfIV").find(c) != std::string_view::npos) {
            if (!looping) {
                fail(pair, ".Error expanding variable " + pair + ": " + pair);
                continue;
            }
            const std::string shown = ShownPath(item);
            // below is the item relative to the asset folder, with '/' turned into '\'. When the
            // prefix is absent, the size does not change, so the item is used as given. For
            // example, with folder C:\a and item C:\a\tex\x.tga, ^F gives "tex\x.tga" and ^f gives
            // "tex\x".
            std::string below = ReplaceFirstText(shown, folderPrefix, "");
            below = below.size() != shown.size() ? ReplaceChar(below, '/', '\\') : item;
            switch (c) {
                case 'D': out += ExtractFilePath(item); break;
                case 'd': out += ExtractFilePath(below); break;
                case 'F': out += below; break;
                case 'f': out += RemoveFileExt(below); break;
                case 'I': out += std::to_string(vars.ItemIndex); break;
                default: out += item; break;
            }
        } else if (c == 'T') {
            out += std::to_string(vars.ItemCount);
        } else if (c == 'K') {
            // The KUID is made at the first ^K only, so every ^K in one parameter expands to the
            // same value. The next parameter takes a new number.
            if (kuid.empty()) {
                // Taken from the settings file as Clone takes it: no other copy of the program gets it.
                const TCloneNumber next = TakeCloneNumber(state_.Settings(), 8000);
                if (!next.error.empty()) fail(pair, ".Error expanding variable " + pair + ": " + next.error);
                kuid = "<kuid:" + ExpandMacros(state_, "%userid%") + ":" + std::to_string(next.number) + ">";
            }
            out += kuid;
        } else if (c == 'L') {
            out += ReadSetting(state_.Settings(), keys::Language);
        } else if (c == 'U') {
            out += ReadSetting(state_.Settings(), keys::InfoUrl);
        } else if (std::string_view("XYZxyzP").find(c) != std::string_view::npos) {
            // The position in "XYZxyzP" plus one is the field number: X is field 1 and P is field
            // 7, the point's name.
            out += PointField(vars.PointData, static_cast<int>(std::string_view("XYZxyzP").find(c)) + 1);
        } else {
            fail(pair, ".Error expanding variable: " + pair);
        }
        // The output is cut to the limit and the rest of the parameter is dropped. The empty pair
        // means the length message is reported only once.
        if (out.size() > kMaxParameterBytes) {
            out.resize(kMaxParameterBytes);
            fail("", ".Error expanding variable: parameter too long");
            break;
        }
    }
    // The parameter is always replaced, even with a partial result when expansion stopped early.
    parameter = std::move(out);
    return lastError;
}

}  // namespace kelvarn
