#include "app/ui/StatusLineLabel.h"

#include <gtest/gtest.h>

#include <string>

#include "app/catalog/CatalogTestSupport.h"

namespace {

// A text too long for its room ends with "..." after a whole word, never inside one.
TEST(StatusLineLabelTest, ATextTooLongEndsAtAWord)
{
    const struct {
        const char* text;
        int32_t room;  // characters that fit
        const char* shown;
    } cases[] = {
        {"Waiting...", 10, "Waiting..."},
        {"Install finished: some parts are missing", 23, "Install finished:..."},
        {"Install finished: some parts are missing", 38, "Install finished: some parts are..."},
        {"Install finished: some parts are missing", 40, "Install finished: some parts are missing"},
        {"Install  finished:   some", 23, "Install  finished:..."},        // the blanks before the cut go
        {"      Installed v1.0 (manual)", 23, "      Installed v1.0..."},  // leading blanks are no word
        {"      Installed v1.0 (manual)", 20, "      Installed..."},
        {"Downloading", 5, "..."},  // not even the first word
        {"Downloading", 2, "..."},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        const YString shown = ShortenAtWord(Y(c.text), [&](const YString& t) { return t.Length() <= c.room; });
        EXPECT_EQ(U(shown), c.shown) << c.text << " in " << c.room;
    }
}

}  // namespace
