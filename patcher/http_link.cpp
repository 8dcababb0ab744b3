/*
 * Builds the form bodies sent to the patch server and decodes scrambled replies. TaskForm passes
 * each name and value through scramble and then FormEncode; a parameter goes through encodePlus
 * first, so the length in its frame counts the expanded text. scramble and unscramble share one
 * substitution and need the same server number, because the key is derived from it.
 */
#include "http_link.h"

#include <cstdio>

namespace refitter
{
namespace
{

const char kDelimiter = '~';
// Longest length prefix (decimal digits) that unscramble reads.
const size_t kPrefixLimit = 10;
const std::string kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
const int kCounterStart = 3;
const int kCounterPeriod = 31;

// The result is 1 to 61. Unsigned arithmetic wraps instead of overflowing, also for negative
// numbers; server number 0 gives 7 % 61 + 1 = 8.
int Key(int32_t serverNumber)
{
    return int((static_cast<uint32_t>(serverNumber) * 2654435761u + 7u) % 61u) + 1;
}

int Shift(int key, int counter)
{
    return (key + counter * 7) % 62;
}

[[noreturn]] void Fail(int code)
{
    throw "error decrypting the message. code " + std::to_string(code);
}

} // namespace

std::string substituteCharacters(const std::string& text, int32_t serverNumber, bool undo)
{
    const int direction = undo ? -1 : 1;
    const int key = Key(serverNumber);
    std::string result = text;
    int counter = kCounterStart;
    for (char& c : result)
    {
        const size_t at = kAlphabet.find(c);
        if (at == std::string::npos)
            continue;
        // Adding 62 keeps the sum positive when undoing. With key 8 the first shift is (8 + 3 * 7)
        // % 62 = 29, so "0" becomes "T".
        const int shifted = (int(at) + direction * Shift(key, counter) + 62) % 62;
        c = kAlphabet[size_t(shifted)];
        // The counter runs from 3 to 33 and moves only for replaced characters. These stay within
        // the alphabet, so undo meets the same counters.
        counter = counter + 1 == kCounterStart + kCounterPeriod ? kCounterStart : counter + 1;
    }
    return result;
}

std::string encodePlus(const std::string& text)
{
    std::string result;
    for (char c : text)
        result += c == '+' ? std::string(">*<") : std::string(1, c);
    return result;
}

std::string scramble(const std::string& text, int32_t serverNumber)
{
    return substituteCharacters(std::to_string(text.size()) + kDelimiter + text + kDelimiter, serverNumber, false);
}

std::string unscramble(const std::string& text, int32_t serverNumber)
{
    const std::string plain = substituteCharacters(text, serverNumber, true);
    const size_t delimiter = plain.find(kDelimiter);
    const std::string prefix = plain.substr(0, delimiter);
    if (prefix.size() > kPrefixLimit)
        Fail(261);
    size_t declared = 0;
    for (size_t i = 0; i < prefix.size() && prefix[i] >= '0' && prefix[i] <= '9'; ++i)
        declared = declared * 10 + size_t(prefix[i] - '0');
    // Zero is accepted only in the exact frame "0~~"; a prefix without leading digits fails here
    // too.
    if (declared == 0 && plain.compare(0, 3, std::string("0") + kDelimiter + kDelimiter) != 0)
        Fail(281);
    std::string body;
    for (size_t i = delimiter == std::string::npos ? plain.size() : delimiter + 1; i < plain.size(); ++i)
    {
        // A "~" inside the text is kept until the declared length is reached: "5~a~b~c~" gives
        // "a~b~c".
        if (plain[i] == kDelimiter && body.size() == declared)
            break;
        body += plain[i];
    }
    if (body.size() != declared)
        Fail(294);
    return body;
}

std::string FormEncode(const std::string& text)
{
    std::string result;
    // Unsigned, so that a byte above 0x7F prints as two hex digits and fits the buffer.
    for (unsigned char c : text)
    {
        if (kAlphabet.find(char(c)) != std::string::npos || c == '-' || c == '.' || c == '_' || c == '~')
            result += char(c);
        else
        {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            result += escaped;
        }
    }
    return result;
}

std::string TaskForm(const std::string& task, const std::string& param, int32_t serverNumber)
{
    const std::string encoded = encodePlus(param);
    std::string body = FormEncode(scramble("task", serverNumber)) + "=" + FormEncode(scramble(task, serverNumber));
    if (!encoded.empty())
        body += "&" + FormEncode(scramble("param", serverNumber)) + "=" + FormEncode(scramble(encoded, serverNumber));
    return body;
}

} // namespace refitter
