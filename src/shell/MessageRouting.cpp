/*
 * Sorts incoming messages into routes by their code and text, turns status text into a target
 * number and text, maps each target to a status-bar panel and its shown text, and builds the
 * window caption from the active build's name. RouteMessage only classifies. ParseStatusText,
 * StatusPanelFor and StatusPanelText each take one step from status text to panel text.
 */
#include "shell/MessageRouting.h"

#include <cctype>

#include "shell/Macros.h"
#include "shell/ProgramState.h"
#include "shell/Strings.h"
#include "shell/Text.h"

namespace kelvarn {

TRoute RouteMessage(int code, std::string_view text) {
    TRoute route;
    // A "-CMP" prefix wins over any code. The folder is what follows the first five characters, so
    // "-CMP C:\x" gives "C:\x". A blank or missing folder is ignored.
    if (StartsWith(text, "-CMP")) {
        route.folder = text.size() > 5 ? std::string(text.substr(5)) : std::string();
        route.kind = Trim(route.folder).empty() ? TRouteKind::Ignored : TRouteKind::LoadFolder;
        return route;
    }
    if (code == 2) {
        route.kind = TRouteKind::Status;
    } else if (code == 3) {
        route.kind = TRouteKind::Ignored;
    } else if (code >= 1000 && code < 3000) {
        // Codes 1000 to 2999 with no text only refresh a menu's state; with text they are
        // commands.
        route.kind = text.empty() ? TRouteKind::MenuState : TRouteKind::Command;
        // The group's hundred: 1500 and 1550 both update the Help menu.
        route.group = code / 100 * 100;
    } else {
        // Every other code goes to a callback, including 0, 1 and negative codes.
        route.kind = TRouteKind::Callback;
    }
    return route;
}

std::optional<TStatusText> ParseStatusText(std::string_view text) {
    // With no bar, `bar` is npos, so the whole text is the number and the status text stays empty.
    const std::size_t bar = text.find('|');
    long long target = 0;
    const std::string_view number = text.substr(0, bar);
    // Only a plain decimal number names a target ("$10" or "0x2" would be hexadecimal to TryParseInt).
    if (number.empty()) return std::nullopt;
    for (std::size_t i = 0; i < number.size(); ++i)
        if (!(std::isdigit(static_cast<unsigned char>(number[i])) || (i == 0 && number[i] == '-' && number.size() > 1)))
            return std::nullopt;
    // At most nine characters keeps the value inside int: "999999999" and "-99999999" both fit, so
    // the cast below cannot overflow.
    if (number.size() > 9 || !TryParseInt(number, target)) return std::nullopt;
    TStatusText status;
    status.target = static_cast<int>(target);
    if (bar != std::string_view::npos) status.text = std::string(text.substr(bar + 1));
    return status;
}

// Targets 2, 3 and 4 go to panels out of order (2 goes to panel 4). Any unknown target gives -1.
int StatusPanelFor(int target) {
    switch (target) {
        case 0: return 0;
        case 1: return 1;
        case 2: return 4;
        case 3: return 2;
        case 4: return 3;
        default: return -1;
    }
}

std::string StatusPanelText(int target, std::string_view text) {
    if (target == 2) {
        // Target 2 shows only what comes before the first "@". With no "@" the whole text stays.
        std::string_view kept = text.substr(0, text.find('@'));
        if (kept == "*Error*") return "Tag error report";
        return std::string(kept);
    }
    if (target == 4) return UpperCase(text);
    return std::string(text);
}

std::string CaptionText(const TProgramState& state, std::string_view text) {
    // The build's name is empty when the Builds section does not list it. Only this prefix goes
    // through macro expansion.
    const std::string name = state.Settings().ReadString("Builds", FormatBuild(state.ActiveBuild()), "");
    const std::string shown = text.empty() ? std::string(kTagline) : std::string(text);
    // The text is the asset folder: a name on disk, whose percent signs are no macros.
    return ExpandMacros(state, " Kelvarn  [Version: " + name + "]  ") + shown;
}

}  // namespace kelvarn
