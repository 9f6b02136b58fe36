// Access keys of menu items: the character after a single "&" in a caption ("&&" shows an ampersand)
// is the key that, with Alt or in an open menu, chooses the item. Every menu of the program gives
// each of its items one, and no two items of one menu the same.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvarn {

// The caption's access key in lower case, or 0 when it has none.
char AccessKeyOf(std::string_view caption);

// The captions of one menu, in order, each with an access key no other item of the menu has. A key
// the caption marks itself stays unless an earlier item holds it (then the mark goes). A caption
// without one takes a free letter or digit of its own, the first of a word before the others; one
// whose letters and digits are all taken is left without. Empty captions (separators) stay empty.
std::vector<std::string> GiveAccessKeys(const std::vector<std::string>& captions);

// The caption as the menu shows it: the key's mark removed, "&&" as "&".
std::string ShownCaption(std::string_view caption);

}  // namespace kelvarn
