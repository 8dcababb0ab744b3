// The base of everything in the space around the player. It keeps the state the server sends, moves on its
// own between messages and owns its visual side. The virtual operations below are in slot order.
#pragma once

#include "model/objects/gameobject.h"
#include "model/objects/object_link.h"
#include "model/objects/sob_services.h"
#include "model/objects/sob_type.h"
#include "model/math/vec2d.h"
#include "core/byte_buffer.h"
#include "core/geometry.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class BufIn;
class BufOut;
class DoIsClippedTask;
class TractorBeam;
class Visage;
class VisageSkin;

// The attachment of an object to another: it follows the target at an angle offset and distance.
struct SobLink
{
    ObjectLink faucet;
    int32_t targetId = 0;
    double angleOffset = 0.0;
    double distance = 0.0;
};

struct SignatureField
{
    double strength = 0.0;
    double radius = 0.0;
};

struct InterferenceField
{
    double strength = 0.0;
    double radius = 0.0;
    uint32_t colour = 0;
    double elapsed1 = 0.0;
    double elapsed2 = 0.0;
    double phase = 0.0;
};

struct SobSound
{
    int16_t minDistance = 0;
    int16_t maxDistance = 1000;
    std::string name;
    std::shared_ptr<SoundEmitter> emitter;
};

// The registry maps an object can live in (sobs or detachedSobs).
using SobMap = std::map<int32_t, class SpaceObject*>;

class SpaceObject : public Gameobject, public XMLable
{
public:
    // m_stateFlags bits.
    static constexpr uint8_t kLaunchSoundPending = 0x1;
    static constexpr uint8_t kNotTargetable = 0x2;
    static constexpr uint8_t kStateFlag4 = 0x4;
    static constexpr uint8_t kStateFlag8 = 0x8;

    SpaceObject();
    SpaceObject(const SpaceObject& other);
    SpaceObject& operator=(const SpaceObject&) = delete;

    ~SpaceObject() override;
    std::string GetName() const override;
    virtual int64_t TimeBase();
    virtual int64_t PeekTimeBase() const;
    virtual void SetTimeBase(int64_t time);
    virtual void SetId(int32_t id) { m_id = id; }
    virtual void Serialize(BufOut& out);
    virtual void Unserialize(BufIn& in);
    virtual void SerializePosition(BufOut& out);
    virtual void UnserializePosition(BufIn& in);
    virtual int32_t SobType() const { return SOB_INVALID; }
    virtual int32_t TargetKind() const { return SobType(); }
    virtual void ApplyPositionCorrection(const double& x, const double& y, const double& heading);
    virtual bool IsClipped(bool forTarget);
    virtual bool IsOutsideView(float margin);
    virtual void SobOnAdd();
    virtual void UpdateVisageTransform();
    virtual bool UpdatePresentation();
    virtual void DetachFromScene();
    virtual void VisageChanged(bool visageReplaced, bool refresh);
    virtual void OnExtendedFlags(bool /*sent*/) {}
    virtual void OnWideIdsCleared() {}
    virtual void RenderToTexture(void* /*texture*/, uint32_t /*flags*/) {}
    // 0 shown, 1 hidden, 2 hidden with its extra parts.
    virtual void SetHiddenState(int32_t state);
    virtual void* NameBillboard();
    virtual void BillboardOffset(float& x, float& y) const;
    virtual bool AttachVisage(bool force);
    virtual void AfterAttachVisage() {}
    virtual void OnVisageDetached() {}
    virtual void OnGraphHidden(int32_t /*hidden*/) {}
    virtual bool ShowsNameBillboard() const { return true; }
    virtual std::string TargetPanelImage() const { return "UI/Images/Target/bgsob.png"; }
    virtual int32_t KindLevel() const { return 1; }
    virtual bool IsRegularBody() const { return true; }
    virtual std::string ClassName() const { return "SpaceObject"; }
    virtual std::string GetDescription() const { return m_description; }
    virtual void SetRegistry(SobMap* registry) { m_registry = registry; }
    virtual void Update();
    virtual bool IsSubstantial() const { return true; }
    virtual void MarkMotionBase();
    virtual void AddVelocity(double dvx, double dvy);
    virtual void CopyPosition(const SpaceObject& other, bool withHeading);
    virtual void SetPosition(int32_t ix, int32_t iy, double z);
    virtual void Thrust(double amount);
    virtual void Brake(double amount);
    virtual void Rotate(double delta);
    virtual bool ApplyServerMotion(double x, double y, double vx, double vy, double heading);
    virtual bool HasMarker() const { return true; }
    virtual bool IsLandmark() const { return false; }
    virtual bool IsSpaceship() const { return false; }
    virtual bool IsSolarbody() const { return false; }
    virtual bool IsSpaceBase() const { return false; }
    virtual bool IsWormhole() const { return false; }
    virtual bool IsUserBase() const { return false; }
    virtual bool IsHusk() const { return false; }
    virtual bool IsPillbox() const { return false; }
    virtual bool IsEffect() const { return false; }
    virtual bool IsWithin(int32_t x, int32_t y, int32_t radius) const;
    virtual bool ContainsPoint(int32_t x, int32_t y) const;
    // Whether the segment from a to b meets the object's circle; out is where the path enters it.
    virtual bool IntersectSegment(const Vec2d& a, const Vec2d& b, Vec2d& out) const;
    virtual bool ContainsPoint3D(const Point3d& p) const;
    virtual bool IntersectSegment3D(const Point3d& a, const Point3d& b, Point3d& out) const;
    virtual bool InBodyIndex() const { return false; }
    virtual bool IgnoresHeight() const { return false; }
    virtual double MaxSpeed() const { return 0.01; }
    virtual void ClampSpeed();
    virtual double MinSpeed() const { return 0.0; }
    virtual bool IsNear(double extra, double x, double y) const;
    virtual double DetectionRange();
    virtual double Drag() const { return 0.0; }
    virtual void ApplyDrag();
    virtual bool FeelsSignatureFields() const { return true; }
    virtual void MarkerScale(float& x, float& y, float& z) const;
    virtual void GetVelocity3(double& vx, double& vy, double& vz) const;
    virtual void UnserializeExtra(BufIn& in);
    virtual bool IsTargetable() const;
    virtual bool HasStateFlag4() const { return (m_stateFlags & kStateFlag4) != 0; }
    virtual bool HasStateFlag8() const { return (m_stateFlags & kStateFlag8) != 0; }
    virtual bool MarkerCounts(int32_t& a, int32_t& b, int32_t& c) const;
    virtual void UpdateRelation();
    virtual void PlaySoundAt(const std::string& name);
    virtual void OnLoopHook() {}
    virtual bool CanBePulled() const { return true; }
    virtual bool CanReportPosition() const { return false; }
    virtual int64_t LastControlTime() const { return 0; }
    virtual void SetLastControlTime(int64_t /*time*/) {}
    virtual int64_t LastPositionSendTime() const { return 0; }
    virtual void SetLastPositionSendTime(int64_t /*time*/) {}

    // Solar bodies run on their orbits: a server position only corrects them.
    bool FollowsOrbit() const { return IsSolarbody(); }
    // Hulls, debris and wormholes keep their own motion values A and B; position updates set the others'.
    bool KeepsOwnMotionValues() const;

    // The text of a type number; "SOB_BAD_TYPE" for numbers without one.
    static const char* SobTypeName(int32_t type);
    // Brings a heading into [0, 2 pi], never exactly 0.
    static void NormalizeAngle(double& angle);
    // The mass with 0 counted as 1 and a negative mass as 2000000000.
    double GetMass() const;
    double DistanceTo(const SpaceObject* other) const;
    double DistanceToObject(const SpaceObject* other) const { return DistanceTo(other); }
    // Replaces the visage; the old one goes back to the visage service (the cache keeps its own).
    void SetVisage(Visage* visage);
    Visage* GetVisage() const { return m_visage; }
    // Takes the skin (null: none): the old one is told it goes and is deleted, the new one is told it comes,
    // then the visage is attached again. Nothing when it is the current one.
    void SetVisageSkin(VisageSkin* skin);
    VisageSkin* GetVisageSkin() const { return m_visageSkin; }
    // A preview object wears a skin it does not own: the skin is not told, and not deleted with the object
    // or when another skin replaces it.
    void LendVisageSkin(VisageSkin* skin);
    // The visage a skin shows another in place of. The object holds a share of it (given with it) until the
    // skin takes it back; remembering another gives the earlier share back.
    void RememberReplacedVisage(Visage* share);
    Visage* TakeReplacedVisage();
    Visage* GetReplacedVisage() const { return m_replacedVisage; }
    // The sound record; with create, made when missing. A record not made here is reported and dropped.
    SobSound* SoundRecord(bool create);
    // The player's ship's position report.
    void SendPositionReport();
    // The object this one tractors: the target of the first beam in its tractor sink whose source it is.
    SpaceObject* TractoringObject() const;
    // The scene graph handle: the visage's graph, else the secondary one (-1 when neither exists).
    int32_t GetSceneObjectId() const
    {
        return m_sceneObjectId != -1 ? m_sceneObjectId : m_secondarySceneObjectId;
    }
    // Takes the object's graph out of the scene (hide) or puts it back (show).
    void HideGraph() { SetGraphInScene(false); }
    void ShowGraph() { SetGraphInScene(true); }
    void DetachVisageGraph();
    // The height at which the object floats over the solar bodies at (x, y); with smooth it eases the hover
    // height toward it and moves the object there.
    double HeightOverBodies(double x, double y, bool smooth);
    // The name of an aura effect type; throws "Bad aura affect type" for a type without one.
    static std::string AuraEffectName(int32_t type, bool perSecond);
    bool InPlayerSquad();
    bool InPlayerTeam();
    // The presentation quality of a purpose from the detail settings: its factor when set, else in the
    // automatic mode the frame-rate level times perLevel (within 0 to 1) times the purpose's weight.
    static double DetailQuality(int32_t purpose, double perLevel);
    // The rift rules: how much stronger enemies are at a difficulty, by stat index, and the loot factor.
    static double RiftEnemyBonus(int32_t statIndex, double difficulty);
    static double RiftLootBonus(double difficulty);
    DoIsClippedTask* ClipTask() const { return m_clipTask.get(); }
    bool HasSignatureField() const { return m_signatureField != nullptr; }
    const std::string& Text() const { return m_text; }

    // Fields (see the wire format, motion and presentation for their use).
    uint8_t m_serverByte = 8;
    int64_t m_heightTime = 0;
    bool m_suppressed = false;
    bool m_inSquad = false;
    int64_t m_inSquadTime = 0;
    bool m_inTeam = false;
    int64_t m_inTeamTime = 0;
    bool m_properlyRemoved = false;
    int64_t m_fullRateUntil = 0;
    int64_t m_clipCheckTime = 0;
    bool m_clipped = false;
    int64_t m_lastUpdate = 0;
    int64_t m_billboardTime = 0;
    float m_playerDetection = 0.0f;
    double m_corrX = 0.0;
    double m_corrY = 0.0;
    bool m_wantedOnScreen = false;
    double m_targetHeading = 0.0;
    bool m_missionIndicator = false;
    bool m_missionIndicatorShown = false;
    bool m_visagePending = true;
    // A preview object (a look shown outside space): its visage builds no thrusters, tags or plate rules.
    bool m_previewMark = false;
    int32_t m_graphHidden = 0;
    bool m_readComplete = false;
    int32_t m_serverSignedByte = 0;
    double m_detectionCache = 0.0;
    int32_t m_detectionFrame = -1;
    double m_detectionLast = 0.0;
    int64_t m_detectionLastTime = 0;
    uint64_t m_buffMasks[2] = {0, 0};
    int32_t m_secondarySceneObjectId = -1;
    bool m_fixedFlag = false;
    bool m_wasPulled = false;
    LinkSink<TractorBeam, SpaceObject> m_tractorSink;
    int64_t m_creationTime = 0;
    int32_t m_mass = 100;
    LinkSink<Gameobject, SpaceObject> m_objectSink;
    LinkSink<SpaceObject, SpaceObject> m_attachmentSink;
    LinkSink<SpaceObject, SpaceObject> m_secondSink;
    std::unique_ptr<SobLink> m_link;
    std::unique_ptr<SignatureField> m_signatureField;
    std::unique_ptr<InterferenceField> m_interference;
    std::unique_ptr<SobSound> m_sound;
    int32_t m_soundOwned = 0;
    std::string m_name;
    int64_t m_baseTime = 0;
    double m_baseX = 0.0;
    double m_baseY = 0.0;
    double m_baseZ = 0.0;
    double m_vz = 0.0;
    double m_z = 0.0;
    int32_t m_ix = 0;
    int32_t m_iy = 0;
    double m_hoverHeight = 0.0;
    double m_fallSpeed = 0.0;
    double m_visualScale = 1.0;
    double m_x = 0.0;
    double m_y = 0.0;
    double m_vx = 0.0;
    double m_vy = 0.0;
    double m_speed = 0.0;
    double m_heading = 0.0;
    double m_turnRate = 0.0;
    int16_t m_size = 0;
    int16_t m_size2 = 0;
    // The thruster declarations of the object's engines: one entry per group of thruster points, each value a
    // nested declaration.
    ByteBuffer m_thrusterList;
    double m_signature = 2.0;
    double m_scale = 1.0;
    std::string m_text;
    double m_recvX = 0.0;
    double m_recvY = 0.0;
    bool m_shown = true;
    int64_t m_timeOverride = 0;
    int64_t m_timeOverrideFrame = 0;
    Visage* m_visage = nullptr;
    int32_t m_sceneObjectId = -1;
    int64_t m_spawnTime = 0;
    int64_t m_nextVisageTransform = 0;
    uint32_t m_frameDelta = 0;
    bool m_locallyDriven = false;
    std::string m_imagePath;
    bool m_removed = false;
    bool m_visageRefreshPending = false;
    int64_t m_creationStamp = 0;
    uint8_t m_stateFlags = 0;
    int32_t m_ownerId = -1;
    double m_cachedVx = 0.0;
    double m_cachedVy = 0.0;
    double m_cachedSpeed = 0.0;
    SobMap* m_registry = nullptr;
    uint8_t m_relation = 0;
    std::string m_description;
    // What the object offers as the player's target: (key sent back to the server, button caption) pairs in
    // the server's order.
    std::vector<std::pair<std::string, std::string>> m_targetOptions;
    float m_clipHeight = 0.0f;
    int64_t m_clipHeightTime = 0;
    std::shared_ptr<DoIsClippedTask> m_clipTask;
    // The pillbox flag word (its bit 0x1 travels in the base block).
    uint32_t m_pillboxFlags = 0;
    // The server's two motion values, and the absolute values of the last position update, which the
    // next delta update adds to.
    double m_motionA = 0.0;
    double m_motionB = 0.0;
    struct PositionUpdate
    {
        double x = 0.0;
        double y = 0.0;
        double motionA = 0.0;
        double vx = 0.0;
        double vy = 0.0;
        double motionB = 0.0;

        PositionUpdate& operator+=(const PositionUpdate& base)
        {
            x += base.x;
            y += base.y;
            motionA += base.motionA;
            vx += base.vx;
            vy += base.vy;
            motionB += base.motionB;
            return *this;
        }
    };
    PositionUpdate m_previousUpdate;

protected:
    // The frame number the time override belongs to.
    static int64_t CurrentFrame();
    // The tractor pull of one update; answers whether a beam pulled the object.
    bool ApplyTractorPull(double dt);
    // The beams that hold the object or that it holds, in the order they were linked.
    std::vector<const TractorPull*> TractorBeams() const;
    // Turns both headings by the step, kept off the narrow band around pi on the side the turn comes from.
    void TurnBy(double step);
    // How much the object's own signature fields are dampened (husks).
    virtual double FieldDampening() const { return 0.0; }

private:
    VisageSkin* m_visageSkin = nullptr;
    bool m_visageSkinLent = false;
    Visage* m_replacedVisage = nullptr;

    void ReadPositionBlock(BufIn& in, uint8_t& compactFlags);
    void ReadVisage(BufIn& in, uint8_t mainFlags);
    void ReadExtendedFlags(BufIn& in, uint8_t compactFlags, bool& soundRead);
    void StartSound();
    void SetGraphInScene(bool inScene);
    // Eases a pending correction; answers the amount applied.
    double EaseCorrection(double& correction, bool& jump);
};

// The squared planar distance between two objects (0 without a second object).
double SobDistanceSq(const SpaceObject& a, const SpaceObject* b);
Vec2d SobVelocity(const SpaceObject& object);

// Process-wide: set when the server sends 64-bit buff masks; cleared when a connection opens (the next
// server may send 32-bit ones). The connection may open on a worker, hence atomic.
extern std::atomic<bool> WideBuffMasks;
