#pragma once
// YVariant: the one value type of the element tree. Every attribute and every element's own value
// is a YVariant; YBX files store its binary form (text/BinaryValue.h), XML files its text form.
//
// A value holds exactly one of eight kinds. Every conversion is total: it never throws, and a text
// that does not parse gives 0.
//
//     YVariant v = 42;                 // Int32
//     YVariant t = YString(u"3,25");   // Text
//     t.ToDouble();                    // 3.25 (',' is taken as the decimal point)
//     v.Compare(YVariant("42")) == 0   // an integer equals its decimal text
//
// Buffers keep their bytes exactly as stored, compressed or not; only WriteBufferTo expands them.

#include <cstdint>
#include <type_traits>
#include <utility>

#include "core/YShortString.h"
#include "core/YString.h"

class BinaryWriter;
class YStream;

enum class VariantKind : int32_t {
    Int64 = 0,
    Int32 = 1,
    Int16 = 2,
    Int8 = 3,  // booleans are stored in this kind as 0 or 1
    Float = 4,
    Double = 5,
    Text = 6,
    Buffer = 7,
};

class YVariant {
public:
    // How the stored bytes of a Buffer were made (the first byte of the payload).
    enum : uint8_t {
        CompressionNone = 0,     // the bytes as they are
        CompressionDeflate = 1,  // one deflate stream (zlib format)
        CompressionZstd = 2,     // one Zstandard frame
    };
    // The Zstandard level of SetBuffer with compression.
    static constexpr int32_t BufferCompressionLevel = 5;

    // --- construction and state ---------------------------------------------------------------
    // An empty text.
    YVariant() noexcept = default;
    // Integers take the kind of their width (bool: Int8 0 or 1; unsigned types the next wider
    // signed kind, so the number is kept; 64-bit unsigned values wrap into Int64).
    template <class T>
    requires(std::is_integral_v<T>) YVariant(T value)
    noexcept { SetInteger(value); }
    YVariant(float value) noexcept { SetFloat(value); }
    YVariant(double value) noexcept { SetDouble(value); }
    YVariant(const YString& value) { SetText(value); }
    YVariant(const YShortString& value) { SetText(value); }
    YVariant(const char16_t* value) { SetText(YString(value)); }
    // A string literal: kept as a literal, nothing copied.
    template <std::size_t N>
    YVariant(const char (&literal)[N]) noexcept : text(literal)
    {
    }
    template <std::size_t N>
    YVariant(char (&text)[N]) = delete;

    // A copy has its own copy of a buffer's bytes (exactly the size, no spare capacity).
    YVariant(const YVariant& other);
    YVariant(YVariant&& other) noexcept;
    ~YVariant()
    {
        if (buffer != nullptr)
            ReleaseBuffer();
    }
    YVariant& operator=(const YVariant& other)
    {
        Assign(other);
        return *this;
    }
    YVariant& operator=(YVariant&& other) noexcept;

    // Nothing when other is this value; otherwise Clear, then the kind, the number, a copy of the
    // text or an own copy of the buffer's bytes.
    void Assign(const YVariant& other);
    // Back to an empty text; a buffer's bytes are freed and its record returns to the pool.
    void Clear() noexcept
    {
        if (buffer != nullptr)
            ReleaseBuffer();
        text.Clear();
        kind = VariantKind::Text;
        payload.bits = 0;
    }

    // Setters (the kind follows the setter).
    void SetInt64(int64_t value) noexcept { SetNumber(VariantKind::Int64, &value, sizeof value); }
    void SetInt32(int32_t value) noexcept { SetNumber(VariantKind::Int32, &value, sizeof value); }
    void SetInt16(int16_t value) noexcept { SetNumber(VariantKind::Int16, &value, sizeof value); }
    void SetInt8(int8_t value) noexcept { SetNumber(VariantKind::Int8, &value, sizeof value); }
    void SetBool(bool value) noexcept { SetInt8(value ? 1 : 0); }
    void SetFloat(float value) noexcept { SetNumber(VariantKind::Float, &value, sizeof value); }
    void SetDouble(double value) noexcept { SetNumber(VariantKind::Double, &value, sizeof value); }
    void SetText(const YString& value);
    void SetText(const YShortString& value);
    // Takes the text over (the argument is left empty).
    void SetText(YShortString&& value) noexcept
    {
        if (&value != &text) {
            if (buffer != nullptr)
                ReleaseBuffer();
            text = std::move(value);
            payload.bits = 0;
        }
        kind = VariantKind::Text;
    }

    // A Text gets the characters appended; any other kind becomes a Text holding a copy of them.
    void AppendText(const YString& value);

    // Clear; a size of 0 or less leaves the empty text. Otherwise a Buffer holding the bytes, as
    // they are (compression 0) or, with compress, as one Zstandard frame at level 5
    // (compression 2). A failure of the compressor is passed on; the value is then an empty
    // Buffer.
    void SetBuffer(const void* bytes, int64_t size, bool compress);
    // A Buffer holding exactly these stored bytes with the given compression flag (0, 1 or 2),
    // nothing compressed or checked here; a size of 0 gives an empty Buffer. For readers of
    // stored forms and for tests.
    void SetStoredBuffer(const void* bytes, int64_t size, uint8_t compression);

    // --- reading ------------------------------------------------------------------------------
    VariantKind GetKind() const noexcept { return kind; }
    bool IsText() const noexcept { return kind == VariantKind::Text; }
    bool IsBuffer() const noexcept { return kind == VariantKind::Buffer; }
    bool IsInteger() const noexcept { return static_cast<int32_t>(kind) <= static_cast<int32_t>(VariantKind::Int8); }
    bool IsFloatingPoint() const noexcept { return kind == VariantKind::Float || kind == VariantKind::Double; }
    // True for a Text of length 0 and a Buffer of size 0; false for every number, 0 included.
    bool IsEmpty() const noexcept;

    // The text of a Text value (empty for the other kinds).
    const YShortString& GetText() const noexcept { return text; }
    // The same, for a reader that fills a Text value's characters in place; only for a value
    // of kind Text (the kind is not changed).
    YShortString& GetTextToFill() noexcept { return text; }
    // The stored bytes of a Buffer value, else null.
    const YBuffer* GetBuffer() const noexcept { return kind == VariantKind::Buffer ? buffer : nullptr; }
    // The compression flag of a Buffer value (0 for the other kinds).
    uint8_t GetCompression() const noexcept { return kind == VariantKind::Buffer ? payload.bytes[0] : 0; }

    // Conversions. Floats and doubles round to the nearest integer, halves to even. ToInt16 and
    // ToInt give 0 when the rounded value lies outside the 32-bit range (ToInt16 then keeps the
    // low 16 bits); ToInt64 rounds in 64 bits and gives 0 outside that range. NaN and infinities
    // give 0. Texts: an optional '-' as the very first character and the longest run of decimal
    // digits, accumulated (wrapping) in the target's width (8 bits for ToBool).
    bool ToBool() const noexcept;
    int16_t ToInt16() const noexcept;
    int32_t ToInt() const noexcept;
    int64_t ToInt64() const noexcept;
    float ToFloat() const;
    double ToDouble() const;
    // Integers in decimal; floats with 6 decimals ('0.500000'); doubles with 12 significant
    // digits ('0.5', '1e+20'); a text as it is; a buffer as '$' and the base64 text of its stored
    // bytes.
    YString ToText() const;

    // A text to a double: ',' is read as '.', then the C-locale decimal reader (leading white
    // space skipped, the longest valid prefix, 0 when there is none). '1,5' gives 1.5.
    static double ParseDoubleText(const YString& value);
    static double ParseDoubleText(const YShortString& value);

    // Negative, 0 or positive as this value is below, equal to or above the other. Numbers of
    // floating kinds are equal within 1e-10; texts compare with diacritics folded, case kept; when
    // either is a Text or a Buffer both are compared as their texts (ToText); integers of
    // different widths compare as 64-bit numbers.
    int32_t Compare(const YVariant& other) const;

    // --- binary form (text/BinaryValue.h) -----------------------------------------------------
    // Appends the value's binary form.
    void WriteBinary(BinaryWriter& writer) const;
    // Sets the value from the binary form whose type code is at offset and returns the offset
    // just past it. Throws "Data range not available." (a datum outside the bytes) or "Unknown
    // variant type." (code 0); the value is unchanged then.
    int64_t ReadBinary(const YBuffer& bytes, int64_t offset);
    // Writes the bytes held by a Buffer (expanded as its flag says), or encoded in a Text as
    // base64 (dollarMode: '$' prefix, else hexadecimal pairs; expand: Zstandard or deflate data
    // is expanded when it is that, else written as decoded), at most maximum bytes. Returns the
    // number written. A number throws "Not a buffer variant.".
    int64_t WriteBufferTo(YStream& target, bool expand, bool dollarMode, int64_t maximum = INT64_MAX) const;

    // The raw payload (the number in its low bytes), for tests and the binary form.
    uint64_t GetPayloadBits() const noexcept { return payload.bits; }

private:
    union Payload {
        uint64_t bits;
        uint8_t bytes[8];
    };

    template <class T>
    void SetInteger(T value) noexcept
    {
        if constexpr (std::is_same_v<T, bool>)
            SetBool(value);
        else if constexpr (std::is_signed_v<T> && sizeof(T) == 1)
            SetInt8(static_cast<int8_t>(value));
        else if constexpr ((std::is_signed_v<T> && sizeof(T) == 2) || (!std::is_signed_v<T> && sizeof(T) == 1))
            SetInt16(static_cast<int16_t>(value));
        else if constexpr ((std::is_signed_v<T> && sizeof(T) == 4) || (!std::is_signed_v<T> && sizeof(T) == 2))
            SetInt32(static_cast<int32_t>(value));
        else
            SetInt64(static_cast<int64_t>(value));
    }
    void SetNumber(VariantKind newKind, const void* value, int size) noexcept;
    void ReleaseBuffer() noexcept;
    // The record of a Buffer value, made when missing (its bytes freed when present).
    YBuffer& ResetBufferRecord();
    template <class T>
    T Number() const noexcept;
    double FloatingValue() const noexcept;

    friend class BinaryValueAccess;

    VariantKind kind = VariantKind::Text;
    Payload payload{0};
    YShortString text;
    YBuffer* buffer = nullptr;
};
