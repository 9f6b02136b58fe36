#include "catalogue/TagGate.h"

#include <algorithm>

#include "catalogue/ConfigPath.h"
#include "catalogue/ConfigReader.h"
#include "catalogue/OutlineDocument.h"
#include "catalogue/TagSpec.h"
#include "shell/Strings.h"
#include "shell/Text.h"

namespace kelvarn {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A byte the one line of a node cannot carry: a line break, a NUL or another control character (a
// tab is written as "_" in a name).
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20; }

bool ChangedInWriting(char c) { return c == ' ' || c == '\t' || c == '{' || c == '}' || c == '='; }

// The name as written, compared: lower case.
std::string NameKey(std::string_view name) { return LowerCase(WrittenTagName(name)); }

}  // namespace

std::string WrittenTagName(std::string_view name) {
    // Most names pass unchanged: no copy of the library's searches for them.
    std::string out;
    if (std::none_of(name.begin(), name.end(), ChangedInWriting) && name.size() <= kSpecTextField)
        out.assign(name);
    else
        // A brace would become structure at the next load and a blank or tab would end the name there;
        // an "=" would split it, giving the rest to the value. A cut name loses what its cut leaves at
        // the end that a name cannot end with, as a name read back would.
        out = TrimRight(CutField(
            ProtectBraces(ReplaceChar(ReplaceChar(ReplaceChar(name, '\t', '_'), ' ', '_'), '=', '_')), kSpecTextField));
    // An invisible byte-order mark that begins a name would, at the start of the file, read back as the
    // file's mark and leave the line without its name.
    while (out.starts_with(kByteOrderMark)) out.erase(0, kByteOrderMark.size());
    return out;
}

std::string TagNameRefusal(std::string_view name) {
    const std::string written = WrittenTagName(name);
    if (written.empty()) return "Tags cannot be empty";
    // A line break would end the line there and make the rest a tag of its own at the next load.
    if (std::any_of(written.begin(), written.end(), IsControl))
        return "Tag names cannot hold line breaks or control characters";
    if (written.front() == ';') return "Tag names cannot begin with ;";
    // The reader ends a name at a quote's value, and the value kinds drop quotes: the name would not
    // come back as it was given.
    if (written.find('"') != std::string::npos) return "Tag names cannot hold a double quote: " + written;
    if (written.find('\\') != std::string::npos) return "Tag names cannot hold \"\\\": " + written;
    return {};
}

bool SameTagName(std::string_view a, std::string_view b) {
    // The usual case first: plain names of the same spelling.
    if (a == b && std::none_of(a.begin(), a.end(), ChangedInWriting)) return true;
    return NameKey(a) == NameKey(b);
}

TOutlineNode* ChildNamed(const TOutlineNode* container, std::string_view name, const TOutlineNode* self) {
    if (!container) return nullptr;
    const std::string key = NameKey(name);
    if (key.empty()) return nullptr;
    for (std::size_t i = 0; i < container->ChildCount(); ++i) {
        TOutlineNode* child = container->Child(i);
        if (child == self) continue;
        const std::string written = child->WrittenName();
        if (written.size() == key.size() && LowerCase(written) == key) return child;
    }
    return nullptr;
}

std::string TagExistsRefusal(const TOutlineDocument& document, const TOutlineNode* existing) {
    return "Tag already exists: " + document.NodePath(existing);
}

TTagVerdict CheckTagName(const TOutlineDocument& document, const TOutlineNode* container, std::string_view name,
                         TTagDoor door, const TOutlineNode* self) {
    TTagVerdict verdict;
    // A node that keeps its own name keeps it as it stands: only a name that comes in is judged.
    if (self && self->WrittenName() == name) {
        verdict.name = std::string(name);
        if (door == TTagDoor::Set) verdict.existing = const_cast<TOutlineNode*>(self);
        return verdict;
    }
    verdict.name = WrittenTagName(name);
    verdict.existing = ChildNamed(container, verdict.name, door == TTagDoor::Rename ? self : nullptr);
    if (verdict.existing && door != TTagDoor::Set) {
        verdict.refusal = TagExistsRefusal(document, verdict.existing);
        return verdict;
    }
    // The tag there is set and keeps its name.
    if (verdict.existing) {
        verdict.name = verdict.existing->WrittenName();
        return verdict;
    }
    verdict.refusal = TagNameRefusal(verdict.name);
    return verdict;
}

std::string ConfigPathRefusal(std::string_view path) {
    if (path.empty()) return {};
    std::string normal = NormaliseConfigPath(path);
    if (normal.back() == '\\') normal.pop_back();
    const std::size_t parts = static_cast<std::size_t>(std::count(normal.begin(), normal.end(), '\\')) + 1;
    if (parts > kMaxPathParts)
        return "Config path has more than " + std::to_string(kMaxPathParts) + " parts: " + std::string(path);
    if (normal.find("\\\\") != std::string::npos) return "Invalid config path: " + std::string(path);
    return {};
}

}  // namespace kelvarn
