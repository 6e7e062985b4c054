/*
 * Turns a text into the index of the equal name in a fixed table, ignoring case. Build picks how
 * many leading characters the hash reads and fills two flat arrays of n slots, in which names of
 * the same home slot form a chain. FindHashed follows the chain of the key's home slot, while
 * FindLinear scans the names and needs no Build. In both, Equals decides; the hash just chooses
 * where to look, so names and keys must be hashed alike. In the tables below, a name's position is
 * the number that a search returns.
 */
#include "core/KeywordSwitch.h"

#include "core/CharFold.h"

#include <climits>
#include <cstring>

namespace {

// The factor grows with the position, so the order of the characters counts: "ab" yields the terms
// 97*5 = 485 and 98*6 = 588, "ba" yields 490 and 582. The product is formed unsigned, where
// overflow wraps and is well defined.
inline uint32_t HashTerm(int32_t c, int32_t i) noexcept
{
    // One comparison covers 65 to 90. Below 65 the difference is negative and wraps to a large
    // 16-bit value: 64 - 65 becomes 65535. Thus 'A' becomes 97, the same as 'a', and other
    // characters pass unchanged.
    if (static_cast<uint16_t>(c - 65) < 26)
        c += 32;
    // The low byte is read as signed, so 0xE9 counts as -23 whether it arrived as a negative char
    // or as the 16-bit 0x00E9. Wide characters lose their high byte here. Two that then agree
    // merely share a slot, and Equals tells them apart.
    int32_t b = static_cast<int8_t>(static_cast<uint8_t>(c & 0xFF));
    return static_cast<uint32_t>(b) * static_cast<uint32_t>(i + 5);
}

// A text shorter than the prefix is hashed whole, and an empty one keeps the starting value 1. For
// "no", a prefix of 1 gives 1 ^ 550 = 551, and a prefix of 2 gives 551 ^ 666 = 189.
inline uint32_t HashBytes(const char* text, int32_t length, int32_t prefixLength) noexcept
{
    int32_t n = length < prefixLength ? length : prefixLength;
    uint32_t h = 1;
    for (int32_t i = 0; i < n; ++i)
        h ^= HashTerm(static_cast<signed char>(text[i]), i);
    return h;
}

// It does not matter which case the folding returns for an ASCII letter, since HashTerm lowers
// capitals afterwards. So a wide "NO" reaches the same 189 as the narrow name "no" with a prefix
// of 2, and finds the same slot.
inline uint32_t HashWide(const char16_t* text, int32_t length, int32_t prefixLength) noexcept
{
    int32_t n = length < prefixLength ? length : prefixLength;
    uint32_t h = 1;
    for (int32_t i = 0; i < n; ++i)
        h ^= HashTerm(FoldCharacter(text[i]), i);
    return h;
}

}  // namespace

// A key may be stored as 8-bit literal or as wide text, while the table names are plain char. Both
// branches therefore have to agree on ASCII text; a change to one loop or its starting value must
// be made to the other too.
uint32_t KeywordHash(const YString& text, int32_t prefixLength) noexcept
{
    if (const char* literal = text.LiteralChars())
        return HashBytes(literal, text.Length(), prefixLength);
    return HashWide(text.WideChars(), text.Length(), prefixLength);
}

uint32_t KeywordHash(const char* text, int32_t prefixLength) noexcept
{
    // A null table entry hashes like an empty text. Build can thus place it like any other name,
    // without a special case.
    if (text == nullptr)
        return 1;
    return HashBytes(text, static_cast<int32_t>(std::strlen(text)), prefixLength);
}

namespace KeywordSwitchDetail {

// Folding maps one character to one character, so equal texts have equal lengths; comparing
// exactly `length` characters also keeps a zero inside the key from ending the comparison.
bool Equals(const YString& key, const char* name) noexcept
{
    // A null entry equals no key, not even the empty one, so a gap in a table is not returned as a
    // result.
    if (name == nullptr)
        return false;
    const int32_t length = static_cast<int32_t>(std::strlen(name));
    // This keeps "no" from matching "notice". It also means that the comparisons below, which run
    // over `length` characters, stay within both texts.
    if (key.Length() != length)
        return false;
    // Two empty texts are equal without a look at their characters.
    if (length == 0)
        return true;
    if (const char* literal = key.LiteralChars())
        return CompareNoCase(literal, name, length) == 0;
    return CompareNoCase(key.WideChars(), name, length) == 0;
}

// Returns the lowest matching index, or -1. It also works for n = 0, which FindHashed cannot take
// because it divides by n.
int32_t FindLinear(const char* const* names, int32_t n, const YString& key) noexcept
{
    for (int32_t j = 0; j < n; ++j)
        if (Equals(key, names[j]))
            return j;
    return -1;
}

// Needs n of at least 1 and the slotName, slotNext and prefixLength that Build produced for the
// same names and the same n. Another prefix length would send the key to a different home slot,
// and names that are present would be missed.
int32_t FindHashed(const char* const* names, int32_t n, const int32_t* slotName, const int32_t* slotNext,
                   int32_t prefixLength, const YString& key) noexcept
{
    // The remainder is taken unsigned. A hash above INT32_MAX would turn negative as int32_t and
    // could give a negative slot.
    int32_t s = static_cast<int32_t>(KeywordHash(key, prefixLength) % static_cast<uint32_t>(n));
    for (;;) {
        int32_t j = slotName[s];
        // The start slot may hold a name displaced from another home. The walk then follows the
        // rest of that foreign chain, which costs a few comparisons but cannot give a wrong match,
        // since whole names are compared. After Build each slot holds a name, so j is a valid
        // index.
        if (Equals(key, names[j]))
            return j;
        s = slotNext[s];
        // The value n is no slot number and marks the end of a chain. Build links each displaced
        // slot in once, so a chain has no cycle and the loop ends.
        if (s == n)
            return -1;
    }
}

// The caller provides slotName and slotNext with n elements each, and n must be at least 1. The
// work has two stages: try prefix lengths by counting names per slot, then place the names with
// the chosen length. The outcome depends on the names and their order alone.
void Build(const char* const* names, int32_t n, int32_t* slotName, int32_t* slotNext, int32_t& prefixLength) noexcept
{
    // Scratch on the stack: tables are small and the build must not allocate.
    int32_t* counts = static_cast<int32_t*>(__builtin_alloca(sizeof(int32_t) * size_t(n)));
    // Memory from alloca is not cleared and is gone on return. Hence counts is zeroed for each
    // trial prefix, taken before the placement, and placed is written for each name in the first
    // pass before the second pass reads it.
    bool* taken = static_cast<bool*>(__builtin_alloca(sizeof(bool) * size_t(n)));
    bool* placed = static_cast<bool*>(__builtin_alloca(sizeof(bool) * size_t(n)));

    int32_t longest = 0;
    for (int32_t j = 0; j < n; ++j) {
        // strlen does not accept null, so a null entry counts as length 0. The longest name bounds
        // the trials below, as a prefix beyond it would change no hash.
        int32_t len = names[j] != nullptr ? static_cast<int32_t>(std::strlen(names[j])) : 0;
        if (len > longest)
            longest = len;
    }

    // Choose the prefix: fewest collisions times the longest chain, preferring short prefixes;
    // a prefix whose chains are all shorter than 3 is taken at once.
    prefixLength = 1;
    // If no name has a character, the trials are skipped and the prefix stays 1; the names then
    // all hash to 1 and form one chain.
    int32_t bestL = 1;
    bool takenAtOnce = false;
    if (longest >= 1) {
        int32_t best = INT32_MAX;
        for (int32_t L = 1; L <= longest; ++L) {
            // Stored in the output right away, so that leaving the loop early keeps this length.
            prefixLength = L;
            for (int32_t s = 0; s < n; ++s)
                counts[s] = 0;
            for (int32_t j = 0; j < n; ++j)
                ++counts[KeywordHash(names[j], L) % static_cast<uint32_t>(n)];
            int32_t longestChain = 0;
            int32_t sum = 0;
            for (int32_t s = 0; s < n; ++s) {
                if (counts[s] > longestChain)
                    longestChain = counts[s];
                // An empty slot counts as 1, like a slot with one name, so that sum - n is the
                // number of names beyond the first in their slots. Counts of 0, 2, 0, 0, 3 give 8
                // - 5 = 3 collisions.
                sum += counts[s] > 1 ? counts[s] : 1;
            }
            int32_t collisions = sum - n;
            int32_t cost = collisions * longestChain;
            // A longer prefix has to save more than its own length, because the stored value
            // carries just a quarter of the earlier length. After a cost of 9 at length 1, best is
            // 9 + 1/4 = 9 in integers; a cost of 4 at length 2 gives 6 and wins. An equal cost at
            // a greater length does not.
            if (cost + L < best) {
                // Tested only for a prefix that has just beaten the best value, so short chains
                // alone are not enough. Length 1 gets here in any case, as best starts at
                // INT32_MAX.
                if (longestChain < 3) {
                    takenAtOnce = true;
                    break;
                }
                bestL = L;
                best = cost + L / 4;
            }
        }
    }
    // When the loop runs to its end, prefixLength holds the last length tried, so the best one has
    // to be put back. After an early exit it is already right, while bestL is still an older
    // candidate.
    if (!takenAtOnce)
        prefixLength = bestL;

    // Placement: each name's home slot is its hash modulo n. First pass: the lowest-index
    // name of each home takes it. Second pass: the others take free slots from a forward-only
    // cursor and are linked in right behind their home slot.
    for (int32_t s = 0; s < n; ++s) {
        // Each slot starts as a chain of its own, with n as the end mark. The 0 in slotName is a
        // placeholder: n names go into n slots, so each gets overwritten.
        slotNext[s] = n;
        slotName[s] = 0;
        taken[s] = false;
    }
    for (int32_t j = 0; j < n; ++j) {
        // Must stay the same formula as in FindHashed, with the final prefix length. Trial counts
        // from other lengths say nothing about this slot.
        int32_t home = static_cast<int32_t>(KeywordHash(names[j], prefixLength) % static_cast<uint32_t>(n));
        placed[j] = false;
        // All homes are settled before any displaced name is put down. In a single pass a
        // displaced name could occupy the home of a later one, whose chain would then no longer
        // begin at its home slot.
        if (!taken[home]) {
            slotName[home] = j;
            taken[home] = true;
            placed[j] = true;
        }
    }
    int32_t cursor = 0;
    for (int32_t j = 0; j < n; ++j) {
        if (placed[j])
            continue;
        int32_t home = static_cast<int32_t>(KeywordHash(names[j], prefixLength) % static_cast<uint32_t>(n));
        // There are as many free slots as names still to place, so the cursor finds one before it
        // reaches n. It need not go back, since no slot is released.
        while (taken[cursor])
            ++cursor;
        int32_t f = cursor;
        taken[f] = true;
        // The new slot must take over the old successor before the home slot points to it. In the
        // opposite order it would point to itself, and a search would not end. As each name goes
        // in right behind the home, displaced names stand in reverse index order, so of two equal
        // displaced names the later one would be found first.
        slotNext[f] = slotNext[home];
        slotNext[home] = f;
        slotName[f] = j;
    }
}

}  // namespace KeywordSwitchDetail

// ---------------------------------------------------------------------------------------
// The program's keyword tables
// ---------------------------------------------------------------------------------------

const char* const EnvelopeSmoothingNames[2] = {"Mode 1", "Mode 2"};
const char* const SignalGeneratorModeNames[2] = {"Normal", "Harmonics"};
// The same word may stand in several tables, as "Normal" does, because each table has its own
// switch and its own numbering.
const char* const EnvelopeDataNames[3] = {"Normal", "Drawing", "Bells"};
const char* const HarmonicsAnalysisNames[3] = {"Quick", "Accurate by detection", "Accurate by pitch"};
// With one letter, all three names fall into slot 2: two collisions times a chain of 3 cost 6.
// With two letters the hashes are 223, 944 and 881, which modulo 3 give slots 1, 2 and 2. The
// longest chain is now 2, so the prefix length becomes 2.
const char* const VerticalAlignmentNames[3] = {"Top", "Center", "Bottom"};
const char* const HorizontalAlignmentNames[3] = {"Left", "Center", "Right"};
// One letter is enough here: "off" and "on" share home 2 and "grayed" has home 1, so no chain
// reaches 3. "on" is moved to slot 0 behind "off". A search for "ON" starts at slot 2, rejects
// "off" by its length, goes on to slot 0 and returns 1.
const char* const CheckBoxStateNames[3] = {"off", "on", "grayed"};
const char* const BrightnessModeNames[3] = {"Full brightness", "Linear brightness", "Brightness only saturated"};
const char* const ThreadPriorityNames[7] = {"Idle", "Lowest", "Low", "Normal", "High", "Highest", "Critical"};
// The four corners agree in six letters, so any prefix up to 6 leaves a chain of at least 4 and
// cannot end the trials early. The digit in seventh place is what tells their hashes apart.
const char* const CornerLayoutNames[8] = {"corner0", "corner1", "corner2", "corner3", "left", "top", "right", "bottom"};
const char* const GradientDirectionNames[8] = {
    "Vertical",   "Vertical inverted",   "Vertical double",   "Vertical double inverted",
    "Horizontal", "Horizontal inverted", "Horizontal double", "Horizontal double inverted"};
const char* const EnvelopePointTypeNames[13] = {"Mode 1",   "Mode 2",    "Mode 3",   "Free 1", "Double 1",
                                                "Double 2", "Smooth 1",  "Smooth 2", "Stairs", "Pulses",
                                                "Saw",      "Triangles", "Sines"};

// The keywords come from the lines of the included list, so their order there decides the index.
// Too many lines do not compile; too few leave null entries at the end, which hash like empty text
// and match nothing.
const char* const StdCursorNames[StdCursorKeywordCount] = {
#define STD_CURSOR(Name, Number, Keyword) Keyword,
#include "platform/StdCursors.def"
};
// The language and country words of the enumerations; position 0 of both is "Default".
const char* const LanguageNames[142] = {
    "Default",     "C",          "Abkhazian",   "Afan",      "Afar",          "Afrikaans",
    "Albanian",    "Amharic",    "Arabic",      "Armenian",  "Assamese",      "Aymara",
    "Azerbaijani", "Bashkir",    "Basque",      "Bengali",   "Bhutani",       "Bihari",
    "Bislama",     "Breton",     "Bulgarian",   "Burmese",   "Byelorussian",  "Cambodian",
    "Catalan",     "Chinese",    "Corsican",    "Croatian",  "Czech",         "Danish",
    "Dutch",       "English",    "Esperanto",   "Estonian",  "Faroese",       "Fiji",
    "Finnish",     "French",     "Frisian",     "Gaelic",    "Galician",      "Georgian",
    "German",      "Greek",      "Greenlandic", "Guarani",   "Gujarati",      "Hausa",
    "Hebrew",      "Hindi",      "Hungarian",   "Icelandic", "Indonesian",    "Interlingua",
    "Interlingue", "Inuktitut",  "Inupiak",     "Irish",     "Italian",       "Japanese",
    "Javanese",    "Kannada",    "Kashmiri",    "Kazakh",    "Kinyarwanda",   "Kirghiz",
    "Korean",      "Kurdish",    "Kurundi",     "Laothian",  "Latin",         "Latvian",
    "Lingala",     "Lithuanian", "Macedonian",  "Malagasy",  "Malay",         "Malayalam",
    "Maltese",     "Maori",      "Marathi",     "Moldavian", "Mongolian",     "Nauru",
    "Nepali",      "Norwegian",  "Occitan",     "Oriya",     "Pashto",        "Persian",
    "Polish",      "Portuguese", "Punjabi",     "Quechua",   "RhaetoRomance", "Romanian",
    "Russian",     "Samoan",     "Sangho",      "Sanskrit",  "Serbian",       "SerboCroatian",
    "Sesotho",     "Setswana",   "Shona",       "Sindhi",    "Singhalese",    "Siswati",
    "Slovak",      "Slovenian",  "Somali",      "Spanish",   "Sundanese",     "Swahili",
    "Swedish",     "Tagalog",    "Tajik",       "Tamil",     "Tatar",         "Telugu",
    "Thai",        "Tibetan",    "Tigrinya",    "Tonga",     "Tsonga",        "Turkish",
    "Turkmen",     "Twi",        "Uigur",       "Ukrainian", "Urdu",          "Uzbek",
    "Vietnamese",  "Volapuk",    "Welsh",       "Wolof",     "Xhosa",         "Yiddish",
    "Yoruba",      "Zhuang",     "Zulu",        "Nynorsk"};
// Compound names are written without spaces and have to be matched that way: "United States" does
// not find "UnitedStates". Some names begin another, such as "Niger" and "Nigeria". They share a
// home at any prefix up to 5, and the length check keeps them apart.
const char* const CountryNames[241] = {"Default",
                                       "Afghanistan",
                                       "Albania",
                                       "Algeria",
                                       "AmericanSamoa",
                                       "Andorra",
                                       "Angola",
                                       "Anguilla",
                                       "Antarctica",
                                       "AntiguaAndBarbuda",
                                       "Argentina",
                                       "Armenia",
                                       "Aruba",
                                       "Australia",
                                       "Austria",
                                       "Azerbaijan",
                                       "Bahamas",
                                       "Bahrain",
                                       "Bangladesh",
                                       "Barbados",
                                       "Belarus",
                                       "Belgium",
                                       "Belize",
                                       "Benin",
                                       "Bermuda",
                                       "Bhutan",
                                       "Bolivia",
                                       "BosniaAndHerzegowina",
                                       "Botswana",
                                       "BouvetIsland",
                                       "Brazil",
                                       "BritishIndianOceanTerritory",
                                       "BruneiDarussalam",
                                       "Bulgaria",
                                       "BurkinaFaso",
                                       "Burundi",
                                       "Cambodia",
                                       "Cameroon",
                                       "Canada",
                                       "CapeVerde",
                                       "CaymanIslands",
                                       "CentralAfricanRepublic",
                                       "Chad",
                                       "Chile",
                                       "China",
                                       "ChristmasIsland",
                                       "CocosIslands",
                                       "Colombia",
                                       "Comoros",
                                       "DemocraticRepublicOfCongo",
                                       "PeoplesRepublicOfCongo",
                                       "CookIslands",
                                       "CostaRica",
                                       "IvoryCoast",
                                       "Croatia",
                                       "Cuba",
                                       "Cyprus",
                                       "CzechRepublic",
                                       "Denmark",
                                       "Djibouti",
                                       "Dominica",
                                       "DominicanRepublic",
                                       "EastTimor",
                                       "Ecuador",
                                       "Egypt",
                                       "ElSalvador",
                                       "EquatorialGuinea",
                                       "Eritrea",
                                       "Estonia",
                                       "Ethiopia",
                                       "FalklandIslands",
                                       "FaroeIslands",
                                       "Fiji",
                                       "Finland",
                                       "France",
                                       "MetropolitanFrance",
                                       "FrenchGuiana",
                                       "FrenchPolynesia",
                                       "FrenchSouthernTerritories",
                                       "Gabon",
                                       "Gambia",
                                       "Georgia",
                                       "Germany",
                                       "Ghana",
                                       "Gibraltar",
                                       "Greece",
                                       "Greenland",
                                       "Grenada",
                                       "Guadeloupe",
                                       "Guam",
                                       "Guatemala",
                                       "Guinea",
                                       "GuineaBissau",
                                       "Guyana",
                                       "Haiti",
                                       "HeardAndMcDonaldIslands",
                                       "Honduras",
                                       "HongKong",
                                       "Hungary",
                                       "Iceland",
                                       "India",
                                       "Indonesia",
                                       "Iran",
                                       "Iraq",
                                       "Ireland",
                                       "Israel",
                                       "Italy",
                                       "Jamaica",
                                       "Japan",
                                       "Jordan",
                                       "Kazakhstan",
                                       "Kenya",
                                       "Kiribati",
                                       "DemocraticRepublicOfKorea",
                                       "RepublicOfKorea",
                                       "Kuwait",
                                       "Kyrgyzstan",
                                       "Lao",
                                       "Latvia",
                                       "Lebanon",
                                       "Lesotho",
                                       "Liberia",
                                       "LibyanArabJamahiriya",
                                       "Liechtenstein",
                                       "Lithuania",
                                       "Luxembourg",
                                       "Macau",
                                       "Macedonia",
                                       "Madagascar",
                                       "Malawi",
                                       "Malaysia",
                                       "Maldives",
                                       "Mali",
                                       "Malta",
                                       "MarshallIslands",
                                       "Martinique",
                                       "Mauritania",
                                       "Mauritius",
                                       "Mayotte",
                                       "Mexico",
                                       "Micronesia",
                                       "Moldova",
                                       "Monaco",
                                       "Mongolia",
                                       "Montserrat",
                                       "Morocco",
                                       "Mozambique",
                                       "Myanmar",
                                       "Namibia",
                                       "Nauru",
                                       "Nepal",
                                       "Netherlands",
                                       "NetherlandsAntilles",
                                       "NewCaledonia",
                                       "NewZealand",
                                       "Nicaragua",
                                       "Niger",
                                       "Nigeria",
                                       "Niue",
                                       "NorfolkIsland",
                                       "NorthernMarianaIslands",
                                       "Norway",
                                       "Oman",
                                       "Pakistan",
                                       "Palau",
                                       "PalestinianTerritory",
                                       "Panama",
                                       "PapuaNewGuinea",
                                       "Paraguay",
                                       "Peru",
                                       "Philippines",
                                       "Pitcairn",
                                       "Poland",
                                       "Portugal",
                                       "PuertoRico",
                                       "Qatar",
                                       "Reunion",
                                       "Romania",
                                       "RussianFederation",
                                       "Rwanda",
                                       "SaintKittsAndNevis",
                                       "StLucia",
                                       "StVincentAndTheGrenadines",
                                       "Samoa",
                                       "SanMarino",
                                       "SaoTomeAndPrincipe",
                                       "SaudiArabia",
                                       "Senegal",
                                       "Seychelles",
                                       "SierraLeone",
                                       "Singapore",
                                       "Slovakia",
                                       "Slovenia",
                                       "SolomonIslands",
                                       "Somalia",
                                       "SouthAfrica",
                                       "SouthGeorgiaAndTheSouthSandwichIslands",
                                       "Spain",
                                       "SriLanka",
                                       "StHelena",
                                       "StPierreAndMiquelon",
                                       "Sudan",
                                       "Suriname",
                                       "SvalbardAndJanMayenIslands",
                                       "Swaziland",
                                       "Sweden",
                                       "Switzerland",
                                       "SyrianArabRepublic",
                                       "Taiwan",
                                       "Tajikistan",
                                       "Tanzania",
                                       "Thailand",
                                       "Togo",
                                       "Tokelau",
                                       "Tonga",
                                       "TrinidadAndTobago",
                                       "Tunisia",
                                       "Turkey",
                                       "Turkmenistan",
                                       "TurksAndCaicosIslands",
                                       "Tuvalu",
                                       "Uganda",
                                       "Ukraine",
                                       "UnitedArabEmirates",
                                       "UnitedKingdom",
                                       "UnitedStates",
                                       "UnitedStatesMinorOutlyingIslands",
                                       "Uruguay",
                                       "Uzbekistan",
                                       "Vanuatu",
                                       "VaticanCityState",
                                       "Venezuela",
                                       "VietNam",
                                       "BritishVirginIslands",
                                       "USVirginIslands",
                                       "WallisAndFutunaIslands",
                                       "WesternSahara",
                                       "Yemen",
                                       "Yugoslavia",
                                       "Zambia",
                                       "Zimbabwe"};
// With two letters the homes are 2, 4, 4, 3 and 3. "yes", "no" and "question" take theirs;
// "notice" goes to slot 0 behind slot 4, and "exclamation" to slot 1 behind slot 3. Searching
// "notice" therefore visits slot 4, where "no" fails by its length, then slot 0, and returns 2.
const char* const StdBitmapNames[5] = {"yes", "no", "notice", "question", "exclamation"};
// Here "yes" and "no" are 3 and 4, while in the bitmap table they are 0 and 1. An index has a
// meaning only together with its own table.
const char* const ModalValueNames[5] = {"none", "ok", "cancel", "yes", "no"};
const char* const CaptionTypeNames[4] = {"none", "small", "normal", "large"};
// The index is 4 times the row plus the column, with rows center, top, bottom and columns center,
// left, right: "left,top" is 4 + 1 = 5. "yyy" and "xxx" fill positions 3 and 7 to keep this
// spacing, and are found like other names. The comma has no space after it.
const char* const LayoutPlacementNames[11] = {"center,center", "left,center", "right,center", "yyy",
                                              "center,top",    "left,top",    "right,top",    "xxx",
                                              "center,bottom", "left,bottom", "right,bottom"};
// Eight names begin with "Round", so a prefix of up to 5 leaves them in one chain. Spaces and the
// & belong to the name and have to match exactly.
const char* const CornerTypeNames[11] = {"Normal",
                                         "Round",
                                         "Round exterior",
                                         "Round left line",
                                         "Round right line",
                                         "Round left & right line",
                                         "Round top line",
                                         "Round bottom line",
                                         "Round top & bottom line",
                                         "Triangle",
                                         "Triangle exterior"};
// "None" takes index 0, and the list supplies the rest by turning each Name into a string. Number
// is dropped here, so the order of the lines alone sets the index. Adding a mode in the middle
// shifts those behind it.
const char* const BlendModeNames[27] = {
    "None",
#define DRAWING_BLEND_MODE(Number, Name) #Name,
#include "core/BlendModes.def"
};
const char* const ImageFillNames[5] = {"Stretch", "HPattern", "VPattern", "Pattern", "Disabled"};
const char* const InversionNames[4] = {"Not inverted", "Inverted", "By the parent", "Automatic"};

// constinit demands an initializer the compiler can evaluate, so these objects are ready before
// any startup code runs, whatever the order of the source files. Build is not constexpr and hence
// cannot be part of that step. Each template argument equals the size of its table, and the two
// have to change together.
constinit KeywordSwitch<2> EnvelopeSmoothingKeywords(EnvelopeSmoothingNames);
// With two names no chain can reach 3, so a prefix of 1 is accepted at once, even where both names
// begin with the same letter.
constinit KeywordSwitch<2> SignalGeneratorModeKeywords(SignalGeneratorModeNames);
constinit KeywordSwitch<3> EnvelopeDataKeywords(EnvelopeDataNames);
constinit KeywordSwitch<3> HarmonicsAnalysisKeywords(HarmonicsAnalysisNames);
constinit KeywordSwitch<3> VerticalAlignmentKeywords(VerticalAlignmentNames);
constinit KeywordSwitch<3> HorizontalAlignmentKeywords(HorizontalAlignmentNames);
constinit KeywordSwitch<3> CheckBoxStateKeywords(CheckBoxStateNames);
constinit KeywordSwitch<3> BrightnessModeKeywords(BrightnessModeNames);
constinit KeywordSwitch<7> ThreadPriorityKeywords(ThreadPriorityNames);
constinit KeywordSwitch<8> CornerLayoutKeywords(CornerLayoutNames);
constinit KeywordSwitch<8> GradientDirectionKeywords(GradientDirectionNames);
constinit KeywordSwitch<13> EnvelopePointTypeKeywords(EnvelopePointTypeNames);
constinit KeywordSwitch<StdCursorKeywordCount> StdCursorKeywords(StdCursorNames);
constinit KeywordSwitch<142> LanguageKeywords(LanguageNames);
// The largest table here with a size written out: its build takes 241 * 4 + 2 * 241 = 1446 bytes
// of stack for the scratch arrays, given one byte per bool. Much larger tables would strain that
// choice.
constinit KeywordSwitch<241> CountryKeywords(CountryNames);
constinit KeywordSwitch<5> StdBitmapKeywords(StdBitmapNames);
constinit KeywordSwitch<5> ModalValueKeywords(ModalValueNames);
constinit KeywordSwitch<4> CaptionTypeKeywords(CaptionTypeNames);
constinit KeywordSwitch<11> LayoutPlacementKeywords(LayoutPlacementNames);
constinit KeywordSwitch<11> CornerTypeKeywords(CornerTypeNames);
constinit KeywordSwitch<5> ImageFillKeywords(ImageFillNames);
constinit KeywordSwitch<4> InversionKeywords(InversionNames);
constinit KeywordSwitch<27> BlendModeKeywords(BlendModeNames);
