// The hint events the client shows, in the order they are made. docs/tutorial-events.md lists the settings.
#include "core/config.h"
#include "game/tutorial/tutorial.h"
#include "game/tutorial/tutorial_events.h"
#include "model/items/skill_sets.h"
#include "model/objects/sob_type.h"

#include <initializer_list>
#include <memory>
#include <string>

namespace
{
using namespace tutorial;

// Moods are passed to the event constructors, which take a plain int32_t. The enum is unscoped
// with that underlying type, so a row can write kSad and have 3 arrive without a cast; a scoped
// enum would need one in every row. The values are spelled out because the number itself is what
// an event keeps in m_mood and shows its hint with. Reordering the names is harmless as long as
// each keeps its number.
enum Mood : int32_t
{
    kBasic = 0,
    kSmile = 1,
    kSurprise = 2,
    kSad = 3,
};

// One event's settings beyond its constructor; the event is registered when the row ends.
class Row
{
public:
    // Takes sole ownership of the event. Any kind fits, since a unique_ptr to a derived event
    // converts to one of Event, whose virtual destructor lets it be deleted through the base. The
    // pointer must not be null: the setters below dereference it untested. The rows meet this by
    // passing make_unique, which throws rather than return null.
    explicit Row(std::unique_ptr<Event> event) : event_(std::move(event)) {}
    // Declaring the copy operations deleted also leaves the class without implicit moves. Exactly
    // one Row therefore stands for an event, and its destructor hands that event over once. A
    // moved-from Row would otherwise reach its own destructor with a null pointer and pass that
    // on.
    Row(const Row&) = delete;
    Row& operator=(const Row&) = delete;
    // This is where an event leaves the row. Each row in the table is an unnamed temporary,
    // destroyed at the semicolon that ends its statement, so registration comes after the last
    // setter of the chain and follows the order of the statements. A named Row would wait for the
    // end of its scope instead, and several in one scope would register in reverse. Destructors
    // are noexcept by default, so an exception escaping from the registration would end the
    // program.
    ~Row() { RegisterTutorialEvent(std::move(event_)); }

    // The three numbers are easily swapped, as all are int32_t: Limits(80, 3, 60) means priority
    // 80, a count limit of 3 and a refire time of 60 seconds. Every row in the table calls this,
    // so the defaults in Event (1, 2 and 300) serve only events made elsewhere or a new row that
    // leaves it out.
    Row& Limits(int32_t priority, int32_t maxCount, int32_t refireSeconds)
    {
        // Condition reports 0 for a hint that does not apply, so a row's priority has to stay
        // above 0 to be told apart from that. The lowest in the table is 2, used by the wormhole
        // pointers. Related hints step down in order: HINTfire, HINTfire2 and HINTfire3 have 78,
        // 77 and 76.
        event_->m_priority = priority;
        // The limit belongs with m_count, which starts at 0 for each new event. The rows use
        // values from 1, for greetings and one-off remarks, up to 6 for NOTEblockedjump, which can
        // become relevant again at every blocked wormhole.
        event_->m_maxCount = maxCount;
        // Whole seconds, like m_lastFire, which holds wall-clock seconds. The rows range from 10
        // for NOTEblockedjump to 1800 for HINTtoomanyskillpoints. A follow-up often has a longer
        // time than the hint it follows: HINTwronggalaxy has 300 and HINTwronggalaxy2 has 600.
        event_->m_refireSeconds = refireSeconds;
        // Returning the same Row by reference keeps the whole chain on one temporary, so its
        // destructor runs once, at the end. The reference is good only until the semicolon;
        // keeping it in a variable would leave it dangling, with the event already handed over.
        return *this;
    }
    // The constructor has finished by the time this runs, so the value given here replaces
    // whatever it left in m_displaySeconds. That matters for the HintEvent kinds, whose stay
    // depends on the length of their text. At 14 bytes a second, a text of 140 bytes would stay 10
    // seconds, while Shown(6) asks for 6 however long the text is. Most rows leave the call out
    // and keep the stay that suits their text.
    Row& Shown(int32_t seconds)
    {
        event_->m_displaySeconds = seconds;
        return *this;
    }
    // Equal bounds name a single level: Levels(0, 0) is for level 0 players. NOTEkillinglev0 and
    // NOTEkillinglev0again rely on this. Both answer code 3 within 5 seconds at priority 80, and
    // only Levels(1, 1) against Levels(2, 2) decides which wording fits. Widening either range
    // would let both apply to one kill.
    Row& Levels(int32_t minLevel, int32_t maxLevel)
    {
        // A row without Levels keeps the default of -1, which lies below level 0. Rows that want
        // just an upper bound pass -1 themselves, as NOTEbadtarget does with Levels(-1, 10).
        event_->m_minLevel = minLevel;
        // The default upper bound is 50, so a hint meant for higher levels has to raise it here.
        // NOTEblockedjump does so with 300, while rows that never call Levels stay at 50.
        event_->m_maxLevel = maxLevel;
        return *this;
    }
    // Separate from the refire time in Limits and from After: HINTmanualmovingB sets a gap of 10
    // without naming an earlier event. The default is 0. The spirit hints use growing gaps, 10 for
    // NOTEflyspirit, 15 for NOTEspiritintoship and 20 for NOTEspiritplus, along with falling
    // priorities of 60, 50 and 45.
    Row& Gap(int32_t seconds)
    {
        event_->m_gapSeconds = seconds;
        return *this;
    }
    // Leaving this out does not mean no wait, because Event starts at 30 seconds;
    // HINTmovetostation names a mission and keeps that 30. Most training hints shorten it to 15 so
    // that help comes early, and HINTtakingtoolongtokillfuzz stretches it to 120 so that the
    // player has time to act unaided. Some rows that name no mission set it too, such as
    // HINTundosell with 7.
    Row& MissionWait(int32_t seconds)
    {
        event_->m_missionWaitSeconds = seconds;
        return *this;
    }
    // The docking flags have three useful states. A row that calls neither method keeps the
    // default, undocked only; this one turns that round, and AlsoDocked drops the restriction.
    // HINTearlydocked needs it because its text is about the undock button.
    Row& OnlyDocked()
    {
        event_->m_onlyDocked = 1;
        // Has to be cleared along with setting the other flag. m_notDocked starts at 1, so leaving
        // it would ask for a docked and an undocked ship at once, and the hint could never apply.
        event_->m_notDocked = 0;
        return *this;
    }
    // NOTElevelup uses this because a level can be announced in either place, and its advice is
    // about a station's training area.
    Row& AlsoDocked()
    {
        // Touches this flag alone. After OnlyDocked in the same chain it would change nothing,
        // since m_onlyDocked would still be 1; a row calls one or the other.
        event_->m_notDocked = 0;
        return *this;
    }
    // Has its own flag, apart from the one NoRecentActivity sets, and both start at 0, so a row
    // that calls neither places no demand on activity. The two ask for opposite things, so no row
    // calls both. The energy hints use this one, as their advice is about shots just fired.
    Row& RecentActivity()
    {
        event_->m_recentActivity = 1;
        return *this;
    }
    // Suits hints that can wait for a quiet moment, such as the flying lessons, the wormhole
    // pointers and the remarks about bot ships. Urgent notifications, such as NOTEspirit or
    // NOTEbadtarget, leave it out because they answer something that has just happened.
    Row& NoRecentActivity()
    {
        event_->m_noRecentActivity = 1;
        return *this;
    }
    // Used by the rows that teach the space bar, in both the staging area chain and its twin for
    // other galaxies. Each of them repeats the same lesson more bluntly, which makes no sense once
    // the player has fired. A new step in either chain needs this call as well.
    Row& UntilFired()
    {
        event_->m_untilFired = 1;
        return *this;
    }
    // Without this call the flag stays 0. The rows that make it report events that come out of a
    // fight: levelling up, becoming a spirit, escaping in a pod and killing a level 0 opponent.
    // Their windows can be as short as 5 seconds, so holding them back until the fighting stops
    // could outlast the occurrence they answer.
    Row& AlsoInCombat()
    {
        event_->m_inCombatToo = 1;
        return *this;
    }
    // Sets a lower bound only. The default of -1 is below any real number of points, so other rows
    // are not held back by it. HINTtoomanyskillpoints passes 10 and is otherwise a plain
    // HintEvent, so this number is what ties it to hoarded points.
    Row& SkillPoints(int32_t points)
    {
        event_->m_minSkillPoints = points;
        return *this;
    }
    // Holds one galaxy, and a second call would replace the first. A hint wanted in several
    // galaxies therefore gets a row for each, with its own id: the wormhole text appears as
    // 1STwormholeB, 1STwormhole, 1STwormholePirate and 1STwormhole_volcom.
    Row& OnlyIn(const char* galaxy)
    {
        event_->m_onlyInGalaxy = galaxy;
        return *this;
    }
    // The flying, firing and slowing lessons exist twice, once with OnlyIn and once with NotIn for
    // the same "Recruit Staging Area". The two sets divide the galaxies between them, and each
    // chain names only its own ids in After. Both calls must keep the same spelling of the name,
    // or a player could get both sets or neither. A change to one lesson usually belongs in its
    // twin too.
    Row& NotIn(const char* galaxy)
    {
        event_->m_notInGalaxy = galaxy;
        return *this;
    }
    // Only for rows whose event is a FirstViewEvent or derives from it. Those start at 200; the
    // sun is given 1500 and the user bases 500.
    Row& ViewDistance(int32_t distance)
    {
        // The cast is not checked at run time. On a plain HintEvent it would compile just the same
        // and write to memory that is not part of that object, so the type made in the row has to
        // be looked at before this call is added.
        static_cast<FirstViewEvent&>(*event_).m_viewDistance = distance;
        return *this;
    }
    // The argument is the id of another row, the first string given to its constructor. Nothing
    // here checks that such an event exists, so renaming an id means changing every After that
    // names it. In this table the named event always stands above the row that refers to it. Links
    // can form a chain, as from HINTmanualmovingB through HINTfireB and HINTfire2B to HINTfire3B,
    // or branch: NOTEflyspirit and NOTEspiritplus both follow NOTEspirit.
    Row& After(const char* id)
    {
        // Appends, unlike the mission setters, which replace their list. Calling After twice in
        // one row would therefore keep both ids.
        event_->m_afterEvents.emplace_back(id);
        return *this;
    }
    // Fills a different list from InProgress, so a mission named here is not thereby asked to be
    // in progress. 1STwormholePirate names "Bulk Trader Raid" here, while HINTwronggalaxyPirate
    // names the same mission in InProgress.
    Row& Status3(std::initializer_list<const char*> missions)
    {
        // Each name is copied into a std::string. The array behind the braces lives only until the
        // end of the statement, so keeping the initializer_list itself would not do.
        event_->m_status3Missions.assign(missions.begin(), missions.end());
        return *this;
    }
    // All the missions go into a single call, since assign throws away what an earlier call
    // stored. HINTwronggalaxy passes six names this way. The names are matched by their text, so
    // "Ship Control : Weapons" keeps its space before the colon in every row that uses it.
    Row& InProgress(std::initializer_list<const char*> missions)
    {
        event_->m_activeMissions.assign(missions.begin(), missions.end());
        return *this;
    }
    // Can be repeated, because AddVoice appends. NOTEscoopjunk calls it twice and so holds two
    // recordings, each entered with the same 1.0, for PickVoice to choose from. Several rows may
    // share a recording, as the wormhole pointers do with wormhole.ogg. When a hint text changes,
    // the recording has to be compared with it by hand, since the two are linked only by the row.
    Row& Voice(const char* file)
    {
        event_->AddVoice(file);
        return *this;
    }

private:
    // Holds the event from the constructor until the destructor moves it out. Nothing in between
    // gives it up, which is why the setters can use it without a test.
    std::unique_ptr<Event> event_;
};

// The skill that lets a player build a base, named as the configured server's skill set names it.
std::string UnownedBaseText()
{
    // The configuration may be absent, so the pointer is tested before Settings() is read. The
    // hint table can then still be built without one, and the skill name is looked up with an
    // empty host.
    const Config* config = GetConfig();
    const std::string host = config != nullptr ? config->Settings().host : std::string();
    // The sentence is put together once, while the ucanmake2ubase row is being made, and the event
    // keeps the finished text. The configuration therefore has to be in place before
    // CreateTutorialEvents runs; a host set later would not change the wording.
    return "If you had skill in " + GetSkillName(host, 12) + " you can build a base like this.";
}

} // namespace

// Each statement makes one event, sets it up through a Row and registers it at the semicolon, so
// moving a statement changes the registration order. The function keeps no record of having run: a
// second call would make and register every event again. Several rows answer the same code and
// differ by kind. Code 2 serves the bad target, far target and specific target hints, whose
// Condition overrides tell the cases apart. The scoop hints come in pairs with equal priority,
// such as 1STdebscoop and 1STdebnoscoop at 59, divided by the true or false they pass for
// mustHave.
void CreateTutorialEvents()
{
    // 1
    Row(std::make_unique<HintEvent>(
            "HINTnewWelcome", kBasic,
            "Welcome to Quorvane, a massively multiplayer online role playing game set in space."))
        .Limits(100, 1, 300)
        .Voice("Welcome_to_Quorvane.ogg");
    // 2
    Row(std::make_unique<HintEvent>("HINTnewWelcome2", kSmile,
                                    "Since this is a roleplaying game, and you're level 0, it's time to kill "
                                    "some rats.  Or in this case, \"Space Rats\"!"))
        .Limits(99, 1, 300)
        .Levels(0, 0)
        .Gap(10)
        .After("HINTnewWelcome")
        .Voice("spacerats.ogg");
    // 3
    Row(std::make_unique<FirstManualMovement>("HINTmanualmovingB", kBasic,
                                              "Let's try flying your ship a bit. Try pressing the [W KEY] to "
                                              "thrust, and [A KEY] and [D KEY] to turn."))
        .Limits(80, 3, 60)
        .Levels(0, 0)
        .Gap(10)
        .NoRecentActivity()
        .OnlyIn("Recruit Staging Area")
        .Voice("tryflying.ogg");
    // 4
    Row(std::make_unique<HintEvent>("HINTfireB", kBasic,
                                    "Hit the [SPACE BAR] like you're single at a space wedding!"))
        .Limits(78, 3, 60)
        .Levels(0, 0)
        .Gap(10)
        .UntilFired()
        .OnlyIn("Recruit Staging Area")
        .After("HINTmanualmovingB")
        .Voice("firespace.ogg");
    // 5
    Row(std::make_unique<HintEvent>(
            "HINTfire2B", kBasic,
            "You know, [SPACE BAR], it's that big wide button on that thing in front of you with all the "
            "other little buttons.  You can't miss it.  Well, maybe *you* can?"))
        .Limits(77, 3, 60)
        .Levels(0, 0)
        .Gap(10)
        .UntilFired()
        .OnlyIn("Recruit Staging Area")
        .After("HINTfireB")
        .Voice("firespace2.ogg");
    // 6
    Row(std::make_unique<HintEvent>("HINTfire3B", kBasic,
                                    "Lean forward violently at the waist.  Aim to hit your forehead on the "
                                    "[SPACE BAR] to fire your weapons."))
        .Limits(76, 3, 60)
        .Levels(0, 0)
        .Gap(10)
        .UntilFired()
        .OnlyIn("Recruit Staging Area")
        .After("HINTfire2B")
        .Voice("firespace3.ogg");
    // 7
    Row(std::make_unique<FirstShipDecel>("HINTdecelB", kBasic,
                                         "You can slow and stop your ship by pressing and holding the [S "
                                         "KEY] or [DOWN ARROW] to decelerate. Try decelerating your ship."))
        .Limits(79, 3, 60)
        .Shown(6)
        .Gap(10)
        .NoRecentActivity()
        .OnlyIn("Recruit Staging Area")
        .Voice("decelerate.ogg");
    // 8
    Row(std::make_unique<HintEvent>(
            "HINTreachedLevel1", kSmile,
            "You really showed those space rats who's boss.  Fly through the wormhole to go to the next "
            "galaxy to see if there's more stuff to pew pew."))
        .Limits(70, 1, 300)
        .Levels(1, 1)
        .Gap(10)
        .OnlyIn("Recruit Staging Area")
        .Voice("reachedlevel1.ogg");
    // 9
    Row(std::make_unique<FirstViewEvent>(
            "1STwormholeB", kSmile, SOB_WORMHOLE,
            "Through this wormhole lies another galaxy. Move to it and press the [F KEY] to jump."))
        .Limits(2, 3, 60)
        .Levels(1, 1)
        .NoRecentActivity()
        .OnlyIn("Recruit Staging Area")
        .Voice("wormhole.ogg");
    // 10
    Row(std::make_unique<FirstManualMovement>("HINTmanualmoving", kBasic,
                                              "Let's try flying your ship a bit. Try pressing the [W KEY] to "
                                              "thrust, and [A KEY] and [D KEY] to turn."))
        .Limits(80, 3, 60)
        .Levels(0, 0)
        .Gap(10)
        .NoRecentActivity()
        .NotIn("Recruit Staging Area")
        .Voice("tryflying.ogg");
    // 11
    Row(std::make_unique<HintEvent>("HINTfire", kBasic,
                                    "Hit the [SPACE BAR] like you're single at a space wedding!"))
        .Limits(78, 3, 60)
        .Levels(0, 0)
        .Gap(10)
        .UntilFired()
        .NotIn("Recruit Staging Area")
        .After("HINTmanualmoving")
        .Voice("firespace.ogg");
    // 12
    Row(std::make_unique<HintEvent>(
            "HINTfire2", kBasic,
            "You know, [SPACE BAR], it's that big wide button on that thing in front of you with all the "
            "other little buttons.  You can't miss it.  Well, maybe *you* can?"))
        .Limits(77, 3, 60)
        .Levels(0, 0)
        .Gap(10)
        .UntilFired()
        .NotIn("Recruit Staging Area")
        .After("HINTfire")
        .Voice("firespace2.ogg");
    // 13
    Row(std::make_unique<HintEvent>("HINTfire3", kBasic,
                                    "Lean forward violently at the waist.  Aim to hit your forehead on the "
                                    "[SPACE BAR] to fire your weapons."))
        .Limits(76, 3, 60)
        .Levels(0, 0)
        .Gap(10)
        .UntilFired()
        .NotIn("Recruit Staging Area")
        .After("HINTfire2")
        .Voice("firespace3.ogg");
    // 14
    Row(std::make_unique<HintEvent>(
            "HINTearlydocked", kSurprise,
            "I'm not sure why you docked prematurely, but you can left-click on the UNDOCK botton to get "
            "back to business.  Do you have a habit of doing things prematurely?"))
        .Limits(60, 2, 300)
        .Levels(0, 0)
        .OnlyDocked()
        .Voice("undockbutton.ogg");
    // 15
    Row(std::make_unique<FirstShipDecel>("HINTdecel", kBasic,
                                         "You can slow and stop your ship by pressing and holding the [S "
                                         "KEY] or [DOWN ARROW] to decelerate. Try decelerating your ship."))
        .Limits(79, 3, 60)
        .Gap(10)
        .NoRecentActivity()
        .NotIn("Recruit Staging Area")
        .Voice("decelerate.ogg");
    // 16
    Row(std::make_unique<NotificationBadTargetEvent>(
            "NOTEbadtarget0", kSurprise, 2, 2,
            "You're firing your weapon at something that doesn't exactly take damage.  Try targeting that "
            "scummy pirate by clicking on him, or hit the [Z] key until he is targeted."))
        .Limits(80, 3, 60)
        .MissionWait(15)
        .InProgress({"Pirate Attack!"})
        .Voice("nodamage.ogg");
    // 17
    Row(std::make_unique<HintEvent>(
            "HINTsuper", kBasic,
            "Hit the [2] key to activate your mini mass driver super item, and watch those bullets fly!"))
        .Limits(70, 3, 60)
        .MissionWait(15)
        .OnlyIn("EarthForce Outpost")
        .InProgress({"Super Weapons"})
        .Voice("superitem.ogg");
    // 18
    Row(std::make_unique<HintEvent>(
            "HINTsuper2", kSmile,
            "Seriously, what kind of keyboard do you have that doesn't have a [2] key so you can fire your "
            "super item?  You can always just click the icon in the top bar until you get a new keyboard."))
        .Limits(69, 3, 120)
        .MissionWait(15)
        .OnlyIn("EarthForce Outpost")
        .After("HINTsuper")
        .InProgress({"Super Weapons"})
        .Voice("superitem2.ogg");
    // 19
    Row(std::make_unique<FirstTargetNamed>(
            "HINTtargettingbasewhenneedtosuperitem", kSurprise, "Cadet Academy",
            "You have targeted an AI base, which you are not allowed to attack.  Switch away from it by "
            "hitting the [Z] key so that you can have some fun."))
        .Limits(80, 3, 60)
        .MissionWait(15)
        .InProgress({"Ship Control : Weapons", "Super Weapons", "First Assignment", "Drone Training II",
                     "Drone Training III"})
        .Voice("targetaibase.ogg");
    // 20
    Row(std::make_unique<NotificationZeroEvent>(
            "NOTEbadtargetsuper", kSurprise, kSuperItemCode, 2,
            "You are trying to use your super item, but you don't have the drone targeted.  Hit the [Z] key "
            "until you have the drone in your crosshairs, or just left-click on it, then blast away."))
        .Limits(80, 3, 60)
        .MissionWait(15)
        .OnlyIn("EarthForce Outpost")
        .InProgress({"Super Weapons", "Drone Training II", "Drone Training III"})
        .Voice("targetdrone.ogg");
    // 21
    Row(std::make_unique<NotificationBadTargetEvent>(
            "NOTEbadtarget01", kSurprise, 2, 2,
            "So... the whole point of your training is to learn how to actually hit something.  LEFT-CLICK "
            "on the drone, or else hit the [Z] key until you have the drone selected."))
        .Limits(80, 3, 60)
        .MissionWait(15)
        .OnlyIn("EarthForce Outpost")
        .InProgress({"Ship Control : Weapons", "First Assignment"})
        .Voice("clickdrone.ogg");
    // 22
    Row(std::make_unique<NotificationSpecificTargetEvent>(
            "NOTEweaponsdontwork", kSad, 2, 3, "Target Dummy MK II",
            "As you can see, your normal weapons do squat against these drones.  Try using your super item "
            "against them."))
        .Limits(50, 3, 60)
        .MissionWait(15)
        .InProgress({"Drone Training II"})
        .Voice("superitemdamage.ogg");
    // 23
    Row(std::make_unique<NotificationSpecificTargetEvent>(
            "NOTEweaponsdontwork2", kSad, 2, 3, "Target Dummy MK III",
            "Try using your super-item, Mini Mass Driver Device, against the target dummy."))
        .Limits(50, 3, 60)
        .MissionWait(15)
        .OnlyIn("EarthForce Outpost")
        .InProgress({"Drone Training III"})
        .Voice("superitemdamage.ogg");
    // 24
    Row(std::make_unique<MoveTowardStation>("HINTmovetostation", kBasic,
                                            "See that space station over there? Fly there manually or "
                                            "[RIGHT-CLICK] on the station to autopilot."))
        .Limits(66, 3, 120)
        .NoRecentActivity()
        .InProgress({"Report to Cadet Academy"})
        .Voice("flytostation.ogg");
    // 25
    Row(std::make_unique<FirstNearStationEvent>(
            "nearstation", kSmile,
            "Nice job. Now Press the [R KEY] to dock to the station to find your first mission."))
        .Limits(65, 3, 120)
        .NoRecentActivity()
        .InProgress({"Report to Cadet Academy"})
        .Voice("nicejob.ogg");
    // 26
    Row(std::make_unique<FirstViewEvent>(
            "1STwormhole", kSmile, SOB_WORMHOLE,
            "Through this wormhole lies another galaxy. Move to it and press the [F KEY] to jump."))
        .Limits(2, 3, 60)
        .Levels(1, 10)
        .NoRecentActivity()
        .OnlyIn("EarthForce Outpost")
        .Voice("wormhole.ogg");
    // 27
    Row(std::make_unique<HintEvent>("HINTwronggalaxy", kSad,
                                    "Dude, you're in the wrong galaxy.  Go back to Earthforce Outpost galaxy "
                                    "if you want to finish your current mission."))
        .Limits(85, 3, 300)
        .Levels(0, 5)
        .NotIn("EarthForce Outpost")
        .InProgress({"Report to Cadet Academy", "Ship Control : Weapons", "Super Weapons", "First Assignment",
                     "Drone Training II", "Drone Training III"})
        .Voice("wronggalaxy.ogg");
    // 28
    Row(std::make_unique<HintEvent>(
            "HINTwronggalaxy2", kSad,
            "Seriously, why are you always in the wrong galaxy?  Go back to Earthforce Outpost galaxy.  You "
            "can either find it on your star map and double click to autopilot there, or else search for the "
            "appropriate wormhole."))
        .Limits(84, 3, 600)
        .Levels(0, 5)
        .NotIn("EarthForce Outpost")
        .After("HINTwronggalaxy")
        .InProgress({"Report to Cadet Academy", "Ship Control : Weapons", "Super Weapons", "First Assignment",
                     "Drone Training II", "Drone Training III"})
        .Voice("wronggalaxy2.ogg");
    // 29
    Row(std::make_unique<HintEvent>("HINTwronggalaxyPirate0", kSurprise,
                                    "Hey!  Who said anything about warping yet?  I understand you're eager, "
                                    "but seriously... Go back to Mutara Scrapyard galaxy."))
        .Limits(86, 1, 300)
        .Levels(0, 0)
        .NotIn("Mutara Scrapyard")
        .InProgress({"Pirate Attack!"})
        .Voice("notwarpingyet.ogg");
    // 30
    Row(std::make_unique<HintEvent>("HINTwronggalaxyPirate", kSad,
                                    "Dude, you're in the wrong galaxy.  Go back to Mutara Scrapyard galaxy "
                                    "if you want to finish your current mission."))
        .Limits(85, 3, 300)
        .Levels(0, 5)
        .NotIn("Mutara Scrapyard")
        .InProgress({"Bulk Trader Raid"})
        .Voice("wronggalaxy.ogg");
    // 31
    Row(std::make_unique<HintEvent>("HINTwronggalaxyPirate2", kSad,
                                    "Where are you going?  Go back to Mutara Gardens galaxy if you want to "
                                    "finish your current mission."))
        .Limits(85, 3, 300)
        .Levels(0, 5)
        .NotIn("Mutara Gardens")
        .InProgress({"Fuzz Busting"})
        .Voice("wronggalaxy2.ogg");
    // 32
    Row(std::make_unique<NotificationBadTargetEvent>(
            "NOTEbadtarget0Pirate", kSurprise, 2, 2,
            "You're firing your weapon at something that doesn't exactly take damage.  Try targeting that "
            "pathetic Bulk Trader by clicking on him, or hit the [Z] key until he is targeted."))
        .Limits(80, 3, 60)
        .MissionWait(15)
        .OnlyIn("Mutara Scrapyard")
        .InProgress({"Bulk Trader Raid"})
        .Voice("nodamage.ogg");
    // 33
    Row(std::make_unique<NotificationSpecificTargetEvent>(
            "NOTEweaponsdontworkPirateWreckage", kSad, 2, 3, "Wreckage",
            "As you can see, your normal weapons do squat against wreckage.  Leave it alone for now.  You "
            "can always come back later with a surgical laser."))
        .Limits(50, 3, 60)
        .MissionWait(15)
        .OnlyIn("Mutara Scrapyard")
        .Voice("wreckage.ogg");
    // 34
    Row(std::make_unique<NotificationSpecificTargetEvent>(
            "NOTEweaponsdontworkPirateAsteroid", kSad, 2, 3, "Asteroid",
            "Hey - uh, captain... Asteroids only take damage from mining lasers."))
        .Limits(50, 3, 60)
        .MissionWait(15)
        .OnlyIn("Mutara Scrapyard")
        .Voice("asteroidlasers.ogg");
    // 35
    Row(std::make_unique<FirstViewEvent>(
            "1STwormholePirate", kSmile, SOB_WORMHOLE,
            "Through this wormhole lies another galaxy. Move to it and press the [F KEY] to jump."))
        .Limits(2, 3, 60)
        .Levels(0, 5)
        .NoRecentActivity()
        .OnlyIn("Mutara Scrapyard")
        .Status3({"Bulk Trader Raid"})
        .Voice("wormhole.ogg");
    // 36
    Row(std::make_unique<HintEvent>("HINTtakingtoolongtokillfuzz", kBasic,
                                    "Fly towards the fuzz and give them a good blasting."))
        .Limits(40, 3, 120)
        .MissionWait(120)
        .NoRecentActivity()
        .OnlyIn("Mutara Gardens")
        .InProgress({"Fuzz Busting"})
        .Voice("blastfuzz.ogg");
    // 37
    Row(std::make_unique<NotificationBadTargetEvent>(
            "NOTEbadtarget0Pirate2", kSurprise, 2, 2,
            "In order for your weapons to work properly, you have to target that Fuzz.  Click on him, or hit "
            "the [Z] key until he is targeted."))
        .Limits(80, 3, 60)
        .MissionWait(15)
        .OnlyIn("Mutara Gardens")
        .InProgress({"Fuzz Busting"})
        .Voice("targetfuzz.ogg");
    // 38
    Row(std::make_unique<FirstSellEvent>(
            "HINTundosell", kBasic,
            "If you sell an item by mistake, you can use the Undo button to recover it without loss"))
        .Limits(100, 3, 600)
        .Shown(10)
        .MissionWait(7)
        .NoRecentActivity()
        .Voice("undorecover.ogg");
    // 39
    Row(std::make_unique<TooFarAwayEvent>(
            "HINTtoofarway", kSurprise,
            "You look lost? Press the [V KEY] to autopilot toward the targeted space station."))
        .Limits(90, 2, 300)
        .Shown(6)
        .MissionWait(60)
        .NoRecentActivity()
        .Voice("loststation.ogg");
    // 40
    Row(std::make_unique<LoginTooFarAwayEvent>(
            "HINTlogintoofarway", kSurprise,
            "You look lost? Press the [V KEY] to autopilot toward the targeted wormhole."))
        .Limits(101, 3, 300)
        .Shown(6)
        .NoRecentActivity()
        .Voice("lostwormhole.ogg");
    // 41
    Row(std::make_unique<OutOfJuiceEvent>(
            "HINToutofjuice", kSurprise,
            "Your ship's energy reserves are too low to fire effectively! Purchase a better energy core for "
            "your ship at a space station, or maybe try being a little more selective with your shots there, "
            "Tex."))
        .Limits(25, 2, 180)
        .Levels(0, 5)
        .RecentActivity()
        .Voice("energytex.ogg");
    // 42
    Row(std::make_unique<OutOfJuiceEvent>("HINToutofjuice2", kSad,
                                          "You are too low on energy again.  Upgrade your energy, or else, "
                                          "more sniper-style, less berserker-style, dude."))
        .Limits(24, 2, 600)
        .Levels(0, 10)
        .RecentActivity()
        .After("HINToutofjuice")
        .Voice("energylow.ogg");
    // 43
    Row(std::make_unique<HintEvent>(
            "HINTtoomanyskillpoints", kBasic,
            "Hoarding skill points isn't traditionally considered a 'skill' in itself..."))
        .Limits(15, 2, 1800)
        .NoRecentActivity()
        .SkillPoints(10)
        .Voice("skillpoints.ogg");
    // 44
    Row(std::make_unique<NotificationEvent>("NOTEblockedjump", kSurprise, 12, 10,
                                            "This wormhole is blocked.  Remove the obstruction to proceed."))
        .Limits(100, 6, 10)
        .Levels(0, 300)
        .Voice("wormhole_blocked.ogg");
    // 45
    Row(std::make_unique<NotificationEvent>(
            "NOTElevelup", kSmile, 5, 10,
            "You have levelled up. You can spend your new skill points in a station's neuro-training area."))
        .Limits(95, 3, 60)
        .AlsoDocked()
        .AlsoInCombat()
        .Voice("levelup.ogg");
    // 46
    Row(std::make_unique<NotificationEvent>("NOTEspirit", kSad, 1, 10,
                                            "Awwww, you just became a spirit. Wait for your ship to turn "
                                            "yellow. Then you can go back pressing [R KEY] near it."))
        .Limits(90, 2, 300)
        .AlsoInCombat()
        .Voice("spirit.ogg");
    // 47
    Row(std::make_unique<NotificationEvent>(
            "NOTEflyspirit", kBasic, 1, 60,
            "Your spirit flies just like a spaceship. Try to keep it near your ship in stasis."))
        .Limits(60, 2, 300)
        .Gap(10)
        .AlsoInCombat()
        .After("NOTEspirit")
        .Voice("flyspirit.ogg");
    // 48
    Row(std::make_unique<NotificationEvent>(
            "NOTEspiritintoship", kBasic, 1, 120,
            "Fly your spirit onto your ship and press [R KEY] to reclaim it."))
        .Limits(50, 2, 300)
        .Gap(15)
        .AlsoInCombat()
        .After("NOTEflyspirit")
        .Voice("reclaimship.ogg");
    // 49
    Row(std::make_unique<NotificationEvent>(
            "NOTEspiritplus", kSmile, 1, 120,
            "At least once you're a spirit, you're untouchable. You're as lo-o-ow as it goes."))
        .Limits(45, 2, 300)
        .Gap(20)
        .AlsoInCombat()
        .After("NOTEspirit")
        .Voice("untouchable.ogg");
    // 50
    Row(std::make_unique<NotificationSobEvent>(
            "NOTESOBspirit", kSad, 1, 60,
            "This is your ship in stasis. When it turns yellow, you can go back inside to reclaim it."))
        .Limits(40, 2, 300)
        .Voice("shipinstasis.ogg");
    // 51
    Row(std::make_unique<NotificationEvent>(
            "NOTEpod", kSad, 0, 10,
            "You just escaped in a pod! Wait for your ship to turn yellow, then go back."))
        .Limits(90, 2, 300)
        .AlsoInCombat()
        .Voice("escapepod.ogg");
    // 52
    Row(std::make_unique<NotificationSobEvent>(
            "NOTESOBpod", kSad, 0, 60,
            "This is your ship in stasis. When it becomes yellow, you can go back inside to reclaim it by "
            "pressing [R KEY] while close to your ship."))
        .Limits(40, 2, 300)
        .After("NOTEpod")
        .Voice("shipinstasis.ogg");
    // 53
    Row(std::make_unique<NotificationNumberEvent>(
            "NOTEscoopaug", kSmile, 6, 2, 13,
            "You just scooped up an Augmenter. These can improve different aspects of your ship, but once "
            "equipped cannot be removed."))
        .Limits(30, 2, 300)
        .Voice("scoopedaugs.ogg");
    // 54
    Row(std::make_unique<NotificationScoopJunkEvent>(
            "NOTEscoopjunk", kSmile, 6, 2,
            "You just scooped up some debris. Maybe you can sell it at a space station?"))
        .Limits(80, 3, 300)
        .Levels(5, 10)
        .Voice("selldebris2.ogg")
        .Voice("selldebris.ogg");
    // 55
    Row(std::make_unique<NotificationZeroEvent>(
            "NOTEkillinglev0", kSad, 3, 5,
            "Now that you're level 1, killing a level 0 opponent doesn't give you as much experience."))
        .Limits(80, 1, 300)
        .Levels(1, 1)
        .AlsoInCombat()
        .Voice("level1.ogg");
    // 56
    Row(std::make_unique<NotificationZeroEvent>("NOTEkillinglev0again", kSad, 3, 5,
                                                "Now that you're level 2, killing a level 0 opponent really "
                                                "doesn't give you much experience at all."))
        .Limits(80, 1, 300)
        .Levels(2, 2)
        .AlsoInCombat()
        .Voice("level2.ogg");
    // 57
    Row(std::make_unique<NotificationBadTargetEvent>(
            "NOTEbadtarget", kSurprise, 2, 2,
            "You're firing your weapon at something that doesn't exactly take damage."))
        .Limits(50, 3, 300)
        .Levels(-1, 10)
        .Voice("nodamage.ogg");
    // 58
    Row(std::make_unique<NotificationFarTargetEvent>(
            "NOTEfartarget", kSurprise, 2, 2, "The object you're shooting at is waaaay out of your range."))
        .Limits(50, 3, 300)
        .Levels(-1, 10)
        .Voice("outofrange.ogg");
    // 59
    Row(std::make_unique<TwoWeapon>(
            "twoweapons", kBasic,
            "You have two equipped weapons: you can switch between them by hitting the [E KEY]."))
        .Limits(30, 1, 300)
        .Levels(-1, 6)
        .Voice("twoweapons.ogg");
    // 60
    Row(std::make_unique<UnequippedWeapon>(
            "yesandnoeqpweapon", kBasic,
            "You've got an unequipped weapon onboard. To equip it you must be docked at a space station."))
        .Limits(30, 2, 1200)
        .Levels(0, 10)
        .Voice("docktoequipweapon.ogg");
    // 61
    Row(std::make_unique<TargetEvent>("target", kBasic,
                                      "Check out the target area for more information on your target."))
        .Limits(20, 2, 300)
        .Levels(3, 15)
        .NoRecentActivity()
        .Voice("targetarea.ogg");
    // 62
    Row(std::make_unique<SafetyLock>(
            "safetylock", kSurprise,
            "Dude, you've just disabled the safety lock! This could be the end for you. Turn it back on!"))
        .Limits(90, 2, 300)
        .NoRecentActivity()
        .Voice("disabledsafety.ogg");
    // 63
    Row(std::make_unique<HighWormholeEvent>(
            "highwormhole", kSurprise,
            "To pass through this wormhole you need better Warp Navigation skills."))
        .Limits(10, 1, 300)
        .NoRecentActivity()
        .Voice("betterwarp.ogg");
    // 64
    Row(std::make_unique<SlaveSeenEvent>("seenslave", kBasic,
                                         "This ship is a bot ship, controlled by another player. You can "
                                         "recognize it by the 'B' and a number at the start of its name."))
        .Limits(10, 2, 300)
        .NoRecentActivity()
        .Voice("recognizeslave.ogg");
    // 65
    Row(std::make_unique<SlaveSeenEvent>("slavewarning", kSurprise,
                                         "Be forewarned: attacking bot ships like this one will make their "
                                         "masters hate you. And possibly kill you."))
        .Limits(9, 2, 600)
        .NoRecentActivity()
        .After("seenslave")
        .Voice("slavewarning.ogg");
    // 66
    Row(std::make_unique<SlaveSeenEvent>("slaveucan2", kBasic,
                                         "When you purchase a controlbot you can make a bot ship like this "
                                         "one. But you need the Remote Control skill first."))
        .Limits(8, 1, 600)
        .NoRecentActivity()
        .After("slavewarning")
        .Voice("controlbot.ogg");
    // 67
    Row(std::make_unique<FirstViewEvent>(
            "1STsun", kSmile, SOB_SUN, "Here's a sun. Solar panels would let you charge your energy supply."))
        .Limits(5, 1, 300)
        .NoRecentActivity()
        .ViewDistance(1500)
        .Voice("sun.ogg");
    // 68
    Row(std::make_unique<FirstViewEvent>("1STass", kBasic, SOB_ASTEROID,
                                         "Hit this asteroid with mining lasers to get the goods."))
        .Limits(5, 1, 300)
        .NoRecentActivity()
        .Voice("asteroid.ogg");
    // 69
    Row(std::make_unique<FirstViewEvent>(
            "1STwormhole_volcom", kSmile, SOB_WORMHOLE,
            "Through this wormhole lies another galaxy. Move to it and press the [F KEY] to jump."))
        .Limits(2, 3, 60)
        .Levels(1, 10)
        .NoRecentActivity()
        .OnlyIn("Volcom Testing Grounds")
        .Voice("wormhole.ogg");
    // 70
    Row(std::make_unique<FirstViewEvent>("1STubase", kSmile, SOB_USERBASE,
                                         "This space station was built by some other user. If they'll let "
                                         "you dock, why not see what's inside?"))
        .Limits(5, 1, 300)
        .NoRecentActivity()
        .ViewDistance(500)
        .Voice("userbase.ogg");
    // 71
    Row(std::make_unique<FirstViewEvent>("ucanmake2ubase", kBasic, SOB_USERBASE, UnownedBaseText()))
        .Limits(4, 1, 600)
        .NoRecentActivity()
        .ViewDistance(500)
        .After("1STubase")
        .Voice("buildbase.ogg");
    // 72
    Row(std::make_unique<ItemFirstViewEvent>(
            "1STdebscoop", kSmile, SOB_DEBRIS, 6, true,
            "This is debris. Move close, then hit the [C KEY] to use your scoop and pick it up."))
        .Limits(59, 3, 500)
        .Levels(3, 10)
        .Voice("debrisscoop.ogg");
    // 73
    Row(std::make_unique<ItemFirstViewEvent>("1STdebnoscoop", kBasic, SOB_DEBRIS, 6, false,
                                             "This is debris. If you had a scoop, you could pick it up."))
        .Limits(59, 3, 500)
        .Levels(3, 10)
        .Voice("debrisnoscoop.ogg");
    // 74
    Row(std::make_unique<ItemFirstViewEvent>(
            "1STdebaugscoop", kSmile, SOB_DEBRISAUGMENTER, 6, true,
            "This is a floating augmenter. Move close, then use your scoop (hit 'C') to pick it up."))
        .Limits(60, 3, 500)
        .Levels(3, 10)
        .Voice("augscoop.ogg");
    // 75
    Row(std::make_unique<ItemFirstViewEvent>(
            "1STdebaugnoscoop", kBasic, SOB_DEBRISAUGMENTER, 6, false,
            "This is a floating augmenter. If you had a scoop equipped, you could pick it up."))
        .Limits(60, 3, 500)
        .Levels(3, 10)
        .Voice("augnoscoop.ogg");
}
