// Planets, moons, suns, comets and asteroids: bodies that stand still or follow an orbit (circular, given
// by two radii that may grow, or Keplerian) around a point or another object, and spin. The server sends
// the orbit once; the client moves the body alone and re-bases the orbit when a new angle arrives. A
// wormhole is a fixed gate whose shown size eases toward a wanted size.
#pragma once

#include "model/items/game_data_names.h"
#include "model/objects/space_object.h"

#include <cstdint>
#include <string>

class Solarbody : public SpaceObject
{
public:
    static constexpr uint32_t kFeature1Elliptic = 0x8000;
    static constexpr double kMaxEccentricity = 0.999;

    Solarbody();
    // The centre link goes with the body.
    ~Solarbody() override;

    void Serialize(BufOut& out) override;
    void Unserialize(BufIn& in) override;
    void SerializePosition(BufOut& out) override;
    void UnserializePosition(BufIn& in) override;
    void ApplyPositionCorrection(const double& x, const double& y, const double& heading) override;
    int32_t SobType() const override { return SOB_INVALID; }
    bool ApplyServerMotion(double x, double y, double vx, double vy, double heading) override;
    std::string ClassName() const override { return "Solarbody"; }
    void Update() override;
    bool IsSolarbody() const override { return true; }
    bool HasMarker() const override { return (m_stateFlags & kNotTargetable) == 0; }
    bool InBodyIndex() const override { return (m_stateFlags & kNotTargetable) == 0; }

    // Brings an orbit or spin angle into [0, 2 pi]; absurdly large magnitudes become 0.
    static void NormalizeOrbitAngle(double& angle);
    // Places the body on its orbit at the current time.
    void ComputeOrbitPosition();
    // The object whose position is the orbit centre, or null.
    SpaceObject* OrbitCentre() const { return static_cast<SpaceObject*>(m_centerLink.Target()); }

    uint8_t m_orbiting = 0;
    uint8_t m_elliptic = 0;
    int64_t m_spinTimeBase = 0;
    double m_spinBaseAngle = 0.0;
    double m_centerX = 0.0;
    double m_centerY = 0.0;
    int32_t m_orbitRadiusX = 0;
    int32_t m_orbitRadiusY = 0;
    int64_t m_orbitTimeBase = 0;
    double m_orbitAngle0 = 0.0;
    double m_radiusX = 0.0;
    double m_radiusY = 0.0;
    double m_baseRadiusX = 0.0;
    double m_baseRadiusY = 0.0;
    double m_angularSpeed = 0.0;
    double m_radiusGrowth = 0.0;
    double m_orbitAngle = 0.0;
    double m_semiAxis = 0.0;
    double m_eccentricity = 0.0;
    double m_periapsisAngle = 0.0;
    ObjectLink m_centerLink;
};

class Planet : public Solarbody
{
public:
    Planet();
    void Serialize(BufOut& out) override;
    void Unserialize(BufIn& in) override;
    int32_t SobType() const override { return SOB_PLANET; }
    std::string ClassName() const override { return "Planet"; }
    std::string TargetPanelImage() const override { return "UI/Images/Target/bgplanet.png"; }
    bool IsLandmark() const override { return true; }

    int32_t m_planetValue1 = 0;
    int32_t m_planetValue2 = 0;
    int32_t m_planetValue3 = 0;
    uint8_t m_planetFlag = 0;
};

class Moon : public Solarbody
{
public:
    int32_t SobType() const override { return SOB_MOON; }
    std::string ClassName() const override { return "Moon"; }
    std::string TargetPanelImage() const override { return "UI/Images/Target/bgmoon.png"; }
};

class Comet : public Solarbody
{
public:
    int32_t SobType() const override { return SOB_COMET; }
    std::string ClassName() const override { return "Comet"; }
    std::string TargetPanelImage() const override { return "UI/Images/Target/bgmoon.png"; }
};

class Sun : public Solarbody
{
public:
    Sun();
    int32_t SobType() const override { return SOB_SUN; }
    std::string ClassName() const override { return "Sun"; }
    std::string TargetPanelImage() const override { return "UI/Images/Target/bgsun.png"; }
    void MarkerScale(float& x, float& y, float& z) const override;
    bool MarkerCounts(int32_t& a, int32_t& b, int32_t& c) const override;
    // A sun is always drawn; the base test still runs to keep the clip state fresh.
    bool IsClipped(bool forTarget) override;
};

class Asteroid : public Solarbody
{
public:
    Asteroid();
    void Serialize(BufOut& out) override;
    void Unserialize(BufIn& in) override;
    void Update() override;
    int32_t SobType() const override { return SOB_ASTEROID; }
    std::string ClassName() const override;
    std::string TargetPanelImage() const override { return "UI/Images/Target/bgroid.png"; }
    bool InBodyIndex() const override { return false; }
    bool IgnoresHeight() const override { return true; }

    uint8_t m_wreckage = 0;
    PeriodicTimer m_expiry;
};

class Wormhole : public SpaceObject
{
public:
    static constexpr uint32_t kFeature1SizeFlags = 0x800;
    // m_wormholeFlags bits.
    static constexpr uint8_t kWireFlagA = 0x1;
    static constexpr uint8_t kWireFlagB = 0x2;
    static constexpr uint8_t kEnlarge = 0x4;
    static constexpr uint8_t kHalve = 0x8;

    Wormhole();
    void Serialize(BufOut& out) override;
    void Unserialize(BufIn& in) override;
    void Update() override;
    int32_t SobType() const override { return SOB_WORMHOLE; }
    std::string ClassName() const override { return "Wormhole"; }
    std::string TargetPanelImage() const override { return "UI/Images/Target/bgwarp.png"; }
    int32_t KindLevel() const override { return 2; }
    bool IsRegularBody() const override { return false; }
    bool HasMarker() const override { return false; }
    bool IsLandmark() const override { return true; }
    bool IsWormhole() const override { return true; }
    bool IgnoresHeight() const override { return true; }
    bool CanBePulled() const override { return false; }
    void MarkerScale(float& x, float& y, float& z) const override;
    bool MarkerCounts(int32_t& a, int32_t& b, int32_t& c) const override;

    // The size the wormhole eases toward: the target size as its flags halve or enlarge it.
    double WantedSize() const;

    int16_t m_targetSize = 96;
    double m_shownSize = 0.0;
    int32_t m_wormholeValue = 0;
    uint8_t m_wormholeByte = 0;
    uint8_t m_wormholeFlags = 0;
};
