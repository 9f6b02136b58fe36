#include <gtest/gtest.h>

#include <set>

#include "shell/AccessKeys.h"

namespace kelvarn {
namespace {

using Captions = std::vector<std::string>;

TEST(AccessKeys, DesignedKeysStayAndTheOthersTakeAFreeOne) {
    // A word's first letter first; "&&" is an ampersand, never a key; a separator stays one.
    EXPECT_EQ(GiveAccessKeys({"&Repair Textures", "Repair Audio Files", "", "Find && Replace", "Update User Tags"}),
              (Captions{"&Repair Textures", "Repair &Audio Files", "", "&Find && Replace", "&Update User Tags"}));
    // Every word's first letter taken: another letter of the caption.
    EXPECT_EQ(GiveAccessKeys({"&Update", "Update Username"}), (Captions{"&Update", "U&pdate Username"}));
    // Keys compare without case; digits count.
    EXPECT_EQ(GiveAccessKeys({"&Copy", "copy", "2.5 2006"}), (Captions{"&Copy", "c&opy", "&2.5 2006"}));
}

TEST(AccessKeys, AKeyTwoItemsMarkGoesToTheFirst) {
    EXPECT_EQ(GiveAccessKeys({"&Open", "&Open Folder", "&Paste"}), (Captions{"&Open", "Open &Folder", "&Paste"}));
    // A key marked after "&&" is still the caption's.
    EXPECT_EQ(AccessKeyOf("Salt && &Pepper"), 'p');
    EXPECT_EQ(AccessKeyOf("Salt && Pepper"), '\0');
    EXPECT_EQ(AccessKeyOf("&"), '\0');
}

TEST(AccessKeys, ACaptionWithNothingFreeGoesWithout) {
    EXPECT_EQ(GiveAccessKeys({"&Ab", "&ba", "ab", "..."}), (Captions{"&Ab", "&ba", "ab", "..."}));
    // Letters outside ASCII are no keys; the ASCII ones of the caption are.
    EXPECT_EQ(GiveAccessKeys({"Öffnen"}), Captions{"Ö&ffnen"});
    // Many items: each key once, and the later ones take what is left.
    Captions many;
    for (int i = 0; i < 60; ++i) many.push_back("Item " + std::to_string(i));
    const Captions keyed = GiveAccessKeys(many);
    std::set<char> keys;
    int without = 0;
    for (const std::string& caption : keyed) {
        const char key = AccessKeyOf(caption);
        if (key == '\0') ++without;
        else EXPECT_TRUE(keys.insert(key).second) << caption;
    }
    EXPECT_EQ(keys.size(), 14u);  // i, t, e, m and the ten digits
    EXPECT_EQ(without, 46);
}

TEST(AccessKeys, ShownCaptionsLoseTheMarkOnly) {
    EXPECT_EQ(ShownCaption("&Find && Replace"), "Find & Replace");
    EXPECT_EQ(ShownCaption("U&pdate"), "Update");
    EXPECT_EQ(ShownCaption("Salt &&"), "Salt &");
    EXPECT_EQ(ShownCaption("50%"), "50%");
}

}  // namespace
}  // namespace kelvarn
