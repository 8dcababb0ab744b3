// "SC_characterlist": the account's characters after a successful logon. The reader hands them to the
// login manager, which turns the login screen into the character selection.
//
// Payload: count (i16); per character: id (i32), name (string), and for extended entries level (i32),
// credits (i64), description (string), with low feature bit 0x2 a second line (string), preview id (i32),
// with high feature bit 0x2 a skin flag (u8) and, when it is not 0, an independent visage-skin record;
// then, after a list with entries, the character slots (i16). Entries are extended when the bytes after the
// count are at least count x 20; the choice holds for every entry.
#pragma once

#include "net/sc_message.h"

#include <cstdint>

class SCMcharacterlist : public SCmessage
{
public:
    static constexpr uint32_t kSecondLineFeature = 0x2; // low word
    static constexpr uint32_t kSkinFeature = 0x2;       // high word
    static constexpr int32_t kExtendedEntrySize = 20;
    static constexpr int16_t kDefaultSlotLimit = 5;
    static constexpr const char* kCorrupt = "SCMcharacterlist corrupt.";
    static constexpr const wchar_t* kCreateHint = L"Type in a name to create a new character.\r\n";
    static constexpr const wchar_t* kNoExtendedInfo = L"no extended character info";

    // Without the login manager nothing after the count is read (the message fails as too long). An empty
    // list reads the slot count when two bytes follow; a skin the client cannot read ends the reading there
    // (the rest is left unread).
    explicit SCMcharacterlist(BufIn& in);
};
