// The payloads that the station's service pages read themselves (construction, colony, bulletin board and
// top lists, towing), each read whole into records: a cut payload throws the reader's texts and yields
// nothing, so a page keeps what it showed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class BufIn;

// One blueprint the station offers.
struct BlueprintInfo
{
    int16_t id = 0;
    int16_t productType = 0;
    std::string name;
    // Composed when the server's description arrives; empty until then.
    std::string description;
    int64_t metal = 0;
    int16_t tech = 0;
    int64_t manhours = 0;
    int32_t maxWorkforce = 0;
    int64_t initialCost = 0;
    // 0 shows as "-".
    int32_t usesLeft = 0;
    // 8 when the server sent none.
    uint8_t qualityTier = 8;
};

// One construction project of the station.
struct ConstructionInfo
{
    int16_t id = 0;
    // A project without a name is never listed.
    std::string name;
    uint8_t paused = 0;
    // The fraction done, 0.0 to 1.0.
    double progress = 0;
    int32_t number = 0;
};

// The fields after the unused leading one.
BlueprintInfo ReadBlueprintPayload(BufIn& in);
ConstructionInfo ReadConstructionPayload(BufIn& in);

// What a construction status did to the projects it was read into.
struct ConstructionStatusResult
{
    enum Outcome
    {
        // No such project: only the id was read.
        kNotFound,
        // A project without a name: the id and the done byte were read, nothing changed.
        kNameless,
        kUpdated,
        // Done, or at exactly 100 %: it left the projects.
        kRemoved,
    };
    int32_t id = 0;
    Outcome outcome = kNotFound;
};
ConstructionStatusResult ReadConstructionStatusPayload(BufIn& in, std::map<int32_t, ConstructionInfo>& projects);

// One entry of the colony's demand, in message order.
struct ColonyDemandInfo
{
    int16_t index = 0;
    std::string name;
    double amount = 0;
    int64_t price = 0;
    int32_t count = 0;
    // 0 when the server does not send it.
    int16_t itemType = 0;
};

struct ColonyStatus
{
    uint32_t planetId = 0;
    int32_t populationChange = 0;
    double suitability = 0;
    double foodFactor = 0;
    int32_t age = 0;
    std::vector<ColonyDemandInfo> entries;
    // The amounts of the last entries named "Peasants" and "Rations" (the latter truncated); 0 without one.
    double peasants = 0;
    int32_t rations = 0;
    bool trading = false;
};
// The whole status after the unused leading field; each entry ends with its good's item type when asked.
ColonyStatus ReadColonyStatusPayload(BufIn& in, bool withItemTypes);

struct Bulletin
{
    int32_t number = 0;
    std::string firstText;
    int32_t secondNumber = 0;
    std::string secondText;
};
// A station's board: refused (nothing further read) when its target is another station than the docked one.
struct BulletinBoard
{
    int32_t target = 0;
    bool forDockedStation = true;
    // 0 leaves the board shown as it is; a negative count empties it.
    int16_t count = 0;
    std::vector<Bulletin> bulletins;
};
BulletinBoard ReadBulletinBoardPayload(BufIn& in, int32_t dockedBaseId);

// What a top-teams list says of one team: its number and one value per influence category.
struct TeamInfluence
{
    static constexpr size_t kCategories = 10;
    int32_t number = 0;
    std::array<uint16_t, kCategories> values{};
};

struct TopPlayer
{
    int16_t level = 0;
    std::string firstText;
    std::string secondText;
};
struct TopTeam
{
    std::string name;
    TeamInfluence influence;
};
struct TopSquad
{
    int16_t value = 0;
    std::string name;
    std::vector<std::string> members;
};
std::vector<TopPlayer> ReadTopPlayers(BufIn& in);
// Eleven values or more begin with one that is no category's; values past the tenth category are dropped.
std::vector<TopTeam> ReadTopTeams(BufIn& in);
std::vector<TopSquad> ReadTopSquads(BufIn& in);

struct TowableShip
{
    int32_t shipId = 0;
    std::string firstText;
    std::string secondText;
    bool firstFlag = true;
    bool secondFlag = false;
};
// What older servers send in place of the last entry's flags byte.
inline constexpr uint32_t kOldTowableTailBytes = 8;
// The towable ships; countRead runs once the count is read, before the entries.
std::vector<TowableShip> ReadTowableShips(BufIn& in, const std::function<void()>& countRead);
