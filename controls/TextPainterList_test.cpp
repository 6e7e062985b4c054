#include "controls/TextPainterList.h"

#include <gtest/gtest.h>

#include "graphics/text/TextPainterPtr.h"

namespace {

// The two entry layouts in use: the painter first (axis labels), the painter after two words
// (selector sections).
struct Label {
    YTextPainterPtr painter;
    double value = 0;
};
struct Section {
    int64_t words[2] = {};
    YTextPainterPtr painter;
    int32_t firstItem = 0;
};

template <class Entry>
class TextPainterListTest : public testing::Test {
};

using EntryTypes = testing::Types<Label, Section>;
TYPED_TEST_SUITE(TextPainterListTest, EntryTypes);

}  // namespace

TYPED_TEST(TextPainterListTest, ClearReleasesPaintersAndHonoursTheModes)
{
    YTextPainterPtr shared = MakeTextPainter("0 dB", TextLayout::Left);
    {
        // Deleting: the entries go, the painters only lose this list's references.
        TextPainterList<TypeParam> list;
        for (int i = 0; i < 3; ++i) {
            auto* entry = new TypeParam;
            entry->painter = shared;
            list.Add(entry);
        }
        EXPECT_EQ(shared.GetReferenceCount(), 4);
        list.Clear({.keepObjects = false, .freeStorage = false});
        EXPECT_EQ(shared.GetReferenceCount(), 1);
        EXPECT_EQ(list.count, 0);
        EXPECT_NE(list.data, nullptr);  // storage and capacity stay for reuse
        EXPECT_EQ(list.capacity, 4);
        list.Clear({});
        EXPECT_EQ(list.data, nullptr);
        EXPECT_EQ(list.capacity, 0);
    }
    {
        // Detaching: the entries stay alive for the caller.
        TextPainterList<TypeParam> list;
        auto* kept = new TypeParam;
        kept->painter = shared;
        list.Add(kept);
        list.Add(nullptr);
        list.Clear({.keepObjects = true, .freeStorage = true});
        EXPECT_EQ(list.count, 0);
        EXPECT_EQ(list.data, nullptr);
        EXPECT_EQ(shared.GetReferenceCount(), 2);
        delete kept;
    }
    TextPainterList<TypeParam> empty;
    empty.count = 0;
    empty.Clear({});
    EXPECT_EQ(empty.count, 0);
    EXPECT_EQ(shared.GetReferenceCount(), 1);
}
