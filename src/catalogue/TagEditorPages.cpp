/*
 * Implements the tag editor's pages and the value rules behind them. ChoosePage maps a tag's
 * format to the page it is edited on. The helpers in between convert values both ways: KUID
 * completion, memo line endings, cleaning of combo entries, set checks, spin-field setup and
 * number formatting. Fillcombo fills combo and set lists from the source a spec names. bOKClick
 * runs ChoosePage again on the same record and language, so it reads the fields of the page that
 * was shown. It writes name, value and translation into the record; list pages return their rows
 * through GridToCsv instead of a value.
 */
#include "catalogue/TagEditorPages.h"

#include <algorithm>
#include <cmath>

#include "catalogue/ConfigPath.h"
#include "catalogue/SourceList.h"
#include "catalogue/Walnut.h"
#include "media/GridModel.h"
#include "shell/Files.h"
#include "shell/Macros.h"
#include "shell/PathText.h"
#include "shell/ProgramState.h"
#include "shell/Strings.h"
#include "shell/TagTypes.h"
#include "shell/Text.h"

namespace kelvarn {

namespace {


// One optional leading minus, then at least one digit and nothing else: "-12" passes, while "-",
// "" and " 12" fail, so callers trim first.
bool IsWholeNumber(std::string_view text) {
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Trims before parsing, so a spec field such as " 3.5 " still counts as given.
bool ParseNumber(std::string_view text, double& value) { return TryParseDouble(Trim(text), value); }

// Without the character the whole text comes back: CutBefore("a=b", '=') is "a", CutBefore("abc",
// '=') is "abc".
std::string CutBefore(std::string_view text, char c) {
    const std::size_t at = text.find(c);
    return std::string(at == std::string_view::npos ? text : text.substr(0, at));
}

bool LessIgnoringCase(const std::string& a, const std::string& b) { return LowerCase(a) < LowerCase(b); }

// Stable, so entries equal except for case, such as "Abc" and "abc", keep the order they were read
// in.
void SortIgnoringCase(std::vector<std::string>& list) { std::stable_sort(list.begin(), list.end(), LessIgnoringCase); }

}  // namespace

// An entry is a path of at least three parts whose second-to-last part is "string-table" in any
// case: "a\string-table\hello" is one, while "a\string-table" itself is not.
bool IsStringTableEntry(std::string_view path) {
    const std::string normal = NormaliseConfigPath(path);
    const TPathParts parts = SplitConfigPath(normal);
    return parts.count >= 3 && SameText(parts[parts.count - 2], "string-table");
}

// "a\string-table\hello" with "de" gives "string-table-de\hello"; "username" with "de" gives
// "username-de".
std::string CompanionLabel(std::string_view path, std::string_view name, std::string_view language) {
    if (IsStringTableEntry(path)) return "string-table-" + std::string(language) + "\\" + std::string(name);
    return std::string(name) + "-" + std::string(language);
}

// The format is lower-cased first, so "INT" and "int" map to the same type index.
int TagTypeOf(const TTagSpec& spec) { return TagTypeIndex(LowerCase(spec.Format)); }

TPagePlan ChoosePage(const TTagSpec& spec, std::string_view language) {
    TPagePlan plan;
    const int type = TagTypeOf(spec);
    // A translation field appears only when the spec is translatable and a language is set.
    const bool translated = spec.Translate && !language.empty();
    switch (type) {
        case ttContainer: plan.message = "Container name cannot be edited"; break;
        case ttKuidList: plan.page = TEditorPage::List; plan.size = 640281; break;
        case 3: case 4: case 5: case 6: case 7: case 8: case ttCameraList: plan.page = TEditorPage::List; break;
        case ttUserTable: plan.page = TEditorPage::UserTable; break;
        case ttUserTag: plan.page = TEditorPage::UserTag; break;
        case ttMemo:
            plan.page = TEditorPage::Memo;
            plan.translation = translated;
            if (translated) plan.size = 600270;
            break;
        case ttString: plan.page = TEditorPage::String; plan.translation = translated; break;
        case ttKuid: plan.page = TEditorPage::String; plan.charClass = ctKuid; break;
        case ttBool: plan.page = TEditorPage::Bool; plan.charClass = ctBool; break;
        case ttFile: case ttPoint: case ttEnum: plan.page = TEditorPage::Enum; break;
        case ttSet: plan.page = TEditorPage::Set; plan.size = 600302; break;
        case ttInt: case ttFloat:
            // Elements of zero or less counts as one element, so such an int or float gets the
            // single Number page.
            plan.elements = std::max(1, static_cast<int>(spec.Elements));
            if (plan.elements == 1) {
                plan.page = TEditorPage::Number;
            } else if (plan.elements <= kMaxNumberElements) {
                plan.page = TEditorPage::NumberList;
            } else {
                // More elements than the page has spin fields: every element stays editable as text.
                plan.page = TEditorPage::String;
                plan.charClass = type == ttInt ? ctIntList : ctFloatList;
            }
            break;
        case ttFloatList: plan.page = TEditorPage::String; plan.charClass = ctFloatList; break;
        // Colour tags go to the colour selector instead, so reaching this switch only yields a
        // message.
        case ttRgb: case ttRgba: case ttHls: plan.message = "Colour tags shouldn't get here"; break;
        // The message names the unknown format so it can be traced back to its spec.
        default: plan.message = "Editor.TagEditor NDF: " + spec.Format; break;
    }
    return plan;
}

// --- value rules

std::string CompleteKuid(std::string_view text, std::string_view userId, std::string_view currentKuidUser) {
    // Only a bare whole number is completed, and only when the user id is set and equals the
    // current KUID user: with both equal to 7, " 42" becomes "<kuid:7:42>". Any other text comes
    // back as typed, untrimmed.
    const std::string t = Trim(text);
    if (!IsWholeNumber(t) || userId.empty() || userId != currentKuidUser) return std::string(text);
    return "<kuid:" + std::string(userId) + ":" + t + ">";
}

// The same conversion as TextToMemo; both directions turn CR and CRLF into LF.
std::string MemoToText(std::string_view value) { return TextToMemo(value); }

std::string TextToMemo(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // "a\r\nb\rc" becomes "a\nb\nc"; a CRLF pair is consumed as one break and a lone LF is copied
    // as it is.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += '\n';
        } else {
            out += text[i];
        }
    }
    return out;
}

// An entry with '=' keeps everything before it, spaces included ("low speed=1" gives "low speed");
// otherwise the text before the first space is kept ("fast (default)" gives "fast").
std::string CleanEnumEntry(std::string_view entry) {
    if (entry.find('=') != std::string_view::npos) return CutBefore(entry, '=');
    return CutBefore(entry, ' ');
}

std::string CleanFileEntry(std::string_view entry, bool keepExtension) {
    // ".lm.txt" becomes ".lm" before the extension is dropped, so removing the extension acts on
    // ".lm" and not on ".txt".
    std::string text = ReplaceAllText(entry, ".lm.txt", ".lm");
    if (!keepExtension) text = RemoveFileExt(text);
    return text;
}

// Splits at '/' and ':' and keeps the last part ("a/b:c" gives "c"), or the part before a final
// "cull" in any case ("a/b/cull" gives "b"). A lone "cull" stays as it is.
std::string CleanPointEntry(std::string_view entry) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : entry) {
        if (c == '/' || c == ':') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    if (parts.size() > 1 && SameText(parts.back(), "cull")) return parts[parts.size() - 2];
    return parts.back();
}

// Only file, point and enum entries are cleaned; other types pass through unchanged.
std::string CleanEntry(int type, std::string_view entry, bool keepExtension) {
    switch (type) {
        case ttFile: return CleanFileEntry(entry, keepExtension);
        case ttPoint: return CleanPointEntry(entry);
        case ttEnum: return CleanEnumEntry(entry);
        default: return std::string(entry);
    }
}

std::string SetValueFromChecks(const std::vector<std::string>& items, const std::vector<bool>& checked,
                               std::string_view tagName) {
    // For category-region a checked first item makes the value "00", whatever else is checked.
    if (!items.empty() && !checked.empty() && checked[0] && SameText(tagName, "category-region")) return "00";
    std::string value;
    for (std::size_t i = 0; i < items.size() && i < checked.size(); ++i) {
        if (!checked[i]) continue;
        if (!value.empty()) value += ';';
        // Each checked item contributes the text before its first space, joined with ';': "AU
        // Australia" and "DE Germany" both checked give "AU;DE".
        value += CutBefore(items[i], ' ');
    }
    return value;
}

// The inverse of SetValueFromChecks: an item is checked when its key matches a trimmed part of the
// value, ignoring case. An item whose key is empty is never checked.
std::vector<bool> ChecksFromSetValue(const std::vector<std::string>& items, std::string_view value) {
    const std::vector<std::string> parts = SplitString(value, ";");
    std::vector<bool> checked(items.size(), false);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string key = CutBefore(items[i], ' ');
        checked[i] = std::any_of(parts.begin(), parts.end(),
                                 [&](const std::string& p) { return !key.empty() && SameText(Trim(p), key); });
    }
    return checked;
}

// Trims the parts, drops empty parts and case-insensitive duplicates (keeping the first spelling),
// then sorts ignoring case: " b;A;;a " gives "A;b".
std::string NormaliseSetValue(std::string_view value) {
    std::vector<std::string> items;
    for (const std::string& part : SplitString(value, ";")) {
        std::string item = Trim(part);
        if (item.empty()) continue;
        if (std::none_of(items.begin(), items.end(), [&](const std::string& i) { return SameText(i, item); }))
            items.push_back(std::move(item));
    }
    SortIgnoringCase(items);
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ";") + item;
    return out;
}

std::string SaveSetToIni(TProgramState& state, std::string_view source, std::string_view value,
                         const std::vector<std::string>& items, bool saveToIni, std::string& error) {
    error.clear();
    const std::string normal = NormaliseSetValue(value);
    // Only a list read from a settings section goes back there: a file or the tags.xml is no section.
    if (!saveToIni || source.size() < 2 || source.front() != '@') return normal;
    const std::string section(source.substr(1));
    TMemIni& ini = state.Settings();
    // A union: keys already there keep their values; the new ones come with an empty value.
    auto add = [&](const std::string& key) {
        const std::string k = Trim(key);
        // Empty keys, keys containing '=' and keys the section already holds are skipped, so
        // existing values are never overwritten.
        if (k.empty() || k.find('=') != std::string::npos || ini.ValueExists(section, k)) return;
        ini.WriteString(section, k, "");
    };
    for (const std::string& item : SplitString(normal, ";")) add(item);
    for (const std::string& item : items) add(item);
    // A failed file update is reported through `error`, but the normalised value is still
    // returned.
    error = ini.UpdateFile();
    return normal;
}

// '0' and '1' set the value directly and space toggles it ("1" gives "0", anything else gives
// "1"); any other key leaves the value as it is.
std::string BoolFieldKey(std::string_view value, char32_t key) {
    if (key == U'0') return "0";
    if (key == U'1') return "1";
    if (key == U' ') return value == "1" ? "0" : "1";
    return std::string(value);
}

// --- numbers

std::string FormatNumber(double value, bool isInt, int decimals) {
    // Ints are rounded half away from zero and shown without decimals; floats get 0 to 15
    // decimals. For example, -0.004 with 2 decimals formats as "-0.00", and the sign is then
    // removed.
    std::string text = isInt ? std::to_string(std::llround(value)) : FormatDouble(value, std::clamp(decimals, 0, 15));
    // "-0.00" reads as a sign the value does not have.
    if (!text.empty() && text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

// Formats with three decimals, then strips trailing zeros and a bare point: 0.5 gives "0.5" and 10
// gives "10".
std::string StepText(double step) {
    std::string text = FormatDouble(step, 3);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

TNumberSetup NumberSetup(const TTagSpec& spec, std::string_view value, bool list) {
    TNumberSetup s;
    s.isInt = TagTypeOf(spec) == ttInt;
    double min = 0, max = 0, step = 1, precision = 0;
    const bool hasMin = ParseNumber(spec.Min, min), hasMax = ParseNumber(spec.Max, max);
    s.min = hasMin ? min : 0;
    s.max = hasMax ? max : 0;
    // Limits apply only when a bound parses and min < max: Max "10" alone gives a limited range of
    // 0..10, while Min "5" alone gives 5..0 and is not limited.
    s.limited = (hasMin || hasMax) && s.min < s.max;
    // A missing, zero or negative Step leaves s.step as TNumberSetup starts it.
    if (ParseNumber(spec.Step, step) && step > 0) s.step = step;
    if (s.isInt) {
        s.decimals = 0;
    } else if (ParseNumber(spec.Precision, precision) && precision >= 0) {
        s.decimals = std::min(static_cast<int>(precision), 15);
    } else {
        s.decimals = list ? 1 : 2;
    }
    // A blank value starts the fields from the spec's Default.
    s.start = Trim(value).empty() ? spec.Default : std::string(value);
    if (list) {
        // The element count is clamped to 1..kMaxNumberElements, and resize pads with empty
        // strings or drops extras: "1,2" with Elements 3 gives "1", "2", "".
        const int count = std::clamp(static_cast<int>(spec.Elements), 1, kMaxNumberElements);
        std::vector<std::string> parts = SplitString(s.start, ",");
        parts.resize(static_cast<std::size_t>(count));
        for (auto& p : parts) p = Trim(p);
        s.elements = std::move(parts);
        s.stepLabel = "\xC2\xB1" + StepText(s.step);
    } else {
        s.stepLabel = spec.Units + " \xC2\xB1" + StepText(s.step);
    }
    return s;
}

// Ints and text that does not parse are copied trimmed. A float is rounded to seven significant
// digits first: 123.456789 has scale 10^4, becomes 123.4568, and prints as "123.46" with 2
// decimals.
std::string NumberListText(const std::vector<std::string>& elements, bool isInt, int decimals) {
    std::string out;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i) out += ',';
        double v = 0;
        if (isInt || !ParseNumber(elements[i], v)) {
            out += Trim(elements[i]);
            continue;
        }
        // Seven significant digits, then the decimals asked for.
        if (v != 0) {
            const double scale = std::pow(10.0, 6 - static_cast<int>(std::floor(std::log10(std::fabs(v)))));
            v = std::round(v * scale) / scale;
        }
        out += FormatNumber(v, false, decimals);
    }
    return out;
}

// Untouched starting elements are kept exactly as written, apart from trimming. A changed element,
// or one past the starting list, takes its typed text when there is any and otherwise the
// formatted spin value. The result always has current.size() elements.
std::string EditedNumberList(const std::vector<std::string>& starting, const std::vector<std::string>& current,
                             const std::vector<bool>& changed, bool isInt, int decimals,
                             const std::vector<std::string>& typed) {
    std::string out;
    for (std::size_t i = 0; i < current.size(); ++i) {
        if (i) out += ',';
        const bool kept = i < starting.size() && (i >= changed.size() || !changed[i]);
        if (kept)
            out += Trim(starting[i]);
        else if (i < typed.size() && !Trim(typed[i]).empty())
            out += Trim(typed[i]);
        else
            out += NumberListText({current[i]}, isInt, decimals);
    }
    return out;
}

// A left click multiplies the step by ten and any other click divides it by ten, clamped to
// 1..1000 for ints and 0.001..1000 for floats: an int step of 1 divided by ten stays 1.
double StepAfterClick(double step, bool leftClick, bool isInt) {
    step = leftClick ? step * 10 : step / 10;
    return std::clamp(step, isInt ? 1.0 : 0.001, 1000.0);
}

// --- lists

std::vector<std::string> GridToCsv(const GridModel& grid) {
    std::vector<std::string> rows;
    for (int r = GridModel::kFixedRows; r < grid.RowCount(); ++r) {
        std::vector<std::string> cells;
        int last = -1;
        for (int c = GridModel::kFixedCols; c < grid.ColCount(); ++c) {
            std::string cell = grid.Cell(c, r);
            if (Trim(cell).empty()) cell.clear();
            else last = static_cast<int>(cells.size());
            cells.push_back(std::move(cell));
        }
        if (last < 0) continue;
        // Inner empty cells stay in place: dropping them would move a value into the name column or
        // shift a camera-list's numbers.
        cells.resize(static_cast<std::size_t>(last) + 1);
        rows.push_back(JoinCsvLine(cells));
    }
    return rows;
}

std::string Fillcombo(const TProgramState& state, const TTagSpec& spec, std::string_view assetFolder,
                      const TFillSources& sources, std::vector<std::string>& list) {
    list.clear();
    // An empty Source counts as "?". The first character picks the origin, and only an unknown one
    // returns an error text; every filled list is sorted ignoring case.
    const std::string source = spec.Source.empty() ? std::string("?") : spec.Source;
    const std::string rest = source.substr(1);
    switch (source.front()) {
        case '$':
            // "$kind" lists the asset kinds from tags.xml; any other "$name" lists the child
            // elements that name selects.
            if (SameText(rest, "kind")) {
                std::string error;
                const auto tags = TTagsXml::Load(ExpandMacros(state, "%bin%\\tags.xml"), error);
                if (tags) list = tags->AssetKinds();
            } else {
                TWalnut::ListChildElements(ExpandMacros(state, "%bin%\\tags.xml"), rest, list);
            }
            break;
        case '%': {
            std::string file;
            // With %trainz% in the source, each install-folder macro is tried in turn until a file
            // exists; without it, only the expanded path is tried once.
            for (std::string_view folder : {"%trainz%", "%2010%", "%2009%", "%TC%", "%2006%"}) {
                const std::string name = ReplaceAllText(source, "%trainz%", folder);
                file = ResolvePathIgnoreCase(ExpandMacros(state, name));
                if (!file.empty() && FileExists(file)) break;
                file.clear();
                if (!ContainsText(source, "%trainz%")) break;
            }
            DecodedText text;
            // A missing file or a failed read leaves the list empty; blank lines are dropped.
            if (!file.empty() && ReadTextFile(file, text, kMaxSourceFileBytes).empty()) {
                for (std::string& line : SplitLines(text.text))
                    if (!line.empty()) list.push_back(std::move(line));
            }
            break;
        }
        case '+':
            if (sources.ConfigList) sources.ConfigList(rest, list);
            break;
        case '.': list = sources.Prepared; break;
        // Only file-format specs with an asset folder get a list: the files under it that match
        // Mask ("*.*" by default), as relative paths with backslashes, without their extension
        // unless Ext is set.
        case '?': {
            if (!SameText(spec.Format, "file") || assetFolder.empty()) break;
            std::vector<std::string> files;
            const std::string mask = spec.Mask.empty() ? std::string("*.*") : spec.Mask;
            FindFilesRecursive(std::string(assetFolder) + "\\*.*", mask, files);
            const std::string prefix = PathString(FsPath(assetFolder));
            for (const std::string& f : files) {
                std::string relative = PathString(FsPath(f));
                if (relative.size() > prefix.size() && StartsWithText(relative, prefix))
                    relative = TrimLeft(relative.substr(prefix.size()));
                while (!relative.empty() && IsPathSeparator(relative.front())) relative.erase(0, 1);
                std::replace(relative.begin(), relative.end(), '/', '\\');
                list.push_back(spec.Ext ? relative : RemoveFileExt(relative));
            }
            break;
        }
        case '@': state.Settings().ReadSection(rest, list); break;
        default: return "Editor.Fillcombo: unknown source: " + source;
    }
    SortIgnoringCase(list);
    return {};
}

// A set list is filled from the same sources as a combo.
std::string FillSetList(const TProgramState& state, const TTagSpec& spec, std::string_view assetFolder,
                        const TFillSources& sources, std::vector<std::string>& list) {
    return Fillcombo(state, spec, assetFolder, sources, list);
}

// --- OK

void bOKClick(TTagSpec& record, const TPageFields& fields, std::string_view language, std::string_view userId,
              std::string_view currentKuidUser, std::vector<std::string>& csvList) {
    const int type = TagTypeOf(record);
    const TPagePlan plan = ChoosePage(record, language);
    // Set, Number and NumberList pages that were left unchanged write this value back, so an
    // untouched value is never reformatted.
    const std::string original = record.Value;

    std::string stringValue = fields.StringValue;
    if (type == ttKuid) stringValue = CompleteKuid(stringValue, userId, currentKuidUser);

    // The name comes from IDCombo for types up to ttIdentifier and for any type outside the ranges
    // below. User tables and user tags take it from TagValue. Memo to hls types prefer TagValue
    // and fall back to IDCombo when it is empty.
    if (type >= 1 && type <= ttIdentifier) record.Name = fields.IDCombo;
    else if (type == ttUserTable || type == ttUserTag) record.Name = fields.TagValue;
    else if (type >= ttMemo && type <= ttHls) record.Name = !fields.TagValue.empty() ? fields.TagValue : fields.IDCombo;
    else record.Name = fields.IDCombo;

    // Without a translation page both companion fields are cleared, so the record carries no
    // translation to write.
    if (plan.translation) {
        record.CompanionName = CompanionLabel(record.Path, record.Name, language);
        // The single-line translation wins; otherwise the big field's line endings are normalised.
        record.CompanionValue = !fields.TranslateValue.empty() ? fields.TranslateValue
                                                               : TextToMemo(fields.BigTranslateValue);
    } else {
        record.CompanionName.clear();
        record.CompanionValue.clear();
    }

    switch (plan.page) {
        case TEditorPage::Message:
            // The message page edits nothing; a colour tag that reaches OK keeps its text field.
            if (IsColourType(type)) record.Value = stringValue;
            break;
        case TEditorPage::List:
        // List and user-table pages carry their rows in csvList, so the value itself is left
        // empty.
        case TEditorPage::UserTable: record.Value.clear(); break;
        case TEditorPage::UserTag:
            // The single-line text wins; otherwise the memo text is used with LF line endings.
            record.Value = !stringValue.empty() ? stringValue : TextToMemo(fields.BigStringValue);
            break;
        case TEditorPage::Memo: record.Value = TextToMemo(fields.BigStringValue); break;
        case TEditorPage::String:
        case TEditorPage::Bool: record.Value = stringValue; break;
        case TEditorPage::Enum: record.Value = fields.EnumCombo; break;
        case TEditorPage::Set: record.Value = fields.SetChanged ? NormaliseSetValue(fields.SetValue) : original; break;
        case TEditorPage::Number: record.Value = fields.NumberChanged ? fields.NumberValue : original; break;
        case TEditorPage::NumberList: record.Value = fields.NListChanged ? fields.NListValue : original; break;
    }
    if (type == ttContainer) record.Value.clear();

    // For list types csvList is always cleared, and refilled only when the grid was modified and
    // is present, so an untouched table returns no rows.
    if (IsListType(type)) {
        csvList.clear();
        if (fields.GridModified && fields.Grid) csvList = GridToCsv(*fields.Grid);
    }
}

}  // namespace kelvarn
