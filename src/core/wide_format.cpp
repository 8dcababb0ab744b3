/*
 * Formats printf-style wide text onto the end of a std::wstring, walking the format itself. Format
 * copies literal text and parses each % specification into a Spec; AppendConversion then reads the
 * matching argument and writes it. Strings and characters are padded here, while numbers go
 * through snprintf with a rebuilt narrow specification. One va_list is passed along by reference,
 * so each argument must be read in format order and with its right type. The first specification
 * that cannot be converted ends the run, and AppendWideFormatV cuts the output back to its old
 * length.
 */
#include "core/wide_format.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace
{

// The size modifier of a specification. It decides the type that va_arg reads, and so whether the
// arguments after it still line up.
enum class Length
{
    None,
    Char,  // hh
    Short, // h
    Long,  // l
    LongLong,
    Size, // z
    Max,  // j
    Diff, // t
    LongDouble,
};

// One parsed specification. A width or precision of -1 means none was given, which differs from 0:
// "%.0f" prints no decimals, "%f" prints six.
struct Spec
{
    std::string flags;
    int width = -1;
    int precision = -1;
    Length length = Length::None;
    wchar_t conversion = 0;
};

bool IsFlag(wchar_t c)
{
    return c == L'-' || c == L'+' || c == L' ' || c == L'#' || c == L'0';
}

// Reads a decimal number without overflow (capped); false when none is there.
bool ReadNumber(const wchar_t*& at, int& number)
{
    // Without a digit, number keeps the caller's default: -1 for a width, 0 for a precision after
    // a bare dot.
    if (*at < L'0' || *at > L'9')
        return false;
    long long value = 0;
    while (*at >= L'0' && *at <= L'9')
    {
        value = value * 10 + (*at - L'0');
        // Capping at every digit keeps value at 10,000,009 or less before the test, while the
        // remaining digits are still consumed.
        if (value > 1'000'000)
            value = 1'000'000;
        ++at;
    }
    number = static_cast<int>(value);
    return true;
}

// Pads a converted string to the width (left-justified with the '-' flag).
void AppendPadded(std::wstring& out, const Spec& spec, const wchar_t* text, size_t length)
{
    const size_t width = spec.width > 0 ? static_cast<size_t>(spec.width) : 0;
    // The width only widens: with width 5, "abc" gets two spaces and "abcdef" is written whole.
    const size_t pad = width > length ? width - length : 0;
    const bool left = spec.flags.find('-') != std::string::npos;
    if (!left)
        out.append(pad, L' ');
    out.append(text, length);
    if (left)
        out.append(pad, L' ');
}

void AppendNarrowPadded(std::wstring& out, const Spec& spec, const char* text, size_t length)
{
    const size_t width = spec.width > 0 ? static_cast<size_t>(spec.width) : 0;
    const size_t pad = width > length ? width - length : 0;
    const bool left = spec.flags.find('-') != std::string::npos;
    if (!left)
        out.append(pad, L' ');
    // Each byte becomes one wide character of the same value, with no multibyte decoding; going
    // through unsigned char keeps bytes from 0x80 up from turning negative.
    for (size_t i = 0; i < length; ++i)
        out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(text[i])));
    if (left)
        out.append(pad, L' ');
}

// The printf specification of a numeric conversion, narrow, for snprintf.
std::string NarrowSpec(const Spec& spec, const char* length)
{
    // A '*' has already been replaced by its value, so "%*d" with 5 is rebuilt as "%5d" and
    // snprintf needs just the one value argument.
    std::string text = "%" + spec.flags;
    if (spec.width >= 0)
        text += std::to_string(spec.width);
    if (spec.precision >= 0)
        text += "." + std::to_string(spec.precision);
    text += length;
    text.push_back(static_cast<char>(spec.conversion));
    return text;
}

template <class T> bool AppendNumber(std::wstring& out, const Spec& spec, const char* length, T value)
{
    const std::string format = NarrowSpec(spec, length);
    char small[128];
    const int size = std::snprintf(small, sizeof small, format.c_str(), value);
    if (size < 0)
        return false;
    // snprintf returns the full length without the terminator, so 127 characters fit the buffer
    // and 128 need the second pass.
    if (static_cast<size_t>(size) < sizeof small)
    {
        // An empty Spec, because snprintf has already applied the flags and the width.
        AppendNarrowPadded(out, Spec{}, small, static_cast<size_t>(size));
        return true;
    }
    std::string large(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(large.data(), large.size(), format.c_str(), value);
    AppendNarrowPadded(out, Spec{}, large.data(), static_cast<size_t>(size));
    return true;
}

bool AppendInteger(std::wstring& out, const Spec& spec, va_list& args)
{
    const bool isSigned = spec.conversion == L'd' || spec.conversion == L'i';
    switch (spec.length)
    {
    case Length::Char:
        // Variadic calls promote char to int, so the argument is read as int and then narrowed:
        // 300 with "%hhd" prints 44.
        return isSigned ? AppendNumber(out, spec, "hh", static_cast<signed char>(va_arg(args, int)))
                        : AppendNumber(out, spec, "hh", static_cast<unsigned char>(va_arg(args, unsigned)));
    case Length::Short:
        return isSigned ? AppendNumber(out, spec, "h", static_cast<short>(va_arg(args, int)))
                        : AppendNumber(out, spec, "h", static_cast<unsigned short>(va_arg(args, unsigned)));
    case Length::Long:
        return isSigned ? AppendNumber(out, spec, "l", va_arg(args, long))
                        : AppendNumber(out, spec, "l", va_arg(args, unsigned long));
    case Length::LongLong:
        return isSigned ? AppendNumber(out, spec, "ll", va_arg(args, long long))
                        : AppendNumber(out, spec, "ll", va_arg(args, unsigned long long));
    case Length::Size:
        return AppendNumber(out, spec, "z", va_arg(args, size_t));
    case Length::Max:
        return isSigned ? AppendNumber(out, spec, "j", va_arg(args, intmax_t))
                        : AppendNumber(out, spec, "j", va_arg(args, uintmax_t));
    case Length::Diff:
        return AppendNumber(out, spec, "t", va_arg(args, std::ptrdiff_t));
    case Length::None:
        return isSigned ? AppendNumber(out, spec, "", va_arg(args, int))
                        : AppendNumber(out, spec, "", va_arg(args, unsigned));
    case Length::LongDouble:
        return false;
    }
    return false;
}

bool AppendConversion(std::wstring& out, const Spec& spec, va_list& args)
{
    switch (spec.conversion)
    {
    case L's':
        // The h modifier selects a narrow string; no modifier and l both select a wide one.
        if (spec.length == Length::Short)
        {
            const char* text = va_arg(args, const char*);
            if (text == nullptr)
                text = "(null)";
            // With a precision, strnlen looks at no more than that many bytes: "%.3hs" of "abcdef"
            // gives "abc".
            const size_t length =
                spec.precision >= 0 ? strnlen(text, static_cast<size_t>(spec.precision)) : std::strlen(text);
            AppendNarrowPadded(out, spec, text, length);
            return true;
        }
        if (spec.length == Length::None || spec.length == Length::Long)
        {
            const wchar_t* text = va_arg(args, const wchar_t*);
            if (text == nullptr)
                text = L"(null)";
            size_t length = 0;
            while (text[length] != 0 && (spec.precision < 0 || length < static_cast<size_t>(spec.precision)))
                ++length;
            AppendPadded(out, spec, text, length);
            return true;
        }
        return false;
    case L'c':
    {
        const wchar_t c = spec.length == Length::Short
                              ? static_cast<wchar_t>(static_cast<unsigned char>(va_arg(args, int)))
                              : static_cast<wchar_t>(va_arg(args, wint_t));
        AppendPadded(out, spec, &c, 1);
        return true;
    }
    case L'd':
    case L'i':
    case L'u':
    case L'x':
    case L'X':
    case L'o':
        return AppendInteger(out, spec, args);
    case L'f':
    case L'F':
    case L'e':
    case L'E':
    case L'g':
    case L'G':
    case L'a':
    case L'A':
        // A float argument arrives as double, with or without l, so only L changes the type that
        // is read.
        if (spec.length == Length::LongDouble)
            return AppendNumber(out, spec, "L", va_arg(args, long double));
        return AppendNumber(out, spec, "", va_arg(args, double));
    case L'p':
        return AppendNumber(out, spec, "", va_arg(args, void*));
    default:
        // Any other conversion, %n included, is refused without reading an argument.
        return false;
    }
}

bool Format(std::wstring& out, const wchar_t* format, va_list& args)
{
    const wchar_t* at = format;
    while (*at != 0)
    {
        const wchar_t* literal = at;
        while (*at != 0 && *at != L'%')
            ++at;
        out.append(literal, static_cast<size_t>(at - literal));
        if (*at == 0)
            break;
        ++at;
        if (*at == L'%')
        {
            out.push_back(L'%');
            ++at;
            continue;
        }
        Spec spec;
        // Flags are taken before the width, so in "%08d" the 0 is a flag and the width is 8.
        while (IsFlag(*at))
            spec.flags.push_back(static_cast<char>(*at++));
        if (*at == L'*')
        {
            ++at;
            spec.width = va_arg(args, int);
            // As in printf, a negative '*' width means left-justified: -5 becomes the '-' flag and
            // width 5.
            if (spec.width < 0)
            {
                spec.flags.push_back('-');
                // INT32_MIN has no positive counterpart, and negating it would overflow, so it
                // goes straight to the cap.
                spec.width = spec.width == INT32_MIN ? 1'000'000 : -spec.width;
            }
            if (spec.width > 1'000'000)
                spec.width = 1'000'000;
        }
        else
            ReadNumber(at, spec.width);
        if (*at == L'.')
        {
            ++at;
            spec.precision = 0;
            if (*at == L'*')
            {
                ++at;
                // A negative '*' precision is kept as it is; later tests for >= 0 then treat it as
                // none given.
                spec.precision = va_arg(args, int);
                if (spec.precision > 1'000'000)
                    spec.precision = 1'000'000;
            }
            else
                ReadNumber(at, spec.precision);
        }
        switch (*at)
        {
        case L'h':
            ++at;
            spec.length = Length::Short;
            if (*at == L'h')
            {
                ++at;
                spec.length = Length::Char;
            }
            break;
        case L'l':
            ++at;
            spec.length = Length::Long;
            if (*at == L'l')
            {
                ++at;
                spec.length = Length::LongLong;
            }
            break;
        case L'q':
            ++at;
            spec.length = Length::LongLong;
            break;
        case L'z':
            ++at;
            spec.length = Length::Size;
            break;
        case L'j':
            ++at;
            spec.length = Length::Max;
            break;
        case L't':
            ++at;
            spec.length = Length::Diff;
            break;
        case L'L':
            ++at;
            spec.length = Length::LongDouble;
            break;
        default:
            break;
        }
        spec.conversion = *at;
        // A format that ends inside a specification, such as "%5", fails here before an argument
        // is read.
        if (spec.conversion == 0 || !AppendConversion(out, spec, args))
            return false;
        ++at;
    }
    return true;
}

} // namespace

bool AppendWideFormatV(std::wstring& out, const wchar_t* format, va_list args)
{
    if (format == nullptr)
        return false;
    const size_t before = out.size();
    va_list copy;
    // Format needs a reference to a real va_list; where that type is an array, the parameter args
    // is only a pointer. The copy also leaves the caller's list where it was.
    va_copy(copy, args);
    const bool ok = Format(out, format, copy);
    va_end(copy);
    // Drops the literals and conversions written before the failure, so out is either fully
    // extended or unchanged.
    if (!ok)
        out.resize(before);
    return ok;
}

bool AppendWideFormat(std::wstring& out, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    // The result is held so that va_end runs on failure too.
    const bool ok = AppendWideFormatV(out, format, args);
    va_end(args);
    return ok;
}

std::wstring WideFormatV(const wchar_t* format, va_list args)
{
    std::wstring out;
    // The result is ignored: a failure leaves out empty, just as an empty format does. Callers
    // that must tell the two apart use the appending form.
    AppendWideFormatV(out, format, args);
    return out;
}

std::wstring WideFormat(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring out = WideFormatV(format, args);
    va_end(args);
    return out;
}
