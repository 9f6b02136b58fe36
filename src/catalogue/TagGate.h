// The one check every write of a tag into a config passes before anything is applied, whichever way
// it comes in (the outline's commands, the editor's pages, the tag list, paste, new and cloned assets,
// scripts and repairs): a name is judged as it will be written, after the program's own changes to
// it, and beside the names already there without regard to case, since two such names are one tag to
// the simulator; an address is taken whole or refused.
#pragma once

#include <string>
#include <string_view>

namespace kelvarn {

class TOutlineDocument;
class TOutlineNode;

// What the way in that writes a tag is made for.
enum class TTagDoor {
    Add,     // puts in a tag that is not there: one already there by that name is refused
    Set,     // sets the value of the tag of that name, which is made when it is missing
    Rename,  // gives a node a name: another node there by that name is refused
};

// The name as the writer writes it: blanks, tabs and "=" as "_", braces as parentheses, cut to 255
// characters, byte-order marks in front of it dropped.
std::string WrittenTagName(std::string_view name);

// Why a name cannot be written, judged as it will be written; empty when it can. Refused: an empty
// name (also one that is empty once a byte-order mark is gone), a line break or another control
// character, a double quote, a backslash (a config path would split it) and a leading ";" (the line
// would be a comment, which is not saved).
std::string TagNameRefusal(std::string_view name);

// Are the two names one tag in the file: the same as written, ignoring case?
bool SameTagName(std::string_view a, std::string_view b);

// The first child of `container`, other than `self`, whose name is `name` as written, ignoring case.
TOutlineNode* ChildNamed(const TOutlineNode* container, std::string_view name, const TOutlineNode* self = nullptr);

// The gate's answer for one name.
struct TTagVerdict {
    std::string refusal;               // empty: the write may go ahead
    std::string name;                  // the name as it will be written
    TOutlineNode* existing = nullptr;  // the tag of that name there: what Set sets, or what is in the way
    bool Refused() const { return !refusal.empty(); }
};

// The gate: `name` going into `container` (null for a container that is still to be made) through a
// door of the given kind; `self` is the node a rename renames. A name the node already has as
// written is kept as it stands, whatever it holds. In the way of an Add or a Rename: "Tag already
// exists: " and the path of the tag there.
TTagVerdict CheckTagName(const TOutlineDocument& document, const TOutlineNode* container, std::string_view name,
                         TTagDoor door, const TOutlineNode* self = nullptr);

// "Tag already exists: " and the node's config path.
std::string TagExistsRefusal(const TOutlineDocument& document, const TOutlineNode* existing);

// Why a config path cannot address a tag: more parts than a path has (deeper than 25 levels, which
// would be cut and land on another tag) or an empty part. The message names the path; empty when the
// path is whole.
std::string ConfigPathRefusal(std::string_view path);

}  // namespace kelvarn
