/*
 * Builds a wiki page's web address by going through the page name byte by byte, appending each
 * byte either as it stands or escaped.
 */
#include "core/wiki_address.h"

#include "core/deployment.h"

namespace
{

bool Unreserved(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

} // namespace

std::string WikiPageAddress(std::string_view page)
{
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string address = std::string("http://") + deployment::WikiHost + "/index.php/";
    for (const char character : page)
    {
        // Unsigned keeps both kHex indexes within 0 to 15: byte 0xE9 gives 14 and 9, so "%E9".
        const auto byte = static_cast<unsigned char>(character);
        if (Unreserved(byte))
        {
            address += character;
            continue;
        }
        address += '%';
        address += kHex[byte >> 4];
        address += kHex[byte & 0xf];
    }
    return address;
}
