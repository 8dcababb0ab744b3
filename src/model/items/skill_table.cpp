/*
 * Turns compact constant tables into the skill records and their display texts, with the skill
 * number as the index throughout. MakeBuiltInSource merges the texts, numbers, prerequisites,
 * exclusions, effects and unlock texts into one SkillTableSource, which BuiltInSkillTableSource
 * keeps. FillSkillTable constructs a record from each definition, adds what the constructors do
 * not take, applies the class-tree and zen marks and composes the full description last, because
 * that reads the finished effects. BuildSkillTables runs this for the global SkillTable and then
 * has the default skill set built, so it must run before anything reads either one.
 */
#include "model/items/skill_table.h"

#include "core/fatal_check.h"
#include "core/number_text.h"
#include "model/items/game_data_names.h"
#include "model/items/skill_sets.h"

#include <cmath>
#include <initializer_list>
#include <sstream>

// Filled by BuildSkillTables. Records read before that call hold none of the built-in data.
SkillTableArray SkillTable;

// Indexed by PercentEffect::stat, so the order is part of the data: an entry inserted in the
// middle would rename the stat of each effect with a higher number. Position 0 is "Shield Max" and
// position 57 "Projectile Damage". Positions 25 and 56 carry the same text but are separate stats.
const std::array<const char*, 58> PercentStatNames = {"Shield Max",
                                                      "Shield Recovery",
                                                      "Energy Max",
                                                      "Energy Charge",
                                                      "Electric Tempering",
                                                      "Damage",
                                                      "Physical Damage",
                                                      "Mining Damage",
                                                      "Radiation Damage",
                                                      "Ethereal Damage",
                                                      "Rate of Fire",
                                                      "Multifire",
                                                      "Range",
                                                      "Tracking",
                                                      "Speed",
                                                      "Docking Speed",
                                                      "Thrust",
                                                      "Turning",
                                                      "Weight",
                                                      "Capacity",
                                                      "Radar",
                                                      "Visibility",
                                                      "Reflectivity",
                                                      "Hostility",
                                                      "Resistance to Damage",
                                                      "Transference Resistance",
                                                      "Critical Resistance",
                                                      "Critical Hit Chance",
                                                      "Critical Hit Strength",
                                                      "Transference Power",
                                                      "Transference Efficiency",
                                                      "Evasion",
                                                      "Inertial Dampening",
                                                      "Weapon Hold",
                                                      "Tractor Power",
                                                      "Drone Ops",
                                                      "Offensive Drone Ops",
                                                      "Defensive Drone Ops",
                                                      "Everlasting Drone Ops",
                                                      "Experience",
                                                      "Field Generation",
                                                      "Projectile Velocity",
                                                      "Knockback",
                                                      "Tractor Range",
                                                      "Splash Range",
                                                      "Splash Damage",
                                                      "Beam Damage",
                                                      "Energy Damage",
                                                      "Surgical Damage",
                                                      "Heat Damage",
                                                      "Physical Resistance",
                                                      "Energy Resistance",
                                                      "Heat Resistance",
                                                      "Mining Resistance",
                                                      "Surgical Resistance",
                                                      "Radiation Resistance",
                                                      "Transference Resistance",
                                                      "Projectile Damage"};

// Indexed by FlatEffect::stat, with a numbering of its own: 4 is "Speed" here but "Electric
// Tempering" in PercentStatNames. The two kinds of effect must not swap stat numbers.
const std::array<const char*, 16> FlatStatNames = {
    "Mauling",       "Shield",        "Energy Bank", "Multifiring", "Speed",         "Damage per Second",
    "Shield Charge", "Thrust",        "Turning",     "Detection",   "Energy Charge", "Space",
    "Visibility",    "Weapons Slots", "Armor",       "Drone Ops"};

// Replaces the whole list instead of adding to it, so a second call for the same skill drops what
// the first one stored. The assignment also resets the unused places to 0.
void SkillList::SetOne(int32_t skill)
{
    values = {skill};
    count = 1;
}

// Replaces the list like SetOne. ExclusionsOf drops a value of 0 or below later, although count is
// 3 here.
void SkillList::SetThree(int32_t first, int32_t second, int32_t third)
{
    values = {first, second, third};
    count = 3;
}

void SkillList::Clear()
{
    values = {};
    count = 0;
}

namespace
{
// Converts the fixed list into the form a record keeps: pairs of skill number and 1. The values 3,
// 0 and 5 with count 3 give (3, 1) and (5, 1).
std::vector<std::pair<int32_t, int32_t>> ExclusionsOf(const SkillList& list)
{
    std::vector<std::pair<int32_t, int32_t>> exclusions;
    for (int32_t i = 0; i < list.count; ++i)
    {
        // Zero and negative entries count as empty places, so skill 0 cannot be named as an
        // exclusion.
        if (list.values[static_cast<size_t>(i)] > 0)
        {
            exclusions.emplace_back(list.values[static_cast<size_t>(i)], 1);
        }
    }
    return exclusions;
}
} // namespace

// The form for skills whose cost terms are given outright. It takes no tree slot, category or
// factor and sets them to -1, 0 and 3.0, so values for these in a definition have no effect on
// this path. An altMaxLevel of -1 copies maxLevel: 20 and -1 give 20, while 23 and 100 keep 100.
// Names and descriptions are not tested for null here; FillSkillTable does that for both forms.
SkillRecord::SkillRecord(const char* name, const char* key, const char* description, int32_t flatCost,
                         int32_t maxLevel, int32_t price, int32_t requiredSkill, const SkillList& exclusions,
                         int32_t costBase, int32_t costPerLevel, int32_t altMaxLevel)
    : name(name), key(key), description(description), flatCost(flatCost), maxLevel(maxLevel), price(price),
      exclusions(ExclusionsOf(exclusions)), requiredSkill(requiredSkill), treeSlot(-1), category(0),
      costBase(costBase), costPerLevel(costPerLevel), factor(3.0),
      altMaxLevel(altMaxLevel == -1 ? maxLevel : altMaxLevel)
{
}

// The form that derives the cost terms from flatCost. A flat cost of 5 gives costBase 5 and
// costPerLevel 0; a flat cost of 0 gives costBase 0 and costPerLevel 1. Exactly one of the two
// terms is therefore nonzero, and a skill that needs both or neither has to use the other
// constructor.
SkillRecord::SkillRecord(const skilldata& data)
    : name(data.name), key(data.key), description(data.description), flatCost(data.flatCost),
      maxLevel(data.maxLevel), price(data.price), requiredSkill(data.requiredSkill), treeSlot(data.treeSlot),
      category(data.category), costBase(data.flatCost != 0 ? data.flatCost : 0),
      costPerLevel(data.flatCost != 0 ? 0 : 1), factor(data.factor),
      altMaxLevel(data.altMaxLevel == -1 ? data.maxLevel : data.altMaxLevel)
{
    // The name is tested before the description because the description's message prints the name.
    if (name == nullptr)
    {
        FatalCheckFailed("skilldata has no name.");
    }
    if (description == nullptr)
    {
        std::ostringstream text;
        text << "skilldata skillname:" << name << " has no description.";
        FatalCheckFailed(text.str());
    }
    // A null pointer means no exclusions and leaves the record's list empty. The list is converted
    // into the record's own vector, so the pointer only has to stay valid during construction.
    if (data.exclusions != nullptr)
    {
        exclusions = ExclusionsOf(*data.exclusions);
    }
}

// Renders a fraction as percent digits without the sign: 0.04 becomes "4", -0.22 becomes "-22",
// and 0.165 goes to FormatTrimmedDouble as 16.5.
std::string PercentText(double fraction)
{
    const double percent = fraction * 100.0;
    // Tests whether the first two decimals of the percentage are zero. For 0.04 both sides are
    // 400, so the integer form is used; for 0.165 they are 1650 and 1600, so the decimals are
    // kept. Anything finer than a hundredth of a percent is ignored: 0.04005 also compares 400
    // with 400 and prints "4".
    if (std::trunc(fraction * 10000.0) == 100.0 * std::trunc(percent))
    {
        return ToString(static_cast<int32_t>(std::trunc(percent)));
    }
    return FormatTrimmedDouble(percent);
}

namespace
{
// Size class 0 means the effect is not tied to a ship size and adds no text, so ShipSizeClassName
// is asked only for nonzero classes.
std::string SizeClassSuffix(int32_t sizeClass)
{
    return sizeClass != 0 ? std::string(" in ") + ShipSizeClassName(sizeClass) : std::string();
}
} // namespace

// For stat 19, fraction 0.165 and size class 2 the text is the number 16.5, then "% Capacity in "
// and the name of class 2. The level is not part of it; FullDescription puts that in front. A stat
// outside 0 to 57 throws std::out_of_range from at(), and a negative one does too, since the cast
// makes it huge.
std::string EffectText(const PercentEffect& effect)
{
    return PercentText(effect.fraction) + "% " + PercentStatNames.at(static_cast<size_t>(effect.stat)) +
           SizeClassSuffix(effect.sizeClass);
}

// The amount is printed as it stands, without a percent sign: stat 15 with amount 60 gives "60
// Drone Ops". A stat outside 0 to 15 throws std::out_of_range.
std::string EffectText(const FlatEffect& effect)
{
    return ToString(effect.amount) + " " + FlatStatNames.at(static_cast<size_t>(effect.stat)) +
           SizeClassSuffix(effect.sizeClass);
}

namespace
{
struct SkillText
{
    // Must equal the entry's position in kSkillTexts; NumberedInOrder checks this at compile time.
    // MakeBuiltInSource uses it as the index to store under.
    int32_t number;
    const char* name;
    const char* key;
    // May be empty, as it is for many class skills, but not null: FillSkillTable treats a null
    // description as a fatal error.
    const char* description;
};

// The description of each skill is game content; a server with other texts sends its own skill set.
constexpr SkillText kSkillTexts[] = {
    {0, "Piloting", "pilot", "Ability to pilot a ship of a given level."},
    {1, "Weaponry", "weapon", "Use weapons of a given level."},
    {2, "Shielding", "shield", "Use shields of a given level."},
    {3, "Engine", "engine", "Use engines of a given level."},
    {4, "Radar", "radar", "Use radar of a given level."},
    {5, "Cloaking", "cloak", "Use cloaking devices of a given level."},
    {6, "Electrical Engineering", "energy", "Use energy generators of a given level."},
    {7, "Tractoring", "tractor", "Use tractor beams of a given level."},
    {8, "Equipment", "equipment", "Use general equipment of a given level."},
    {9, "Remote Control", "slaves", "Control combat bots of a given level."},
    {10, "Drone Deployment", "drones", "Deploy drones of a given level."},
    {11, "Warp Navigation", "warpnav", "Plot longer warps through the galaxy."},
    {12, "Station Management", "station", "Run space stations and their crews."},
    {13, "Leadership", "leadership", "Creating and leading teams."},
    {14, "Imperial Tweak", "augtweak", "Tweak imperial items beyond their making."},
    {15, "Programming", "program", "Write better programs for your bots."},
    {16, "Bot Mastery", "slvmaster", "Command more bots at once."},
    {17, "Embezzlement", "embezzle", "Keep a share of the credits that pass through your hands."},
    {18, "Drone Mastery", "dronemaster", "Deploy drones with greater skill."},
    {19, "Astral Injection", "droneaugs", "Inject augmentations into your drones."},
    {20, "Station Mastery", "stnmastery", "Master the running of a station."},
    {21, "Piracy", "piracy", "Take goods from the ships you defeat."},
    {22, "Historical Records", "blackbox", "Read the records of destroyed ships."},
    {23, "Astral Travel", "longdist", "Travel long distances between galaxies."},
    {24, "Mining Efficiency", "miningeff", "Get more ore from each asteroid."},
    {25, "Mining Power", "miningpow", "Break asteroids faster."},
    {26, "Glory", "glory", "Fame earned in battle."},
    {27, "Combat Focus", "berserker", "Your focus is in combat."},
    {28, "Recon Focus", "ace", "Your focus is in reconnaissance."},
    {29, "Support Focus", "merchant", "Your focus is in support."},
    {30, "Tractor Power", "tractorpow", "Pull heavier objects with tractor beams."},
    {31, "Tractor Range", "tractorrng", "Reach farther with tractor beams."},
    {32, "Tractor Efficiency", "tractoreff", "Tractor beams use less energy."},
    {33, "Wartime Logistics", "warmonger", "Supply your team in times of war."},
    {34, "Quilting", "quilting", "Patch hulls together in the field."},
    {35, "Ranger Class", "sniper", ""},
    {36, "Speed Demon Class", "speed", ""},
    {37, "Radiation Expert", "radiation", "Handle radiation weapons with skill."},
    {38, "Multifiring", "multifiring", "Fire more weapons at once."},
    {39, "Shield Monkey Class", "shieldmonkey", ""},
    {40, "Extraction Expert", "extractionexpert", "Extract more from natural resources."},
    {41, "Fleet Commander Class", "merchantfleetmaster", ""},
    {42, "Colonial Administrator", "colonialadministrator", "Govern colonies and their people."},
    {43, "Seer Class", "seer", ""},
    {44, "Micro Warp Capabilities", "microwarpcapabilities", "Warp short distances within a system."},
    {45, "Pocket Universe", "pocketuniverse", "Carry more in the same hold."},
    {46, "Titanium Foot", "titaniumfoot", "Push engines past their limits."},
    {47, "Multiversal Leaking", "multiversalleaking", "Draw energy from other universes."},
    {48, "Infinite Precision Parking", "infiniteprecisionparking", "Dock with perfect precision."},
    {49, "Space Time Cornering", "spacetimecornerwarping", "Turn through folded space."},
    {50, "Drone Research", "droneresearch", "Research better drones."},
    {51, "Station Research", "stationresearch", "Research better stations."},
    {52, "Bot Research", "slaveresearch", "Research better bots."},
    {53, "Station Tweaking", "stationtweaking", "Tweak station equipment."},
    {54, "Shielding Wisdom", "imperviousshielding", "Lore of stronger shields."},
    {55, "Energy Transcendence", "energytranscendence", "Lore of stronger energy banks."},
    {56, "Might of Atlas", "mightofatlas", "Carry heavier loads."},
    {57, "Lasting Will", "lastingwill", "Endure longer in battle."},
    {58, "Ion Conduit", "ionconduit", "Channel energy into weapons."},
    {59, "Koquii", "koquii", "An old art of evasion."},
    {60, "Seventh Sense", "seventhsens", "Sense what radar cannot."},
    {61, "Bloodthirst", "bloodthirst", "Strike harder at wounded foes."},
    {62, "Radar Rigging", "radarrigging", "Rig radar for a longer reach."},
    {63, "Graviton Research", "gravitonresearch", "Research graviton devices."},
    {64, "Quantum Reach", "quantumreach", "Extend the reach of weapons."},
    {65, "Cybernetic Targeting", "achillestargettingsystem", "Target the weak points of enemy hulls."},
    {66, "Transference Control", "transferencemastery", "Does nothing."},
    {67, "Nanotech Plating", "crazyglue", "Armor plating that mends itself."},
    {68, "Physical Control", "physicalcontrol", ""},
    {69, "Energy Control", "energycontrol", ""},
    {70, "Laser Control", "lasercontrol", "Control of laser damage."},
    {71, "Heat Control", "heatcontrol", ""},
    {72, "Mining Control", "miningcontrol", ""},
    {73, "Surgery Control", "surgerycontrol", ""},
    {74, "Radiation Control", "radiationcontrol", ""},
    {75, "Physical Resist", "physicalresist", ""},
    {76, "Energy Resist", "energyresist", ""},
    {77, "Laser Resist", "laserresist", "Resistance to laser damage."},
    {78, "Heat Resist", "heatresist", ""},
    {79, "Mining Resist", "miningresist", ""},
    {80, "Surgery Resist", "surgeryresist", ""},
    {81, "Radiation Resist", "radiationresist", ""},
    {82, "Despicable", "despicable", "Be feared by everyone."},
    {83, "Subtlety", "subtlety", "Go about unnoticed."},
    {84, "Capital Ship Piloting (deprecated)", "capitalpiloting", "Pilot capital ships. No longer trained."},
    {85, "Infinite Knowledge", "infiniteknowledge", "Learn without end."},
    {86, "Zen of the Shield", "zenshield", ""},
    {87, "Zen of the Energy", "zenenergy", ""},
    {88, "Zen of Calmness", "zencalmness", "Inner calm in battle."},
    {89, "Neuro Tweaking", "neurotweaking", "Tweak your own reflexes."},
    {90, "Combat Bot Tweaking", "slavetweaking", "Tweak combat bots."},
    {91, "Peacemaking", "peacemaking", "End fights before they start."},
    {92, "Golddigging", "golddigging", "Find more credits in the wreckage."},
    {93, "Faranji Research", "faranjiresearch", "Study of Faranji technology."},
    {94, "Mzungu Lore", "mzungulore", "Study of Mzungu technology."},
    {95, "Bule Mythology", "bulemythology", "Study of Bule technology."},
    {96, "Vazaha Culture", "vazahaculture", "Study of Vazaha technology."},
    {97, "Augmenter Tweaking", "augtweakage", "Tweak augmenters."},
    {98, "Drone Tweak", "permadrones", "Drones that last longer."},
    {99, "Fleet Focus", "fleetfocus", "Your focus is in fleets."},
    {100, "Berserker Class", "berserkerclass", ""},
    {101, "Engineer Class", "engineer", ""},
    {102, "Gunner Class", "gunner", ""},
    {103, "Stalking", "stalking", "Follow targets unseen."},
    {104, "Sharpshooting", "range", "Hit targets at long range."},
    {105, "True Grit", "efficiency", "Keep firing while damaged."},
    {106, "Impervious Armor", "armor", "Shrug off incoming fire."},
    {107, "Ordnance Supremacy", "ordinance", ""},
    {108, "Arsenal Expertise", "arsenal", "Use more weapons at once."},
    {109, "Speedy Movement", "movement", "Move faster in combat."},
    {110, "Speedy Firing", "firing", "Fire faster."},
    {111, "Dogfighting", "dogfighting", "Turn tighter in close combat."},
    {112, "Psionic Shrouding", "shrouding", "Hide from enemy sight."},
    {113, "Psychic Sight", "sight", "See hidden ships."},
    {114, "Shadow Ambush", "ambush", "Strike from hiding."},
    {115, "Beam Mastery", "beamer", "Master beam weapons."},
    {116, "Damage Control", "damagecontrol", "Repair damage in combat."},
    {117, "Shield Boosting", "boosting", "Boost the shields of allies."},
    {118, "Shield Manipulation", "shieldmanipulation", "Shape shields to the threat."},
    {119, "Shield Transference", "transference", "Transfer shields to allies."},
    {120, "Big Guns", "bigguns", "Fire the heaviest weapons."},
    {121, "Destruction", "destruction", "Destroy more with every shot."},
    {122, "Juice Junkie", "missiles", "Fire missiles with more power."},
    {123, "Flight Controller", "flightcontroller", "Command fighters in flight."},
    {124, "Merchant Fleet Master", "merchantfleetmaster2", "Command a fleet of merchants."},
    {125, "Zen of Acceleration", "zenacceleration", ""},
    {126, "Zen of the Spin", "zenspin", ""},
    {127, "Zen of Far Reaching", "zenrange", "Inner calm for a longer reach."},
    {128, "Pirate Affiliation", "Volcom", "You sail with the pirates."},
    {129, "Earthforce Affiliation", "Cadet", "You serve with Earthforce."},
    {130, "Advanced Targeting Computers", "targetingcomputers", "Better targeting computers."},
    {131, "Mass Destruction", "autoreload", "Reload faster."},
    {132, "Shield Remodulation", "massdestruction", "Remodulate shields under fire."},
    {133, "Gunboat Diplomat", "gunboatdiplomat", "Talk with your guns."},
    {134, "Mechanical Engineer", "mechanicalengineer", "Build mechanical devices."},
    {135, "Aerospace Engineer", "computerengineer", "Build better computers."},
    {136, "Electrical Engineer", "electricalengineer", "Build better generators."},
    {137, "Civil Engineer", "civilengineer", "Build stations."},
    {138, "Fleet Protector", "fleetprotector", "Protect your fleet."},
    {139, "Fleet Admiral", "fleetadmiral", "Lead a great fleet."},
    {140, "Wild Man", "wildman", "Fight without rules."},
    {141, "Advanced Flight Controller", "advflightcontroller", "Command more fighters."},
    {142, "Funky Monkey", "funkymonkey", "Shields in odd places."},
    {143, "Flying Monkey", "flyingmonkey", "Shields that move fast."},
    {144, "Tank Monkey", "tankmonkey", "Shields that hold."},
    {145, "Enveloping Monkey", "envelopingmonkey", "Envelop allies in shields."},
    {146, "Berserker Classic", "berserkerclassic", "Fire everything at once."},
    {147, "Weapons Master", "weaponsmaster", "Carry more weapons."},
    {148, "Berserking Berserker", "berserkingberserker", "Rage in battle."},
    {149, "Eye for an Eye", "eyeforaneye", "Return the damage taken."},
    {150, "Wraith", "wraith", "Vanish from sight."},
    {151, "Clairvoyant", "clairvoyant", "See far ahead."},
    {152, "Assassin", "assassin", "Strike unseen targets."},
    {153, "Brooding Gaze", "broodinggaze", "Unsettle your enemies."},
    {154, "Survivalist", "longscope", "Survive longer alone."},
    {155, "Quick Scope", "quickscope", "Aim faster."},
    {156, "Grooved Bores", "groovedbores", "Fire straighter."},
    {157, "Marksman", "marksman", "Mark targets for your shots."},
    {158, "Master Scout", "masterscout", "Scout farther."},
    {159, "Acrobat", "acrobat", "Dodge incoming fire."},
    {160, "Fighter Ace", "fighterace", "Master of fighters."},
    {161, "Lucky Devil", "luckydevil", "Luck on your side."},
    {162, "Shake it Off", "shakeitoff", "Recover quickly."},
    {163, "Strategic Deployment", "strategicdeployment", "Deploy drones where they count."},
    {164, "Centered", "centered", "Stay focused."},
    {165, "Bot Ph.D.", "slavephd", "Know bots inside out."},
    {166, "Resilient", "resilient", "Hard to bring down."},
    {167, "Droney", "droney", "Command more drones."},
    {168, "Expansionist", "expansionist", "Expand your hull."},
    {169, "Big Banker", "bigbanker", "Larger energy banks."},
    {170, "Really Super", "reallysuper", "Better support."},
    {171, "Extra Tweaked", "extratweaked", "Tweak items further."},
    {172, "Transwarp Turbocharging", "turbocharging", "Charge transwarp faster."},
    {173, "Advanced Transwarp Navigation", "transwarpnavigation", "Navigate transwarp farther."},
    {174, "Zen of Heavy Fighters", "zenheavyfighter", "Inner calm in heavy fighters."},
    {175, "Zen of Light Fighters", "zenlightfighter", "Inner calm in light fighters."},
    {176, "Zen of Support Freighters", "zensupportfreighter", "Inner calm in support freighters."},
    {177, "Zen of Capital Ships", "zencapitalship", "Inner calm in capital ships."},
    {178, "Zen of Berserker", "zenberserker", "Inner calm as a Berserker."},
    {179, "Zen of Ranger", "zensniper", "Inner calm as a Ranger."},
    {180, "Zen of Speed Demon", "zenspeeddemon", "Inner calm as a Speed Demon."},
    {181, "Zen of Seer", "zenseer", "Inner calm as a Seer."},
    {182, "Zen of Shield Monkey", "zenshieldmonkey", "Inner calm as a Shield Monkey."},
    {183, "Zen of Engineer", "zenengineer", "Inner calm as an Engineer."},
    {184, "Zen of Fleet Commander", "zenfleetcommander", "Inner calm as a Fleet Commander."},
    {185, "Zen of Gunner", "zengunner", "Inner calm as a Gunner."},
    {186, "Zen of Devices", "zendevices", "Inner calm with devices."},
};
// A skill added to or removed from the texts must come with a change of kSkillCount, which also
// sizes the source's skill vector. A new skill needs a row in NumbersTable as well, which no
// assertion checks.
static_assert(std::size(kSkillTexts) == kSkillCount);

// Compares each entry's number with its position. Together with the size check this means each
// number from 0 to kSkillCount - 1 occurs exactly once, so no text overwrites another or lands
// outside the vector in MakeBuiltInSource.
constexpr bool NumberedInOrder()
{
    for (int32_t i = 0; i < kSkillCount; ++i)
    {
        if (kSkillTexts[i].number != i)
        {
            return false;
        }
    }
    return true;
}
static_assert(NumberedInOrder(), "every skill text sits at its skill number");

// Expands ranges with both ends included: {{1, 4}, {6, 6}, {8, 8}} gives 1, 2, 3, 4, 6, 8. A
// single skill is written with the same number twice. A range whose first number exceeds its last
// adds nothing, and overlapping ranges would repeat skills.
std::vector<int32_t> Skills(std::initializer_list<std::pair<int32_t, int32_t>> ranges)
{
    std::vector<int32_t> skills;
    for (const auto& [first, last] : ranges)
    {
        for (int32_t skill = first; skill <= last; ++skill)
        {
            skills.push_back(skill);
        }
    }
    return skills;
}

// The numbers of a group of skills as constructed. altMaxLevel -1 stands for maxLevel; the cost terms are
// given only for the explicit-values form, the skilldata form derives them from flatCost.
struct SkillNumbers
{
    std::vector<int32_t> skills;
    // Chooses the constructor in Construct: true for the explicit-values form, false for the
    // skilldata form.
    bool fromValues;
    int32_t flatCost;
    int32_t maxLevel;
    int32_t price;
    // Reaches the record only through the skilldata form; the explicit-values constructor sets
    // category 0 whatever stands here.
    int32_t category;
    // As with category, the explicit-values form ignores this and uses 3.0, so changing it in a
    // kValues row alone would have no effect.
    double factor;
    int32_t altMaxLevel;
    // This and costPerLevel are copied into the definition for each row, but Construct passes them
    // on only when fromValues is true. That is why the kData rows leave both at 0.
    int32_t costBase;
    int32_t costPerLevel;
};

// One row per group of skills with the same numbers, in the field order of SkillNumbers. The rows
// cover each skill from 0 to 186 exactly once. If a skill stood in two rows, the later one would
// win; if it stood in none, it would keep the defaults of its definition. To give one skill
// different numbers, take it out of its group's ranges and add a row.
std::vector<SkillNumbers> NumbersTable()
{
    // Short names for the fromValues column. Skills 0 to 4, 6 and 8 need kValues because both cost
    // terms are nonzero, and 128 and 129 because both are zero; the skilldata form can produce
    // neither combination. Prices are int32_t, so the 2000000000 of skill 44 is already close to
    // the upper limit of 2147483647.
    constexpr bool kValues = true;
    constexpr bool kData = false;
    return {
        {Skills({{0, 0}}), kValues, 0, 23, 0, 0, 3.0, 100, 4, 2},
        {Skills({{1, 4}, {6, 6}, {8, 8}}), kValues, 0, 23, 0, 0, 3.0, 100, 3, 1},
        {Skills({{5, 5}}), kData, 0, 23, 0, 0, 3.0, -1, 0, 0},
        {Skills({{7, 7}}), kData, 0, 23, 1000, 0, 3.0, -1, 0, 0},
        {Skills({{9, 9}}), kValues, 3, 40, 1000, 0, 3.0, -1, 3, 0},
        {Skills({{10, 10}}), kValues, 4, 30, 1000, 0, 3.0, -1, 4, 0},
        {Skills({{11, 11}}), kData, 10, 4, 1000000, 0, 3.0, -1, 0, 0},
        {Skills({{12, 12}}), kData, 1, 30, 100000, 0, 3.0, -1, 0, 0},
        {Skills({{13, 13}}), kData, 10, 2, 1000000, 0, 3.0, -1, 0, 0},
        {Skills({{14, 14}}), kData, 5, 20, 10000000, 0, 3.0, -1, 0, 0},
        {Skills({{15, 15}, {26, 26}}), kData, 5, 100, 100, 0, 3.0, -1, 0, 0},
        {Skills({{16, 16}, {18, 18}, {37, 37}, {103, 123}, {157, 157}}), kData, 0, 3, 100, 2, 3.0, -1, 0, 0},
        {Skills({{17, 17}}), kData, 5, 10, 1000, 0, 3.0, -1, 0, 0},
        {Skills({{19, 19}}), kData, 6, 20, 10000, 0, 3.0, -1, 0, 0},
        {Skills({{20, 20}, {40, 40}, {42, 42}, {124, 124}}), kData, 1, 100, 1000, 0, 3.0, -1, 0, 0},
        {Skills({{21, 21}}), kData, 4, 23, 1000, 0, 3.0, -1, 0, 0},
        {Skills({{22, 22}}), kData, 1, 100, 100, 0, 3.0, -1, 0, 0},
        {Skills({{23, 23}}), kData, 0, 0, 0, 0, 3.0, -1, 0, 0},
        {Skills({{24, 25}}), kData, 3, 20, 1000, 0, 3.0, -1, 0, 0},
        {Skills({{27, 29}, {35, 36}, {39, 39}, {41, 41}, {43, 43}, {99, 102}}), kData, 0, 3, 100, 1, 3.0, -1,
         0, 0},
        {Skills({{30, 32}, {91, 91}}), kData, 4, 20, 1000, 0, 3.0, -1, 0, 0},
        {Skills({{33, 33}}), kData, 5, 10, 10000, 0, 3.0, -1, 0, 0},
        {Skills({{34, 34}}), kData, 5, 1, 1000000, 0, 3.0, -1, 0, 0},
        {Skills({{38, 38}}), kData, 50, 100, 1000, 0, 3.0, -1, 0, 0},
        {Skills({{44, 44}}), kData, 25, 100, 2000000000, 0, 1.5, 23, 0, 0},
        {Skills({{45, 45}}), kData, 25, 100, 1000000000, 0, 1.5, 23, 0, 0},
        {Skills({{46, 47}, {49, 49}}), kData, 5, 100, 500000000, 0, 1.5, 23, 0, 0},
        {Skills({{48, 48}}), kData, 5, 100, 250000000, 0, 1.5, 23, 0, 0},
        {Skills({{50, 52}, {54, 64}, {84, 84}}), kData, 50, 100, 1000000, 0, 3.0, -1, 0, 0},
        {Skills({{53, 53}}), kData, 10, 100, 1000, 0, 3.0, -1, 0, 0},
        {Skills({{65, 65}}), kData, 25, 100, 1000000, 0, 3.0, -1, 0, 0},
        {Skills({{66, 66}, {68, 74}}), kData, 0, 100, 1000, 3, 3.0, -1, 0, 0},
        {Skills({{67, 67}}), kData, 10, 25, 10000, 0, 3.0, -1, 0, 0},
        {Skills({{75, 81}}), kData, 0, 100, 1000, 4, 3.0, -1, 0, 0},
        {Skills({{82, 83}}), kData, 25, 100, 1000, 0, 3.0, -1, 0, 0},
        {Skills({{85, 85}}), kData, 0, 100, 1000, 0, 3.0, -1, 0, 0},
        {Skills({{86, 87}, {125, 126}, {174, 185}}), kData, 0, 50, 10, 0, 3.0, -1, 0, 0},
        {Skills({{88, 90}, {98, 98}, {127, 127}, {186, 186}}), kData, 0, 100, 10, 0, 3.0, -1, 0, 0},
        {Skills({{92, 92}}), kData, 0, 20, 1000, 0, 3.0, -1, 0, 0},
        {Skills({{93, 96}}), kData, 4, 20, 22700, 0, 3.0, -1, 0, 0},
        {Skills({{97, 97}}), kData, 0, 10, 150, 0, 3.0, -1, 0, 0},
        {Skills({{128, 129}}), kValues, 0, 20, 0, 0, 3.0, -1, 0, 0},
        {Skills({{130, 156}, {158, 171}}), kData, 0, 1, 100, 2, 3.0, -1, 0, 0},
        {Skills({{172, 173}}), kData, 50, 100, 1000000000, 0, 1.0, -1, 0, 0},
    };
}

struct Prerequisite
{
    // The skill that each entry of the list below it requires.
    int32_t requiredSkill;
    // (skill, tree slot); -1: no slot.
    std::vector<std::pair<int32_t, int32_t>> skills;
};

// Grouped by the required skill, and each dependent skill is listed once, because a record holds a
// single requiredSkill. Chains arise across rows: 103 requires 35, and 35 requires 27. Skills that
// appear in no list, such as 27 itself, keep the default requiredSkill and treeSlot of their
// skilldata.
std::vector<Prerequisite> PrerequisiteTable()
{
    return {
        {0,
         {{9, -1},
          {10, -1},
          {44, -1},
          {45, -1},
          {46, -1},
          {47, -1},
          {48, -1},
          {49, -1},
          {84, -1},
          {172, -1},
          {173, -1}}},
        {7, {{30, -1}, {31, -1}, {32, -1}}},
        {13, {{33, -1}, {34, -1}}},
        {27, {{35, -1}, {100, -1}, {169, -1}, {174, -1}}},
        {28, {{36, -1}, {43, -1}, {168, -1}, {175, -1}}},
        {29, {{39, -1}, {101, -1}, {170, -1}, {176, -1}}},
        {35, {{103, 1}, {104, 2}, {105, 3}, {154, -1}, {155, -1}, {156, -1}, {157, 1}, {179, -1}}},
        {36, {{109, 3}, {110, 1}, {111, 2}, {158, -1}, {159, -1}, {160, -1}, {161, -1}, {180, -1}}},
        {39, {{117, 1}, {118, 2}, {119, 3}, {142, -1}, {143, -1}, {144, -1}, {145, -1}, {182, -1}}},
        {41, {{16, 3}, {37, 2}, {123, 1}, {138, -1}, {139, -1}, {140, -1}, {141, -1}, {184, -1}}},
        {43, {{112, 3}, {113, 2}, {114, 1}, {150, -1}, {151, -1}, {152, -1}, {153, -1}, {181, -1}}},
        {99, {{41, -1}, {102, -1}, {171, -1}, {177, -1}}},
        {100, {{106, 2}, {107, 1}, {108, 3}, {146, -1}, {147, -1}, {148, -1}, {149, -1}, {178, -1}}},
        {101, {{18, 1}, {115, 2}, {116, 3}, {134, -1}, {135, -1}, {136, -1}, {137, -1}, {183, -1}}},
        {102, {{120, 1}, {121, 3}, {122, 2}, {130, -1}, {131, -1}, {132, -1}, {133, -1}, {185, -1}}},
    };
}

// Each skill of a group excludes the others of the group; each pair excludes each other.
void SetExclusions(std::vector<SkillDefinition>& skills)
{
    // Four skills per group, because a SkillList is filled with three others at most. In the first
    // group 27 gets 28, 29 and 99, while 28 gets 27, 29 and 99.
    for (const std::array<int32_t, 4>& group :
         {std::array<int32_t, 4>{27, 28, 29, 99}, {20, 40, 42, 124}, {93, 94, 95, 96}})
    {
        for (size_t i = 0; i < group.size(); ++i)
        {
            std::vector<int32_t> others;
            for (size_t j = 0; j < group.size(); ++j)
            {
                if (j != i)
                {
                    others.push_back(group[j]);
                }
            }
            // The inner loop skips only the skill itself, so others always holds exactly three
            // numbers here.
            skills[static_cast<size_t>(group[i])].exclusions.SetThree(others[0], others[1], others[2]);
        }
    }
    // No skill of these pairs also belongs to a group above or to a second pair. That matters
    // because SetOne replaces the list, so a skill entered twice would keep only its last partner.
    std::vector<std::pair<int32_t, int32_t>> pairs = {{35, 100}, {36, 43}, {39, 101},
                                                      {41, 102}, {82, 83}, {128, 129}};
    // Each control skill is paired with the resist skill seven numbers higher: 68 with 75, up to
    // 74 with 81. Renumbering either block breaks this link.
    for (int32_t control = 68; control <= 74; ++control)
    {
        pairs.emplace_back(control, control + 7);
    }
    for (const auto& [first, second] : pairs)
    {
        skills[static_cast<size_t>(first)].exclusions.SetOne(second);
        skills[static_cast<size_t>(second)].exclusions.SetOne(first);
    }
    // One-sided, unlike the pairs: 134 excludes 100, while 100 keeps only 35, set through its pair
    // above.
    skills[134].exclusions.SetOne(100);
    // Skill 66 shares its numbers row with the controls 68 to 74 but takes no part in their
    // pairing; seven numbers up from it stands 73, another control.
    skills[66].exclusions.Clear();
}

// Fills the effect lists, whose entries read stat, level, amount or fraction, size class. Level 0
// prints without a level prefix and size class 0 without a size. The order within a list is the
// order in which FullDescription prints it.
void SetEffects(std::vector<SkillDefinition>& skills)
{
    // Assigns the skill's whole list, so a second call for the same skill would discard the first.
    // All flat effects of a skill have to be given in one call. The index is not range checked.
    auto flat = [&](int32_t skill, std::vector<FlatEffect> effects)
    { skills[static_cast<size_t>(skill)].flatEffects = std::move(effects); };
    flat(0, {{4, 0, 1, 0}});
    flat(1, {{5, 0, 5, 0}});
    flat(2, {{6, 0, 3, 0}});
    flat(3, {{7, 0, 60, 0}});
    flat(4, {{9, 0, 10, 0}});
    flat(6, {{10, 0, 5, 0}});
    flat(8, {{11, 0, 5, 0}});
    flat(10, {{15, 0, 2, 0}});
    flat(100, {{3, 1, 100, 0}, {3, 2, 100, 0}});
    flat(101, {{15, 2, 60, 0}});
    flat(146, {{3, 0, 100, 0}});
    flat(147, {{13, 0, 3, 0}});
    flat(168, {{13, 0, 1, 0}});

    // Works like flat, for the separate list of percent effects. A skill can have both kinds, as
    // 100 does. Fractions are written as parts of one: 0.04 shows as 4%.
    auto percent = [&](int32_t skill, std::vector<PercentEffect> effects)
    { skills[static_cast<size_t>(skill)].percentEffects = std::move(effects); };
    percent(27, {{0, 0, 0.04, 0}, {5, 0, 0.03, 0}});
    percent(28, {{17, 0, 0.2, 0}, {16, 0, 0.2, 0}, {20, 0, 0.15, 0}, {1, 0, 0.3, 0}});
    percent(29, {{19, 0, 0.165, 2}, {19, 0, 0.165, 9}, {19, 0, 0.165, 5}});
    percent(35, {{5, 1, 0.3, 0}, {41, 1, 0.5, 0}, {12, 3, 0.25, 0}});
    percent(36, {{14, 1, 0.2, 0},
                 {5, 1, 0.33, 0},
                 {15, 1, 0.6, 0},
                 {57, 2, 0.25, 0},
                 {10, 2, 0.12, 0},
                 {5, 3, 0.45, 0},
                 {4, 3, -0.22, 0}});
    percent(39, {{0, 1, 0.3, 9}, {30, 3, 1.0, 9}, {12, 2, 0.4, 0}, {13, 2, 0.2, 0}});
    percent(100, {{33, 1, 0.6, 0}, {24, 2, 0.2, 0}, {19, 3, 0.1, 0}, {23, 3, 0.2, 0}, {5, 3, 0.3, 2}});
    // Built step by step because most of its entries share one value: two effects of 1.5%, eleven
    // of 0.2% and a last one of -0.1%, fourteen in all.
    std::vector<PercentEffect> engineerZen = {{0, 0, 0.015, 0}, {2, 0, 0.015, 0}};
    for (int32_t stat : {14, 17, 5, 1, 3, 16, 13, 15, 10, 20, 12})
    {
        engineerZen.push_back({stat, 0, 0.002, 0});
    }
    engineerZen.push_back({4, 0, -0.001, 0});
    percent(183, std::move(engineerZen));
    // Laser control and laser resist have no stat of their own.
    const std::pair<int32_t, int32_t> controlStats[] = {{68, 6},  {69, 47}, {71, 49}, {72, 7},
                                                        {73, 48}, {74, 8},  {75, 50}, {76, 51},
                                                        {78, 52}, {79, 53}, {80, 54}, {81, 55}};
    // Gives each listed control or resist skill one effect of 0.4%. The stats are spelled out
    // because they do not follow the skill order: 68 maps to 6 (Physical Damage), but 69 maps to
    // 47 (Energy Damage).
    for (const auto& [skill, stat] : controlStats)
    {
        percent(skill, {{stat, 0, 0.004, 0}});
    }
}

// Sets the texts that cannot be expressed as a stat with a number, and the names of the items some
// skills enable.
void SetUnlocks(std::vector<SkillDefinition>& skills)
{
    const struct
    {
        int32_t skill;
        // Has to be 1, 2 or 3: FullDescription looks up only these levels, so a text stored under
        // another one would not appear in the full description.
        int32_t level;
        const char* text;
    } unlocks[] = {
        {28, 2, "+1 Hull Extension slot"},
        {35, 1, "+150 range (up to double), "},
        {35, 2, "Overloaders are 2x as effective in a Heavy Fighter"},
        {36, 1,
         "Rate of fire beyond 10 shots per second is converted to + Damage and + Electrical Tempering."},
        {36, 3,
         "Mitigates up to 50% of damage taken when traveling close to perpendicular to the impact angle. "
         "Moving slower than the speed of the impact lessens the effect."},
        {39, 1, "Extra shield slot in support freighters and capital ships."},
        {39, 2, "Allow the use of Shield Monkey Enveloper."},
        {39, 3,
         "Can use shield transference weapons offensively to steal shields. (-33.3% damage when stealing, "
         "healing you for 300% of stolen shields. Transference Weapons consume 350% extra electricity when "
         "used for shield stealing.)"},
        {43, 1, "+2% Damage for every 1% Shields lost against targets up to a maximum of +100% Damage."},
        {43, 2, "+100% charge rate on microwarpers and translocators."},
        {43, 3, "Ambushes count as backstabs."},
        {101, 1,
         "Extra energy slot in support freighters and capital ships. Temporary Drones gain +55% "
         "non-transference damage. +1 deployed drone."},
        {101, 3, "Extra aug slot in support freighters and capital ships."},
        {102, 1, "Missiles do not inherit these stats: +1 free shot in Capital Ship,"},
        {102, 2, "+20% Missile Damage, Missiles do not inherit these stats:"},
        {102, 3, "Missiles do not inherit these stats: +20% Missile Damage,"},
        {157, 2, "Max marks increased to 5"},
        {157, 3, "Max marks increased to 7"},
    };
    for (const auto& unlock : unlocks)
    {
        // Stored by level, so a skill may have gaps, such as 157 with texts for 2 and 3 only. A
        // second entry for the same skill and level would replace the first.
        skills[static_cast<size_t>(unlock.skill)].levelTexts[unlock.level] = unlock.text;
    }
    const std::pair<int32_t, const char*> enabledItems[] = {
        {36, "Speed Demon Target Tracker"},        {39, "Shield Monkey Enveloper"}, {43, "Seer Remodulator"},
        {145, "Advanced Shield Monkey Enveloper"}, {155, "Ranger Quick Scope"},     {157, "Ranger Scope"}};
    for (const auto& [skill, item] : enabledItems)
    {
        // Kept as a separate field of the record; FullDescription does not mention it.
        skills[static_cast<size_t>(skill)].enabledItem = item;
    }
}

// Merges the separate tables into one definition per skill. The steps write different fields, so
// they do not depend on each other's order, but all of them need the resized vector.
SkillTableSource MakeBuiltInSource()
{
    SkillTableSource source;
    // Must come before the steps below: they index the vector with operator[], which neither grows
    // it nor checks the range.
    source.skills.resize(kSkillCount);
    for (const SkillText& text : kSkillTexts)
    {
        skilldata& data = source.skills[static_cast<size_t>(text.number)].data;
        // The pointers refer to string literals, which live as long as the program, so definitions
        // and records can share them without owning them.
        data.name = text.name;
        data.key = text.key;
        data.description = text.description;
    }
    for (const SkillNumbers& numbers : NumbersTable())
    {
        for (int32_t skill : numbers.skills)
        {
            // Each skill of the row gets its own copy of the numbers, so changing one definition
            // afterwards leaves the rest of the group alone.
            SkillDefinition& definition = source.skills[static_cast<size_t>(skill)];
            definition.fromValues = numbers.fromValues;
            definition.data.flatCost = numbers.flatCost;
            definition.data.maxLevel = numbers.maxLevel;
            definition.data.price = numbers.price;
            definition.data.category = numbers.category;
            definition.data.factor = numbers.factor;
            definition.data.altMaxLevel = numbers.altMaxLevel;
            definition.costBase = numbers.costBase;
            definition.costPerLevel = numbers.costPerLevel;
        }
    }
    for (const Prerequisite& prerequisite : PrerequisiteTable())
    {
        for (const auto& [skill, slot] : prerequisite.skills)
        {
            // This and the slot are set on the skilldata, but the explicit-values constructor
            // takes only requiredSkill. Skills 9 and 10 use that form, and their slot of -1 equals
            // the constant it sets.
            source.skills[static_cast<size_t>(skill)].data.requiredSkill = prerequisite.requiredSkill;
            source.skills[static_cast<size_t>(skill)].data.treeSlot = slot;
        }
    }
    SetExclusions(source.skills);
    SetEffects(source.skills);
    SetUnlocks(source.skills);
    // FillSkillTable clears the cost terms and price of each skill listed here. The gap from 124
    // to 129 is deliberate data: 128 and 129 get their zero costs from their own numbers row, and
    // FillSkillTable refuses a list that contains 129.
    source.classTreeSkills =
        Skills({{16, 16}, {18, 18}, {27, 29}, {35, 39}, {41, 41}, {43, 43}, {99, 123}, {130, 171}});
    // Only these twelve skills get the zen mark. Skills 86, 87, 125 and 126 share their numbers
    // row but are not marked.
    source.zenSkills = Skills({{174, 185}});
    return source;
}

// Turns one definition into a record through the constructor that its fromValues flag names.
// Effects, level texts and the enabled item are not passed on here; FillSkillTable adds them
// afterwards.
SkillRecord Construct(const SkillDefinition& definition)
{
    if (definition.fromValues)
    {
        const skilldata& data = definition.data;
        return SkillRecord(data.name, data.key, data.description, data.flatCost, data.maxLevel, data.price,
                           data.requiredSkill, definition.exclusions, definition.costBase,
                           definition.costPerLevel, data.altMaxLevel);
    }
    // Works on a copy because the definition is const and its exclusions are held as a list beside
    // the skilldata. The pointer is set just for this call; the record converts the list into its
    // own vector and keeps no link to it.
    skilldata data = definition.data;
    data.exclusions = &definition.exclusions;
    return SkillRecord(data);
}

// Level 0 marks an effect that is not bound to a level and gives an empty prefix; level 2 gives
// "Level 2: ".
std::string LevelPrefix(int32_t level)
{
    return level != 0 ? "Level " + ToString(level) + ": " : std::string();
}

// Joins the description, the level texts, the percent effects and the flat effects, in that order.
// The result is grouped by kind and not by level: for skill 100 the level 3 percent effects come
// before the level 1 flat effect. Skill 0 gives "Ability to pilot a ship of a given level. 1
// Speed".
std::string FullDescription(const SkillRecord& record)
{
    std::string text = record.description;
    // The first effect follows the description after a space. Once a level text or an effect has
    // been added, the separator becomes a comma and a space.
    std::string separator = " ";
    for (int32_t level = 1; level <= 3; ++level)
    {
        const auto unlock = record.levelTexts.find(level);
        if (unlock == record.levelTexts.end())
        {
            continue;
        }
        // With an empty description the first level text starts the result, without a comma in
        // front. Skill 39 therefore begins directly with "Level 1: ".
        if (text.size() > 1)
        {
            text += ", ";
        }
        text += "Level " + ToString(level) + ": " + unlock->second;
        separator = ", ";
    }
    for (const PercentEffect& effect : record.percentEffects)
    {
        text += separator + LevelPrefix(effect.level) + EffectText(effect);
        separator = ", ";
    }
    for (const FlatEffect& effect : record.flatEffects)
    {
        text += separator + LevelPrefix(effect.level) + EffectText(effect);
        separator = ", ";
    }
    return text;
}
} // namespace

// Builds the source on the first call and returns the same object afterwards, so the reference
// stays valid until exit. The language makes this initialisation run once even with several
// threads.
const SkillTableSource& BuiltInSkillTableSource()
{
    static const SkillTableSource source = MakeBuiltInSource();
    return source;
}

// Works on any source and table, not only the global ones. The steps depend on their order:
// records are constructed first, the class-tree and zen marks then change them, and the
// descriptions are composed last. Running the marks earlier would lose them, since the first loop
// replaces whole records.
void FillSkillTable(const SkillTableSource& source, SkillTableArray& table)
{
    for (size_t number = 0; number < table.size(); ++number)
    {
        // at() throws std::out_of_range when the source has fewer definitions than the table has
        // records. Extra definitions are ignored.
        const SkillDefinition& definition = source.skills.at(number);
        SkillRecord record = Construct(definition);
        table[number] = std::move(record);
        // The record is reached through its place in the table from here on, because the local one
        // has been moved from.
        SkillRecord& stored = table[number];
        if (number == 23)
        {
            // Travelled, not trained: it has no cost line.
            stored.costPerLevel = 0;
            // Its flat cost of 0 made the constructor set costPerLevel to 1, and its numbers row
            // gave a factor of 3.0. Both have to be reset here, after construction.
            stored.factor = 0.0;
        }
        if (number == 39)
        {
            stored.auxValue = 2;
        }
        // These four are copied, not moved, because the source is const and may serve to fill
        // another table.
        stored.percentEffects = definition.percentEffects;
        stored.flatEffects = definition.flatEffects;
        stored.levelTexts = definition.levelTexts;
        stored.enabledItem = definition.enabledItem;
    }
    for (int32_t skill : source.classTreeSkills)
    {
        // Overrides what construction derived: skill 103 arrives with costPerLevel 1 and price 100
        // and leaves with both at 0. The record's flatCost is not touched, so it may still differ
        // from costBase.
        SkillRecord& record = table.at(static_cast<size_t>(skill));
        record.costPerLevel = 0;
        record.costBase = 0;
        record.price = 0;
        record.classSkill = true;
    }
    for (int32_t skill : source.zenSkills)
    {
        // Sets only the mark; costs and price of these skills stay as constructed.
        table.at(static_cast<size_t>(skill)).zenSkill = true;
    }
    // Guards the hand-written ranges of the source: extending 99 to 123 or 130 to 171 over the
    // affiliation skills would be caught here for 129.
    if (table[129].classSkill)
    {
        FatalCheckFailed("skill 129 is marked as a class-tree skill.");
    }
    // A separate pass, so that the texts are checked and composed once all records are final. The
    // null checks cover records of both constructors and come before FullDescription, which builds
    // a std::string from the description and would have undefined behaviour on null.
    for (size_t number = 0; number < table.size(); ++number)
    {
        SkillRecord& record = table[number];
        std::ostringstream text;
        if (record.name == nullptr)
        {
            text << "skilldata index:" << number << " has no name.";
            FatalCheckFailed(text.str());
        }
        if (record.description == nullptr)
        {
            text << "skilldata skillname:" << record.name << " has no description.";
            FatalCheckFailed(text.str());
        }
        record.fullDescription = FullDescription(record);
    }
}

// Fills the table first, because the default set is built from it. operator[] creates the
// "Default" entry on the first call and reuses it later. The key must stay equal to
// kDefaultSkillSetName, the name the lookups fall back to.
void BuildSkillTables()
{
    FillSkillTable(BuiltInSkillTableSource(), SkillTable);
    BuildDefaultSkillSet(SkillSets["Default"]);
}
