// The husk's presentation: its team flag, the rings of buff icons around it and their visibility to the
// player. The scene nodes themselves belong to the effects; the husk decides what they show.
#include "model/objects/husk.h"

#include "services/game_state.h"
#include "services/game_values.h"
#include "core/process_values.h"
#include "core/task_pool.h"
#include "model/objects/space_base.h"

#include <glog/logging.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// The values are indexes: kRingA to kRingC pick an element of kRingRadius, kRingStart and the
// rings array in LayOutBuffRings. kNoBuff is one past them and must be filtered out before any
// such lookup.
enum BuffRing : uint8_t
{
    kRingA,
    kRingB,
    kRingC,
    kNoBuff,
};

// The icon is the middle part of a texture path (Tiny_ plus icon plus .png), and rgb has no alpha;
// LayOutBuffRings adds it.
struct BuffEntry
{
    const char* icon;
    uint32_t rgb;
    BuffRing ring;
};

// The loop in LayOutBuffRings stops at these counts, so a higher bit set in a mask is ignored
// rather than read past its table.
constexpr size_t kFirstMaskBits = 45;
constexpr size_t kSecondMaskBits = 40;

// An entry's position is its bit number, so bit 4 is Weapon on kRingA. Inserting or moving an
// entry would shift the meaning of the bits after it. Every entry here has a real ring, which is
// why the lookup in this table does without a kNoBuff test.
constexpr std::array<BuffEntry, kFirstMaskBits> kFirstMaskBuffs = {{
    {"Shield", 0x3287C2, kRingA},    {"Energy", 0xFADF7A, kRingA},  {"Ship", 0x6FC9AC, kRingA},
    {"Turning", 0xB0FFAB, kRingA},   {"Weapon", 0xB0363F, kRingA},  {"Shield", 0x3287C2, kRingB},
    {"Energy", 0xFADF7A, kRingB},    {"Engine", 0xEF4C40, kRingB},  {"Visibility", 0xFF0000, kRingA},
    {"Ship", 0xB0FFAB, kRingC},      {"Ship", 0xFF0000, kRingC},    {"Tracking", 0xCEEDE4, kRingA},
    {"Ship", 0xFF65FE, kRingA},      {"Firing", 0xFF0000, kRingB},  {"Radar", 0xCEEDE4, kRingA},
    {"Exp", 0xCEEDE4, kRingA},       {"Tractor", 0xFFFFFF, kRingB}, {"Range", 0xCEEDE4, kRingA},
    {"Hostility", 0xFF0000, kRingA}, {"Resist", 0x0000FF, kRingB},  {"Resist", 0x8A4B91, kRingB},
    {"Resist", 0xFF3954, kRingB},    {"Resist", 0xFF5003, kRingB},  {"Resist", 0x2AFF00, kRingB},
    {"Resist", 0x44DD99, kRingB},    {"Resist", 0xD6D6D6, kRingB},  {"Resist", 0x7A97D7, kRingB},
    {"Engine", 0xFF4C00, kRingB},    {"Turning", 0xFF0000, kRingA}, {"Turning", 0xFF0000, kRingA},
    {"NoWarp", 0x4280D0, kRingA},    {"Resist", 0xFFFFFF, kRingB},  {"Shield", 0x2AFF00, kRingA},
    {"Energy", 0xCC00FF, kRingA},    {"Turning", 0x000000, kRingA}, {"Resist", 0xFFFF00, kRingB},
    {"Engine", 0x66FF00, kRingA},    {"Range", 0xCEEDE4, kRingB},   {"Hostility", 0x7A97D7, kRingA},
    {"Hostility", 0x7A97D7, kRingB}, {"Engine", 0x7A97D7, kRingB},  {"Weapon", 0x7A97D7, kRingB},
    {"Weapon", 0x7A97D7, kRingB},    {"Weapon", 0x7A97D7, kRingB},  {"Turning", 0x7A97D7, kRingB},
}};

// Indexed by bit like the first table. Bits 27 to 30 stand for no buff; their entries must stay so
// that bit 31 and those after it keep their places.
constexpr std::array<BuffEntry, kSecondMaskBits> kSecondMaskBuffs = {{
    {"Shield", 0xFF0000, kRingA},
    {"Energy", 0xFF0000, kRingA},
    {"Ship", 0xFF0000, kRingA},
    {"Turning", 0xFF0000, kRingA},
    {"Weapon", 0xFFFFFF, kRingB},
    {"Shield", 0xFF0000, kRingC},
    {"Energy", 0xFF0000, kRingC},
    {"Engine", 0xFF0000, kRingC},
    {"Visibility", 0x0000FF, kRingA},
    {"Ship", 0xFF0000, kRingB},
    {"Ship", 0xB0FFAB, kRingC},
    {"Tracking", 0xFF0000, kRingA},
    {"Ship", 0xFF0000, kRingA},
    {"Firing", 0xCEEDE4, kRingC},
    {"Radar", 0xFF0000, kRingA},
    {"Exp", 0xFF0000, kRingA},
    {"Tractor", 0xFF0000, kRingC},
    {"Range", 0xFF0000, kRingA},
    {"Hostility", 0xEFEFEF, kRingA},
    {"Resist", 0x0000FF, kRingA},
    {"Resist", 0x8A4B91, kRingA},
    {"Resist", 0xFF3954, kRingA},
    {"Resist", 0xFF5003, kRingA},
    {"Resist", 0x2AFF00, kRingA},
    {"Resist", 0x44DD99, kRingA},
    {"Resist", 0xD6D6D6, kRingA},
    {"Resist", 0x7A97D7, kRingA},
    {"", 0, kNoBuff},
    {"", 0, kNoBuff},
    {"", 0, kNoBuff},
    {"", 0, kNoBuff},
    {"Resist", 0xFFFFFF, kRingA},
    {"Shield", 0xFF0000, kRingA},
    {"Energy", 0xFF0000, kRingA},
    {"Turning", 0x00FF00, kRingA},
    {"Resist", 0x000000, kRingB},
    {"Engine", 0x000000, kRingA},
    {"Range", 0xFF0000, kRingB},
    {"Hostility", 0xFF0000, kRingA},
    {"Hostility", 0xFF0000, kRingB},
}};

// Radius beyond three quarters of the object's size, and start angle, of each ring.
constexpr double kRingRadius[] = {20.0, 32.0, 44.0};
// The third ring starts a twelfth of a turn (30 degrees) on, so with six icons a ring its icons
// sit in the gaps between those of the inner rings.
constexpr double kRingStart[] = {0.0, 0.0, 0.5235987901687622};
// The detail purpose whose factor and scale thin the buff nodes out.
constexpr int32_t kDetailBuffs = 17;
// A waiting buff node is made no sooner than this after it was asked for.
constexpr int64_t kBuffWaitMs = 500;

// The objects waiting for a buff node, and whether DelayedCreateBuffs is on the main-thread queue.
std::map<int32_t, int64_t> pendingBuffNodes;
// Keeps a single task in the queue however many ids wait. Whoever posts the first task sets it,
// and DelayedCreateBuffs clears it when it stops posting itself.
bool buffTaskPosted = false;

bool BitSet(uint64_t mask, size_t bit)
{
    return (mask >> bit) & 1;
}

// The task manager is used without a null test, so callers check first that there is one.
void PostBuffTask()
{
    GetGenericTaskManager()->AddMainThreadTask(&DelayedCreateBuffs);
}

// Records the id as waiting (an id already waiting keeps its time) and makes sure the task will run.
void WaitForBuffNode(int32_t id)
{
    pendingBuffNodes.try_emplace(id, GameClock);
    if (buffTaskPosted)
        return;
    buffTaskPosted = true;
    PostBuffTask();
}

// The player's viewer: the docked base, else the player's ship; null when neither is a hull.
Husk* PlayerViewer()
{
    SpaceObject* viewer = LookUpDockedBase();
    if (viewer == nullptr)
        viewer = LookUpPlayerShip();
    // A docked base that is not a hull gives null; the ship is not tried in its place. The IsHusk
    // test is what allows the cast.
    return viewer != nullptr && viewer->IsHusk() ? static_cast<Husk*>(viewer) : nullptr;
}
} // namespace

Husk::~Husk()
{
    // A dead id would keep the buff task posting itself every turn.
    pendingBuffNodes.erase(m_id);
    if (GetSobServices().removeTeamFlag != nullptr)
        GetSobServices().removeTeamFlag(m_id);
}

void Husk::SobOnAdd()
{
    SpaceObject::SobOnAdd();
    UpdateTeamFlag();
}

// Runs on adding, on visage changes and on every presentation update, so attachTeamFlag is called
// again for a husk whose flag is already up and has to cope with that. The services are optional
// function pointers, each tested before its call.
void Husk::UpdateTeamFlag()
{
    const SobServices& services = GetSobServices();
    if (!HasTeamFlag())
    {
        if (services.removeTeamFlag != nullptr)
            services.removeTeamFlag(m_id);
    }
    else if (services.attachTeamFlag != nullptr)
    {
        services.attachTeamFlag(*this);
    }
}

// Ends in one of three ways: a husk docked with the player takes over the base's position and
// motion, a change that is not immediate is only noted in m_visageRefreshPending, and otherwise
// the visage is attached now and the flag follows it.
void Husk::VisageChanged(bool changed, bool immediate)
{
    if (m_suppressed)
        return;
    SpaceObject* ship = LookUpPlayerShip();
    SpaceObject* base = LookUpDockedBase();
    // A ship of the player's that sits in the docked base stays where the base is.
    if (ship != nullptr && ship->m_ownerId == m_ownerId && base != nullptr && base->IsSpaceBase() &&
        static_cast<SpaceBase*>(base)->FindDockedShip(m_id) != nullptr)
    {
        // The velocity is copied along with the position, so that the husk does not drift off the
        // base between updates.
        CopyPosition(*base, false);
        m_vx = base->m_vx;
        m_vy = base->m_vy;
        m_vz = 0.0;
        return;
    }
    if (changed && !immediate)
    {
        m_visageRefreshPending = true;
        return;
    }
    m_visageRefreshPending = false;
    AttachVisage(changed);
    UpdateTeamFlag();
}

// The result is the base class's alone; the flag and the buff node are brought up to date beside
// it and do not change it.
bool Husk::UpdatePresentation()
{
    const bool shown = SpaceObject::UpdatePresentation();
    UpdateTeamFlag();
    const SobServices& services = GetSobServices();
    BuffIcons* node = services.findBuffNode != nullptr ? services.findBuffNode(GetSceneObjectId()) : nullptr;
    if (node == nullptr)
        return shown;
    // Buff rings are shown for friendly objects only, and without the service nobody counts as
    // friendly.
    if (services.isFriendlyToPlayer == nullptr || !services.isFriendlyToPlayer(*this))
    {
        node->SetVisible(false);
        return shown;
    }
    Husk* viewer = PlayerViewer();
    // DetectionFactor needs a real viewer, so a missing one, like a suppressed husk, gives 0. A
    // fade of 0.01 or less hides the node altogether.
    const double fade = m_suppressed || viewer == nullptr ? 0.0 : DetectionFactor(*viewer, *this);
    node->SetVisible(fade > 0.01);
    node->SetFade(static_cast<float>(fade));
    return shown;
}

// Brings the buff node in line with m_buffMasks. A deferred call without a node only queues the
// id; DelayedCreateBuffs later calls back with deferred false, which makes the node at once.
// Without a task manager there is nothing to wait for, so even a deferred call makes the node
// here.
void Husk::OnExtendedFlags(bool deferred)
{
    const SobServices& services = GetSobServices();
    BuffIcons* node = services.findBuffNode != nullptr ? services.findBuffNode(GetSceneObjectId()) : nullptr;
    const bool pool = GetGenericTaskManager() != nullptr;
    if (node == nullptr && deferred && pool)
    {
        WaitForBuffNode(m_id);
        return;
    }
    if (node == nullptr)
    {
        if (services.makeBuffNode == nullptr)
            return;
        // Bases that lie flat turn their ring about another axis.
        node = services.makeBuffNode(*this, IsUserBase() && !IsPillbox());
        if (node == nullptr)
            return;
        node->SetVisible(true);
    }
    // Unchanged masks stop here, which spares laying the icons out again.
    if (node->ShowsMasks(m_buffMasks[0], m_buffMasks[1]))
        return;
    if (deferred)
    {
        const int32_t live = services.liveBuffNodes != nullptr ? services.liveBuffNodes() : 0;
        // Only a count above the limit costs this husk its node: with a limit of 10, 10 live nodes
        // pass and 11 do not.
        if (BuffNodeLimit() < live)
        {
            // This also erases the id from the waiting list, so the insertion has to come after
            // it. The wait then starts anew from the current game time.
            OnWideIdsCleared();
            pendingBuffNodes.try_emplace(m_id, GameClock);
            if (!buffTaskPosted && pool)
            {
                buffTaskPosted = true;
                PostBuffTask();
            }
            return;
        }
    }
    node->SetMasks(m_buffMasks[0], m_buffMasks[1]);
    node->ClearIcons();
    if (services.interfaceHidden != nullptr && services.interfaceHidden())
        return;
    const int64_t realTime = services.realTimeMs != nullptr ? services.realTimeMs() : 0;
    // One turn takes 2.5 seconds: 2500 times the factor is two pi. A clock of 6250 ms leaves 1250,
    // which is half a turn. Without a clock the phase is 0.
    const double phase = static_cast<double>(realTime % 2500) * 0.0025132741928100585;
    for (const BuffIconPlacement& icon : LayOutBuffRings(m_buffMasks[0], m_buffMasks[1], m_size, phase))
        node->AddIcon(icon.texture, icon.argb, icon.x, icon.y, 0.0f);
}

// Drops the waiting entry as well as the node, or the buff task would make a node for this id
// later. A task already queued does no harm: it finds the list empty and stops.
void Husk::OnWideIdsCleared()
{
    pendingBuffNodes.erase(m_id);
    if (GetSobServices().removeBuffNode != nullptr)
        GetSobServices().removeBuffNode(GetSceneObjectId());
}

// Sorts the set bits of both masks into one list per ring, then spreads each list evenly around
// its circle. Both masks are walked together, so a ring is ordered by bit number, with the first
// mask's buff ahead of the second's at the same bit.
std::vector<BuffIconPlacement> LayOutBuffRings(uint64_t first, uint64_t second, double size, double phase)
{
    std::array<std::vector<const BuffEntry*>, 3> rings;
    for (size_t bit = 0; bit < kFirstMaskBits; ++bit)
    {
        if (BitSet(first, bit))
            rings[kFirstMaskBuffs[bit].ring].push_back(&kFirstMaskBuffs[bit]);
        // The second table is shorter, so the bound comes before the lookup, and kNoBuff would
        // index past the three rings.
        if (bit < kSecondMaskBits && BitSet(second, bit) && kSecondMaskBuffs[bit].ring != kNoBuff)
            rings[kSecondMaskBuffs[bit].ring].push_back(&kSecondMaskBuffs[bit]);
    }
    std::vector<BuffIconPlacement> icons;
    for (size_t ring = 0; ring < rings.size(); ++ring)
    {
        const size_t count = rings[ring].size();
        if (count == 0)
            continue;
        // Few buffs repeat around the ring so that it looks full.
        const size_t copies = count == 1 ? 6 : count == 2 ? 3 : count == 3 ? 2 : 1;
        // One, two or three buffs all come to six icons, 60 degrees apart; four buffs are not
        // repeated and stand 90 degrees apart.
        const double step = 6.2831854820251465 / static_cast<double>(copies * count);
        // An object of size 100 gets its rings at 95, 107 and 119.
        const double radius = size * 0.75 + kRingRadius[ring];
        for (size_t k = 0; k < copies * count; ++k)
        {
            // The modulo repeats the list in order, so two buffs alternate around the ring instead
            // of standing in blocks.
            const BuffEntry& entry = *rings[ring][k % count];
            const double angle = kRingStart[ring] + static_cast<double>(k) * step + phase;
            // The table colour gets full alpha here, and y is negated so that growing angles run
            // towards negative y.
            icons.push_back({std::string("UI/Images/Misc/Tiny_") + entry.icon + ".png",
                             0xFF000000 | entry.rgb, static_cast<float>(radius * std::cos(angle)),
                             static_cast<float>(-radius * std::sin(angle))});
        }
    }
    return icons;
}

// Takes a base count from the effects detail level (10 when the level is unknown, 100 above level
// 2) and thins it by a fraction.
int32_t BuffNodeLimit()
{
    const SobServices& services = GetSobServices();
    const int32_t level = services.effectsDetailLevel != nullptr ? services.effectsDetailLevel() : -1;
    const double base = level == -1  ? 10.0
                        : level == 0 ? 10.0
                        : level == 1 ? 20.0
                        : level == 2 ? 50.0
                                     : 100.0;
    // A factor of 0 or more is used as it is. A negative one leaves the choice to the lag level,
    // and only in game. With base 50, lag level 5 and weight 0.5 the thinning is 0.5 and the limit
    // 25.
    double thinning = 0.0;
    if (DetailSettings.factors[kDetailBuffs] >= 0.0f)
        thinning = DetailSettings.factors[kDetailBuffs];
    else if (LoginState.load() == kLoginStateInGame)
        thinning = std::clamp<int32_t>(LagKiller.level, 0, 5) * 0.2 * DetailSettings.weights[kDetailBuffs];
    // The fraction is cut off, and a thinning of 1 gives a limit of 0, at which the buff task
    // makes no nodes.
    return static_cast<int32_t>((1.0 - thinning) * base);
}

const std::map<int32_t, int64_t>& PendingBuffNodes()
{
    return pendingBuffNodes;
}

// Makes at most one node per run when there is a task manager, and posts itself again while ids
// are still waiting.
void DelayedCreateBuffs()
{
    if (pendingBuffNodes.empty())
    {
        // Clearing the flag lets the next waiting id post a new task.
        buffTaskPosted = false;
        return;
    }
    const SobServices& services = GetSobServices();
    if (GetGenericTaskManager() == nullptr)
    {
        for (const auto& [id, time] : pendingBuffNodes)
            if (SpaceObject* object = services.findSob != nullptr ? services.findSob(id) : nullptr)
                object->OnExtendedFlags(false);
        buffTaskPosted = false;
        return;
    }
    const int32_t limit = BuffNodeLimit();
    const int32_t live = services.liveBuffNodes != nullptr ? services.liveBuffNodes() : 0;
    // With no room the list stays as it is and the next run looks again.
    if (limit < 1 || live >= limit)
    {
        PostBuffTask();
        return;
    }
    // The map is ordered by id, so the lowest id that is ready goes first, not the one that has
    // waited longest.
    for (auto entry = pendingBuffNodes.begin(); entry != pendingBuffNodes.end(); ++entry)
    {
        const auto [id, time] = *entry;
        const int64_t age = GameClock - time;
        SpaceObject* object = services.findSob != nullptr ? services.findSob(id) : nullptr;
        // An id queued at 10000 is passed over until the game clock reaches 10500. One whose
        // object cannot be found stays in the list.
        if (age < kBuffWaitMs || object == nullptr)
            continue;
        if (object->m_id != id)
        {
            LOG(ERROR) << "Sob found in the list didnt match its id for delayed create buff";
            continue;
        }
        // One node per run: making nodes is what the limit keeps from piling up in one frame.
        pendingBuffNodes.erase(entry);
        // Passing false makes the node now; true would put the id straight back in the list.
        object->OnExtendedFlags(false);
        // The erase has invalidated the iterator, so the loop must not go on.
        break;
    }
    if (pendingBuffNodes.empty())
        buffTaskPosted = false;
    else
        PostBuffTask();
}
