/*
 * Turns a format text into its literal characters plus a table of places, then inserts the
 * arguments into that text one by one. Parse fills the result and the placeholder table once, in
 * the constructor. Each argument call takes the next number through Next, writes its value as text
 * and hands it to Insert, which also moves the places still to be filled. Inserted text is not
 * parsed again, so braces inside an argument stay as they are.
 */
#include "core/YFormatter.h"

#include "core/Utf8.h"

const YString& UnclosedPlaceholderMessage()
{
    // Built at the first call, so it can be used while other static objects are still being set
    // up, and the returned reference stays valid afterwards.
    static const YString message(u"Formatting string ends in an argument specification.");
    return message;
}

namespace {

// Indexed by the remainder of a division, so its sixteen characters set the upper limit for the
// base.
constexpr char kDigits[] = "0123456789ABCDEF";

}  // namespace

YFormatter::YFormatter(const YString& format)
{
    Parse(format);
}

void YFormatter::Parse(const YString& format)
{
    // The format ends at its first zero character, whatever its stored length says.
    int32_t end = 0;
    while (end < format.Length() && format.CharAt(end) != 0)
        ++end;
    // Reading past the end gives a zero character, so looking one character ahead needs no check
    // of its own, even after a final brace.
    auto at = [&format, end](int32_t i) -> char16_t { return i < end ? format.CharAt(i) : char16_t{0}; };

    // Literal characters are gathered and appended in pieces; places count what was gathered.
    char16_t gathered[256];
    int32_t pending = 0;
    auto flush = [&]() {
        if (pending > 0) {
            result.Append(gathered, pending);
            pending = 0;
        }
    };
    auto put = [&](char16_t c) {
        gathered[pending++] = c;
        // Flushing at 255 keeps the index inside the array for the next character.
        if (pending == 255)
            flush();
    };

    int32_t i = 0;
    while (i < end) {
        const char16_t c = at(i);
        if (c == u'{') {
            if (at(i + 1) == u'{') {
                put(u'{');
                i += 2;
                continue;
            }
            ++i;
            int32_t number = 0;
            i += ReadPlaceholderNumber(at, i, 3, number);
            // A number outside 0..31 is read by the same rules but leaves nothing behind.
            FormatPlaceholder unused;
            FormatPlaceholder* record = &unused;
            if (number >= 0 && number < MaximumArguments) {
                // The count is the highest number seen plus one. In "{0}{2}" it becomes 3, and
                // number 1 keeps place -1, which marks it as absent.
                if (count < number + 1)
                    count = number + 1;
                // Characters still gathered are not in the result yet, so they have to be added to
                // its length.
                const int32_t place = result.Length() + pending;
                record = &placeholders[number];
                record->place = place;
                // Placeholders that stand at one place keep the order in which they stand in the
                // format: this one goes after those already there.
                int8_t order = 0;
                for (int32_t m = 0; m < count; ++m) {
                    if (m != number && placeholders[m].place == place)
                        ++order;
                }
                record->order = order;
            }
            // A continue inside the switch reads the next character of the placeholder. Only the
            // closing brace leaves the switch by break and so reaches the break that ends this
            // loop.
            for (;;) {
                if (i >= end)
                    throw YException(UnclosedPlaceholderMessage(), 0);
                const char16_t m = at(i++);
                int32_t value = 0;
                switch (m) {
                case u'}': break;
                case u'x': record->flags |= FormatFlagHex; continue;
                case u'+': record->flags |= FormatFlagPlus; continue;
                // A width is read only after a fill character: "{0: 5}" sets width 5, while in
                // "{0:5}" the 5 is ignored. Two characters give -9 to 99, which fits the narrow
                // field.
                case u' ':
                case u'0':
                    record->fill = m;
                    i += ReadPlaceholderNumber(at, i, 2, value);
                    record->width = static_cast<int8_t>(value);
                    continue;
                case u'.':
                    i += ReadPlaceholderNumber(at, i, 2, value);
                    record->decimals = static_cast<int8_t>(value);
                    continue;
                default: continue;  // separators and anything else are ignored
                }
                break;
            }
            continue;
        }
        if (c == u'}') {
            put(u'}');
            // A doubled closing brace gives one brace, and a single one outside a placeholder is
            // accepted as it stands.
            i += at(i + 1) == u'}' ? 2 : 1;
            continue;
        }
        put(c);
        ++i;
    }
    flush();
}

FormatPlaceholder* YFormatter::Next(int32_t& number)
{
    // The number advances even when the argument is dropped, so with "{0}{2}" the third argument
    // still reaches "{2}". Testing against count first also keeps the index inside the table when
    // too many arguments come.
    number = next++;
    if (number >= count || placeholders[number].place < 0)
        return nullptr;
    return &placeholders[number];
}

void YFormatter::Insert(int32_t number, const YString& text)
{
    const FormatPlaceholder& record = placeholders[number];
    result.Insert(record.place, text);
    const int32_t added = text.Length();
    if (added == 0)
        return;
    // Lower numbers have had their turn, so only higher ones need moving. For "{1}{0}" both places
    // are 0 and number 1 has order 0, number 0 order 1: inserting argument 0 leaves place 1 at 0,
    // and argument 1 then lands in front of it.
    for (int32_t m = number + 1; m < count; ++m) {
        FormatPlaceholder& later = placeholders[m];
        if (later.place > record.place || (later.place == record.place && later.order > record.order))
            later.place += added;
    }
}

YFormatter& YFormatter::Substitute(const YString& text)
{
    int32_t number;
    if (Next(number) != nullptr)
        Insert(number, text);
    return *this;
}

YFormatter& YFormatter::Arg(char16_t character)
{
    int32_t number;
    if (Next(number) != nullptr) {
        const char16_t c = character == 0 ? u' ' : character;
        Insert(number, YString(&c, 1));
    }
    return *this;
}

YFormatter& YFormatter::Arg(int64_t value)
{
    int32_t number;
    if (FormatPlaceholder* record = Next(number)) {
        YString text;
        // Zero and negative values get no plus sign.
        if (value > 0 && (record->flags & FormatFlagPlus))
            text = "+";
        text.Append(
            YString::FromInteger(value, (record->flags & FormatFlagHex) ? 16 : 10, record->width, record->fill));
        Insert(number, text);
    }
    return *this;
}

YFormatter& YFormatter::Arg(uint64_t value)
{
    int32_t number;
    if (FormatPlaceholder* record = Next(number)) {
        YString text;
        // The sign is put in front of the finished digits and does not count towards the width: 5
        // in "{0+02}" gives "+05".
        if (value != 0 && (record->flags & FormatFlagPlus))
            text = "+";
        YString digits;
        FormatIntegerDigits(digits, value, (record->flags & FormatFlagHex) ? 16 : 10, record->width, record->fill);
        text.Append(digits);
        Insert(number, text);
    }
    return *this;
}

YFormatter& YFormatter::Arg(int64_t value, int32_t base)
{
    int32_t number;
    if (FormatPlaceholder* record = Next(number)) {
        YString text;
        if (value > 0 && (record->flags & FormatFlagPlus))
            text = "+";
        text.Append(YString::FromInteger(value, base, record->width, record->fill));
        Insert(number, text);
    }
    return *this;
}

YFormatter& YFormatter::Arg(double value)
{
    int32_t number;
    if (FormatPlaceholder* record = Next(number)) {
        YString text;
        // Values up to 1e-10 get no plus sign, so one that is practically zero is not shown as
        // positive.
        if (value > 1e-10 && (record->flags & FormatFlagPlus))
            text = "+";
        // A negative number of decimals, as "{0.-2}" would give, is treated as 0.
        const int32_t decimals = record->decimals < 0 ? 0 : record->decimals;
        text.Append(YString::FromDouble(value, decimals));
        Insert(number, text);
    }
    return *this;
}

YFormatter& YFormatter::Arg(const char* text)
{
    // A null pointer becomes an empty text and still uses up its number, so the following
    // arguments keep their places.
    return Substitute(text == nullptr ? YString() : YString::FromLatin1(text));
}

YFormatter& YFormatter::Arg(const std::string& text)
{
    return Substitute(DecodeUTF8(text));
}

void FormatIntegerDigits(YString& out, uint64_t value, int32_t base, int8_t width, char16_t fill)
{
    // A base of 0 would divide by zero and a base of 1 would never reach the end of the loop
    // below, hence the lower limit.
    if (base < 2)
        base = 2;
    if (base > 16)
        base = 16;
    constexpr int32_t BufferUnits = 63;
    char16_t buffer[BufferUnits];
    int32_t start = BufferUnits;
    // Digits are written from the back of the buffer, lowest first. The body runs at least once,
    // so 0 gives "0". For 255 in base 16 with width 4 and fill '0' it writes "FF", and the filling
    // makes that "00FF".
    do {
        buffer[--start] = static_cast<char16_t>(kDigits[value % static_cast<uint64_t>(base)]);
        value /= static_cast<uint64_t>(base);
    } while (value != 0);
    // The buffer bounds the width (a width above 63 is not used by any caller).
    while (BufferUnits - start < width && start > 0)
        buffer[--start] = fill;
    out = YString(buffer + start, BufferUnits - start);
}

void YString::AssignFormatted(const YFormatter& formatter)
{
    // If this string is the formatter's own result, it already holds the text and nothing needs
    // copying.
    if (&formatter.Result() == this)
        return;
    *this = formatter.Result();
}
