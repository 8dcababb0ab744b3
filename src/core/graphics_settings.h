// The engine device's settings as one `device` element of the settings file keeps them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

class TiXmlElement;

// The engine's driver type numbers, as the settings file names them.
enum DriverType : int32_t
{
    kDriverNull = 0,
    kDriverSoftware = 1,
    kDriverBurningsVideo = 2,
    kDriverDirect3D8 = 3,
    kDriverDirect3D9 = 4,
    kDriverOpenGL = 5,
};

// Scales the game's effects.
enum GraphicsLevel : int32_t
{
    kGraphicsLow = 0,
    kGraphicsMedium = 1,
    kGraphicsHigh = 2,
    kGraphicsVeryHigh = 3,
};

// Linux renders through OpenGL; a Direct3D 9 driver read from a file is kept in the file all the same.
inline constexpr int32_t kDefaultDriverType = kDriverOpenGL;

struct GraphicsSettings
{
    int32_t driverType = kDefaultDriverType;
    float farClipping = 20000.0f;
    bool fullscreen = false;
    bool ddsTextures = true;
    bool preloadTextures = false;
    bool lowQualityTextures = false;
    bool lowQualityModels = false;
    bool useDesktopResolution = false;
    int32_t width = 1024;
    int32_t height = 768;
    int32_t bitDepth = 32;
    int32_t vsync = 1;
    bool bilinear = true;
    bool trilinear = false;
    bool anisotropic = false;
    bool gouraud = true;
    int32_t antiAlias = 0;
    bool mipMapping = true;
    bool textures16Bit = false;
    bool textures32Bit = false;
    bool textureQuality = false;
    bool textureSpeed = true;
    double ambientLevel = 0.5;
    int32_t graphicsLevel = kGraphicsLow;

    // Attributes that are missing or unreadable leave their field as it was.
    void Load(const TiXmlElement& device);
    void Save(TiXmlElement& device) const;
};

// What the engine's material and texture-layer constructors start from.
struct EngineMaterialDefaults
{
    uint8_t antiAliasingMode = 0; // the engine's anti-aliasing mode bits
    bool bilinearFilter = true;
    bool trilinearFilter = false;
    uint8_t anisotropy = 0;
    // Given only when the whole settings were read: Gouraud shading, and that the values come from the
    // settings (so that the scene manager keeps them instead of its own).
    std::optional<bool> gouraudShading;
    std::optional<bool> setBySettings;

    bool operator==(const EngineMaterialDefaults&) const = default;
};

// The defaults that a graphics record asks of the engine; `complete` adds the two values set only when the
// whole settings were read.
EngineMaterialDefaults MaterialDefaultsFor(const GraphicsSettings& settings, bool complete);

// The engine installs the function that takes the values into its records; until then they go nowhere.
using EngineMaterialDefaultsHook = std::function<void(const EngineMaterialDefaults&)>;
void SetEngineMaterialDefaultsHook(EngineMaterialDefaultsHook hook);
void ApplyEngineMaterialDefaults(const EngineMaterialDefaults& values);
