/*
 * Turns a password into a comma-separated list of decimal numbers and back. A running value starts
 * at key.start, is added to a character and grows by key.step for the next one; random numbers
 * stand before and after the result. Both directions must use the same key and the same padding
 * count, or stored text no longer reads back.
 */
#include "logic/login/password_form.h"

#include "core/fast_random.h"

#include <charconv>
#include <vector>

namespace
{

constexpr int kPaddingNumbers = 5;

void AppendNumber(std::wstring& out, int64_t value)
{
    for (const char c : std::to_string(value))
        out.push_back(static_cast<wchar_t>(c));
    // The last number gets its comma too: UnscramblePassword takes a number only when it meets one
    // and drops a tail without it.
    out.push_back(L',');
}

void AppendRandomNumbers(std::wstring& out)
{
    for (int i = 0; i < kPaddingNumbers; ++i)
        AppendNumber(out, FastRandomNext());
}

// A piece between commas as a signed decimal integer; 0 when it is not one (or does not fit 32 bits).
int32_t ReadPiece(const std::wstring& piece)
{
    std::string narrow;
    for (const wchar_t c : piece)
    {
        if (c > 0x7F)
            return 0;
        narrow.push_back(static_cast<char>(c));
    }
    int32_t value = 0;
    const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    return error == std::errc() ? value : 0;
}

} // namespace

std::wstring ScramblePassword(const std::wstring& text, PasswordKey key)
{
    std::wstring out;
    AppendRandomNumbers(out);
    int32_t running = key.start;
    // With start 10 and step 3, "AB" (65, 66) becomes 75 and 79; reading back subtracts 10 and 13.
    for (const wchar_t c : text)
    {
        // 32-bit arithmetic, wrapping as the stored form always did.
        AppendNumber(out, static_cast<int32_t>(static_cast<uint32_t>(c) + static_cast<uint32_t>(running)));
        running = static_cast<int32_t>(static_cast<uint32_t>(running) + static_cast<uint32_t>(key.step));
    }
    AppendRandomNumbers(out);
    return out;
}

std::wstring UnscramblePassword(const std::wstring& stored, PasswordKey key)
{
    std::vector<int32_t> numbers;
    std::wstring piece;
    for (const wchar_t c : stored)
    {
        if (c == L',')
        {
            numbers.push_back(ReadPiece(piece));
            piece.clear();
        }
        else
            piece.push_back(c);
    }
    // An empty password is stored as exactly 10 padding numbers, so 10 or fewer hold no character.
    // This also keeps the loop's upper bound from wrapping below zero.
    if (numbers.size() <= 2 * kPaddingNumbers)
        return {};
    std::wstring text;
    int32_t running = key.start;
    for (std::size_t i = kPaddingNumbers; i < numbers.size() - kPaddingNumbers; ++i)
    {
        text.push_back(static_cast<wchar_t>(
            static_cast<uint16_t>(static_cast<uint32_t>(numbers[i]) - static_cast<uint32_t>(running))));
        running = static_cast<int32_t>(static_cast<uint32_t>(running) + static_cast<uint32_t>(key.step));
    }
    return text;
}
