/*
 * Checks the fields of the editor's new-asset and clone pages in a fixed order and returns the
 * first failure as a TPageCheck. The order is: identity fields present, KUID text acceptable,
 * location valid, then folder name valid. NewKuidExit completes a bare positive number into a full
 * KUID with the user's id. FolderNameValid builds its target with PageTarget, so the path it
 * checks is the one the pages make.
 */
#include "catalogue/AssetPages.h"

#include <filesystem>
#include <system_error>

#include "catalogue/AssetCatalogue.h"
#include "catalogue/KuidValidity.h"
#include "catalogue/TagSpec.h"
#include "shell/Files.h"
#include "shell/PathText.h"
#include "shell/ProgramState.h"
#include "shell/SettingsKeys.h"
#include "shell/Text.h"

namespace kelvarn {

namespace {

// Only an optional minus and at most 18 digits reach TryParseInt, so the value always fits a long
// long. "+5", " 5" and "1e3" are refused, and "-0" gives 0.
bool IsInteger(std::string_view text, long long& value) {
    if (text.empty()) return false;
    const std::string_view digits = text.front() == '-' ? text.substr(1) : text;
    if (digits.empty() || digits.size() > 18) return false;
    for (char c : digits)
        if (c < '0' || c > '9') return false;
    return TryParseInt(text, value);
}

// A leading separator, or ':' as second character ("C:x" as well as "C:\x"), marks the name
// absolute, and such a name is refused rather than joined to the location.
bool IsAbsoluteName(std::string_view name) {
    if (!name.empty() && IsPathSeparator(name.front())) return true;
    return name.size() >= 2 && name[1] == ':';  // a drive
}

// The path with links and "." or ".." resolved as far as it exists, for comparing two folders.
std::string Canonical(std::string_view path) {
    // When resolving fails, the native form of the text is compared instead, so the check still
    // runs.
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::weakly_canonical(FsPath(path), ec);
    return ec ? NativePath(path) : PathString(p);
}

// What is wrong with a KUID field's text, empty when nothing is. It goes into the new config as it
// stands: a KUID validation accepts that names an asset, holding no byte that could end the line it
// is written on. A number from 1 up is completed into the user's KUID when the field is left and at
// OK, and the KUID it makes is judged then.
std::string KuidFieldFault(std::string_view text) {
    // Run on the untrimmed text, so a control character at either end is caught too.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20)
            return std::string(kInvalidKuid) + "it holds a line break or another control character";
    const std::string kuid = Trim(text);
    long long number = 0;
    // A positive integer passes unjudged here: "42" passes, while "0" and "-3" fall through to
    // FindKuidFault.
    if (IsInteger(kuid, number) && number >= 1) return {};
    if (kuid == kNullKuid) return std::string(kInvalidKuid) + std::string(kNullKuid) + " names no asset";
    const TKuidFault fault = FindKuidFault(kuid);
    return fault == TKuidFault::None ? std::string() : std::string(kInvalidKuid) + DescribeKuidFault(fault);
}

}  // namespace

std::string NewKuidExit(std::string_view text, std::string_view userId) {
    long long number = 0;
    const std::string trimmed = Trim(text);
    // Text that is not completed comes back untrimmed. Completed text is built from the parsed
    // number, so " 007 " with id "123" becomes "<kuid:123:7>".
    if (userId.empty() || !IsInteger(trimmed, number) || number < 1) return std::string(text);
    return "<kuid:" + std::string(userId) + ":" + std::to_string(number) + ">";
}

bool LocationValid(std::string_view location, std::string_view backupFolder) {
    if (Trim(location).empty() || !DirectoryExists(location)) return false;
    const std::string native = NativePath(location);
    // The raw text is checked for "\editing" and the native form for "/editing", both as
    // substrings.
    if (ContainsText(location, "\\editing") || ContainsText(native, "/editing")) return false;
    const std::string backup = ExcludeTrailingSeparator(NativePath(backupFolder));
    // An empty backup folder skips this check; otherwise the folder without its trailing separator
    // is sought within the location.
    if (!backup.empty() && ContainsText(native, backup)) return false;
    // A location holding config.txt is itself an asset folder and is refused.
    return FindFileIgnoreCase(location, "config.txt").empty();
}

std::string PageTarget(std::string_view location, std::string_view name) {
    std::string target(location);
    // A separator is added only when the location lacks one: "C:\a\" with "b" gives "C:\a\b". An
    // empty location gives the bare name.
    if (!target.empty() && !IsPathSeparator(target.back()))
        target += static_cast<char>(std::filesystem::path::preferred_separator);
    return target + std::string(name);
}

bool FolderNameValid(std::string_view location, std::string_view name, std::string_view source) {
    if (Trim(name).empty() || IsAbsoluteName(name)) return false;
    std::size_t start = 0;
    // The "<=" lets a separator at the end yield a final empty part, so "a/" is refused, as is
    // "a//b".
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !IsPathSeparator(name[end])) ++end;
        const std::string part = Trim(name.substr(start, end - start));
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    const std::string target = PageTarget(location, name);
    if (PathExists(target)) return false;
    // Both sides are canonical, so a link or ".." cannot hide that the target lies inside the
    // source.
    if (!source.empty() && PathBelow(Canonical(target), Canonical(source))) return false;
    return true;
}

TPageCheck NewPageCheck(const TNewAssetFields& fields, std::string_view backupFolder) {
    if (Trim(fields.kuid).empty() || fields.kind.empty()) return {false, std::string(kNewIdentityReason)};
    if (std::string fault = KuidFieldFault(fields.kuid); !fault.empty()) return {false, std::move(fault)};
    if (!LocationValid(fields.location, backupFolder)) return {false, std::string(kLocationReason)};
    if (!FolderNameValid(fields.location, fields.folderName)) return {false, std::string(kFolderNameReason)};
    return {true, {}};
}

TPageCheck ClonePageCheck(const TCloneFields& fields, std::string_view backupFolder, std::string_view source) {
    if (Trim(fields.kuid).empty() || Trim(fields.username).empty()) return {false, std::string(kCloneIdentityReason)};
    if (std::string fault = KuidFieldFault(fields.kuid); !fault.empty()) return {false, std::move(fault)};
    if (!LocationValid(fields.location, backupFolder)) return {false, std::string(kLocationReason)};
    if (!FolderNameValid(fields.location, fields.name, source)) return {false, std::string(kFolderNameReason)};
    return {true, {}};
}

}  // namespace kelvarn
