#include "shell/AccessKeys.h"

#include <cstddef>
#include <set>

namespace kelvarn {

namespace {

bool IsKeyCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The position of the mark ("&") of the caption's key, or npos.
std::size_t MarkAt(std::string_view caption) {
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] != '&') return i;
        ++i;  // "&&" is an ampersand
    }
    return std::string_view::npos;
}

// The caption's characters as shown, by their positions in the caption (marks and the first "&" of
// each "&&" left out).
std::vector<std::size_t> ShownPositions(std::string_view caption) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        out.push_back(i);
    }
    return out;
}

}  // namespace

char AccessKeyOf(std::string_view caption) {
    const std::size_t mark = MarkAt(caption);
    return mark == std::string_view::npos ? '\0' : Lower(caption[mark + 1]);
}

std::string ShownCaption(std::string_view caption) {
    std::string out;
    for (std::size_t i : ShownPositions(caption)) out += caption[i];
    return out;
}

std::vector<std::string> GiveAccessKeys(const std::vector<std::string>& captions) {
    std::vector<std::string> out = captions;
    std::set<char> taken;
    // The keys the captions mark themselves, first come first served.
    for (std::string& caption : out) {
        const std::size_t mark = MarkAt(caption);
        if (mark == std::string::npos) continue;
        if (!taken.insert(Lower(caption[mark + 1])).second) caption.erase(mark, 1);
    }
    for (std::string& caption : out) {
        if (caption.empty() || MarkAt(caption) != std::string::npos) continue;
        const std::vector<std::size_t> shown = ShownPositions(caption);
        std::size_t chosen = std::string::npos;
        // A word's first letter or digit, then any other.
        for (int pass = 0; pass < 2 && chosen == std::string::npos; ++pass)
            for (std::size_t n = 0; n < shown.size(); ++n) {
                const char c = caption[shown[n]];
                if (!IsKeyCharacter(c) || taken.count(Lower(c))) continue;
                const bool wordStart = n == 0 || !IsKeyCharacter(caption[shown[n - 1]]);
                if (pass == 0 && !wordStart) continue;
                chosen = shown[n];
                break;
            }
        if (chosen == std::string::npos) continue;
        taken.insert(Lower(caption[chosen]));
        caption.insert(chosen, 1, '&');
    }
    return out;
}

}  // namespace kelvarn
