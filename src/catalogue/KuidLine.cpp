#include "catalogue/KuidLine.h"

#include <cstdio>
#include <memory>

#include "catalogue/ConfigReader.h"
#include "catalogue/OutlineNode.h"
#include "shell/Files.h"
#include "shell/PathText.h"
#include "shell/Strings.h"
#include "shell/Text.h"

namespace kelvarn {

namespace {

// KUIDs are ASCII; anything else in the piece is taken by the line rule (UTF-8, else Windows-1252).
// A piece of a line is never taken for a file of its own: it may hold a NUL, but it is no UTF-16.
std::string Decoded(std::string_view piece) {
    return LowerCase(IsValidUtf8(piece) ? std::string(piece) : Windows1252ToUtf8(piece));
}

// A config in UTF-16, with or without its mark: its lines are found in the text it decodes to, not
// in its bytes, where every other byte of a line is a NUL. Files of one- or two-byte text hold no
// NUL, so the head of the file tells.
bool MayBeUtf16(std::string_view head) {
    head = head.substr(0, 64);
    return head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF") || head.find('\0') != std::string_view::npos;
}

bool HoldsKuidMention(std::string_view line) {
    const std::string lowered = LowerCase(line);
    return lowered.find("kuid") != std::string::npos && lowered.find("<kuid") != std::string::npos;
}

// The KUID text of the first line that mentions a KUID.
std::string FirstKuidMention(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        if (const std::string_view line = text.substr(start, end - start); HoldsKuidMention(line))
            return KuidTextOfLine(line);
        start = end + 1;
    }
    return {};
}

// As much of the file as the cap allows: the whole of a config, the head of anything larger.
bool ReadHead(const std::string& file, std::string& bytes) {
    if (ReadFileBytes(file, bytes, kKuidReadCap).empty()) return true;
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    const std::unique_ptr<std::FILE, Closer> f(std::fopen(NativePath(file).c_str(), "rb"));
    if (!f) return false;
    bytes.resize(kKuidReadCap);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f.get()));
    return true;
}

}  // namespace

std::string KuidTextOfLine(std::string_view line) {
    const std::size_t lt = line.find('<');
    if (lt == std::string_view::npos) return {};
    const std::size_t gt = line.find('>', lt);
    if (gt != std::string_view::npos) return Decoded(line.substr(lt, gt - lt + 1));
    return Decoded(Trim(Unquote(line.substr(lt))));
}

const TOutlineNode* AssetKuidNode(const TOutlineNode* root) {
    if (!root) return nullptr;
    for (std::size_t i = 0; i < root->ChildCount(); ++i)
        if (root->Child(i)->NameIs(kAssetKuidName)) return root->Child(i);
    return nullptr;
}

std::string KuidTextOfConfig(std::string_view bytes) {
    // Read as the outline reads it, repairs and all; nobody is told of them here.
    TConfigReader reader;
    std::string text;
    if (reader.LoadConfigBytes(bytes, "kuid") && reader.TopLevelText(kAssetKuidName, text)) return KuidTextOfLine(text);
    if (MayBeUtf16(bytes)) {
        const DecodedText decoded = DecodeText(bytes);
        if (IsUtf16(decoded.encoding)) return FirstKuidMention(decoded.text);
    }
    return FirstKuidMention(bytes);
}

std::string ReadKuidText(const std::string& configFile) {
    std::string bytes;
    if (!ReadHead(configFile, bytes)) return {};
    return KuidTextOfConfig(bytes);
}

}  // namespace kelvarn
