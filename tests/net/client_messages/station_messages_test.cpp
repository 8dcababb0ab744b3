/*
 * Checks the messages used at stations: trading goods, managing ships, vendor prices,
 * construction, skins and the import of vendibles. StationWireCases covers the layouts that fit in
 * one message. A long import is different, because one Send can produce several messages, so a
 * separate test lists the expected chunks in order. The last test checks a value that goes to a
 * hook and not to the server.
 */
#include "net/client_messages/station_messages.h"

#include "wire_case.h"

std::vector<WireCase> StationWireCases()
{
    // Field widths differ between neighbouring values and add up to the sizes named in the rows:
    // vendor prices take 2 + 8 + 8 + 4 + 4 + 4 = 30 bytes, a transfer of funds 4 + 4 + 8 = 16, and
    // a construction order 4 + 2 + 4 + 4 = 14. A purchase likewise has a 16-bit first value and a
    // 32-bit second one.
    return {
        One(
            "goods of every category", [] { CSMgetstngoods(12, -1).Send(); }, 7, WireBytes().I32(12).I16(-1)),
        One(
            "undock", [] { CSMundock(12).Send(); }, 9, WireBytes().I32(12)),
        One(
            "buy", [] { CSMbuy(301, 5).Send(); }, 11, WireBytes().I16(301).I32(5)),
        One(
            "sell to the station", [] { CSMsellreg(301, 5).Send(); }, 13, WireBytes().I16(301).I32(5)),
        One(
            "station ships", [] { CSMgetstnships(12).Send(); }, 18, WireBytes().I32(12)),
        One(
            "select ship", [] { CSMselectship(40, 17).Send(); }, 19, WireBytes().I32(40).I16(17)),
        One(
            "change base", [] { CSMchangebase(12, 6, "1").Send(); }, 25, WireBytes().I32(12).U8(6).Str("1")),
        One("vendor list", [] { CSMgetvendlist().Send(); }, 26, {}),
        One(
            "set vendor prices: 30 bytes", [] { CSMsetvend(301, 1000, 900, 10, 20, 30).Send(); }, 27,
            WireBytes().I16(301).I64(1000).I64(900).I32(10).I32(20).I32(30)),
        One(
            "transfer funds: 16 bytes", [] { CSMxferfunds(0, 12, -250).Send(); }, 28,
            WireBytes().I32(0).I32(12).I64(-250)),
        One(
            "bulletin board", [] { CSMgetstnbboard(12).Send(); }, 29, WireBytes().I32(12)),
        One(
            "new bulletin", [] { CSMnewbulletin(0, 5000, "Escort wanted").Send(); }, 30,
            WireBytes().I32(0).I32(5000).Str("Escort wanted")),
        One(
            "construction", [] { CSMgetconstruction(0x80000001u).Send(); }, 32, WireBytes().U32(0x80000001u)),
        One(
            "construction order: 14 bytes", [] { CSMconstructionorder(12, 0, 77, 3).Send(); }, 33,
            WireBytes().U32(12).U16(0).I32(77).I32(3)),
        One(
            "top players", [] { CSMgettopplayers(20).Send(); }, 39, WireBytes().U16(20)),
        One(
            "goods record", [] { CSMupdategoodsrecord(12).Send(); }, 42, WireBytes().I32(12)),
        One(
            "top teams", [] { CSMgettopteams(20).Send(); }, 44, WireBytes().U16(20)),
        One(
            "station skills", [] { CSMgetstnskillz(12).Send(); }, 54, WireBytes().I32(12)),
        One("colony info", [] { CSMsendcolonyinfo().Send(); }, 58, {}),
        One(
            "sell ship", [] { CSMsellship(40).Send(); }, 60, WireBytes().I32(40)),
        One(
            "tow ship", [] { CSMtowships(40).Send(); }, 68, WireBytes().I32(40)),
        One(
            "blueprint description", [] { CSMgetblueprintdesc(0xFFFE).Send(); }, 72, WireBytes().U16(0xFFFE)),
        One("towable ships", [] { CSMgettowableships().Send(); }, 76, {}),
        One("vendor items", [] { CSMgetvenditems().Send(); }, 78, {}),
        One("undo", [] { CSMundotransaction().Send(); }, 80, {}),
        One(
            "ship alias", [] { CSMsetshipalias(40, "Nightjar").Send(); }, 84,
            WireBytes().I32(40).Str("Nightjar")),
        One("vendible export", [] { CSMRequestVendibleExport().Send(); }, 113, {}),
        One(
            "short import in one message", [] { CSMImportVendibles("a\nb\n").Send(); }, 114,
            WireBytes().Str("a\nb\n")),
        One(
            "construction description", [] { CSMgetconstructiondesc(9).Send(); }, 118, WireBytes().U32(9)),
        One("full service use", [] { CSMFullServiceUse().Send(); }, 132, {}),
        One("full service buy", [] { CSMFullServiceBuy().Send(); }, 133, {}),
        One(
            "skins: the visage id is not sent", [] { CSMRequestSkins(40, 311).Send(); }, 141,
            WireBytes().I32(40)),
        One(
            "select skin", [] { CSMSelectSkins(40, "red_stripes", 2).Send(); }, 142,
            WireBytes().I32(40).Str("red_stripes").I32(2)),
        One(
            "top squads", [] { CSMgettopdgsquads(10).Send(); }, 157, WireBytes().U16(10)),
    };
}

TEST(StationMessages, WireLayout)
{
    ExpectWire(StationWireCases());
}

// Chunks must stay below the limit and, joined together, give back the original text with nothing
// added or lost. They break at line ends where possible; only a line that cannot fit in one chunk
// is cut.
TEST(StationMessages, LongImportGoesOutInChunksOfWholeLines)
{
    // Lengths are derived from the limit where the exact boundary matters, so those cases still
    // test the boundary if the constant changes. The 4000-character lines do rely on its value:
    // two of them must fit and three must not.
    constexpr size_t limit = CSMImportVendibles::kChunkLimit;
    // The newline counts towards the length, so this line is exactly 4000 characters and the next
    // one exactly 200.
    const std::string line4000 = std::string(3999, 'x') + "\n";
    const std::string line200 = std::string(199, 'y') + "\n";
    // This line is limit + 11 characters with its newline. The first piece takes limit - 1 of
    // them, which leaves 11 letters and the newline. Those 12 characters then share a chunk with
    // the following 200, giving 212.
    const std::string longLine = std::string(limit + 10, 'z') + "\n";
    // Text after the last newline must be sent too, and without a newline being added to it.
    const std::string unterminated = "tail";
    // In the first case the second chunk is 4000 + 200 + 4 = 4204 characters. In the second, a
    // line of limit - 1 letters plus its newline is one too long, so the newline moves to the next
    // chunk, ahead of the short line. In the third, the short line waiting in front is sent by
    // itself before the long one is cut.
    ExpectWire({
        // 4000 + 4000 = 8000 fits; a third line would reach the limit and starts the next chunk.
        {"lines packed below the limit",
         [&] { CSMImportVendibles(line4000 + line4000 + line4000 + line200 + unterminated).Send(); },
         {{114, WireBytes().Str(line4000 + line4000)},
          {114, WireBytes().Str(line4000 + line200 + unterminated)}}},
        {"a line of exactly the limit is cut below it",
         [&] { CSMImportVendibles(std::string(limit - 1, 'a') + "\n" + "b\n").Send(); },
         {{114, WireBytes().Str(std::string(limit - 1, 'a'))}, {114, WireBytes().Str("\nb\n")}}},
        // Cut into pieces below the limit; the piece left over packs with the lines after it.
        {"a single line over the limit is cut below it",
         [&] { CSMImportVendibles(line200 + longLine + line200).Send(); },
         {{114, WireBytes().Str(line200)},
          {114, WireBytes().Str(std::string(limit - 1, 'z'))},
          {114, WireBytes().Str(std::string(11, 'z') + "\n" + line200)}}},
    });
}

// The visage id is not part of the payload, which holds only the ship id, so the hook is the one
// place where this test can see it.
TEST(StationMessages, SkinRequestTellsTheShipsWindowItsVisage)
{
    ScopedClientMessageHooks hooks;
    // A list records both how often the hook ran and with what value, so a second call would fail
    // the comparison. It is static to be usable without a capture, and is cleared because it
    // outlives a single run.
    static std::vector<int16_t> visages;
    visages.clear();
    hooks->beginSkinSelection = [](int16_t visageId) { visages.push_back(visageId); };
    PacketCapture capture;
    // Of the two arguments, 311 must arrive at the hook; 40 is the ship.
    CSMRequestSkins(40, 311).Send();
    EXPECT_EQ(visages, std::vector<int16_t>{311});
}
