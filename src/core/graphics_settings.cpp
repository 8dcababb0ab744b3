/*
 * Reads and writes the graphics settings as attributes of an XML element, and derives from them
 * the material defaults handed to the engine. Driver type and graphics level are stored as words
 * and held as numbers, with the word arrays translating in both directions. MaterialDefaultsFor
 * only computes a record; ApplyEngineMaterialDefaults passes such a record to the installed hook.
 * That hook is the only state kept here.
 */
#include "core/graphics_settings.h"

#include <cstring>
#include <iterator>
#include <utility>

#include <tinyxml.h>

#include "core/xml_attributes.h"

namespace
{

// Indexed by DriverType and GraphicsLevel.
constexpr const char* kDriverWords[] = {"NULL",      "SOFTWARE",  "BURNINGSVIDEO",
                                        "DIRECT3D8", "DIRECT3D9", "OPENGL"};
// Load stores a word's position as the value, so a new level needs its word at the index equal to
// its enumerator.
constexpr const char* kLevelWords[] = {"LOW", "MEDIUM", "HIGH", "VERY_HIGH"};

// Sets value to the index of the word that the attribute names exactly; any other text leaves it.
template <std::size_t N>
void ReadWordAttribute(const TiXmlElement& element, const char* name, const char* const (&words)[N],
                       int32_t& value)
{
    // TinyXML returns null for an absent attribute, and strcmp must not be given that.
    const char* text = element.Attribute(name);
    if (text == nullptr)
    {
        return;
    }
    for (std::size_t i = 0; i < N; ++i)
    {
        // The comparison is case-sensitive: "HIGH" gives 2, while "high" matches nothing and
        // leaves the old value.
        if (std::strcmp(text, words[i]) == 0)
        {
            value = static_cast<int32_t>(i);
            return;
        }
    }
}

// The word of a value, or the fallback word for values the list does not name.
template <std::size_t N> const char* WordOf(int32_t value, const char* const (&words)[N], int32_t fallback)
{
    // The sign test comes before the cast, which would turn a negative value into a large index.
    // The fallback is not checked, so it must itself be a valid index.
    const bool named = value >= 0 && static_cast<std::size_t>(value) < N;
    return words[named ? value : fallback];
}

// Values up to 1, negative ones included, switch smoothing off; 2 to 4 give mode 5, and 5 or more
// give mode 15.
uint8_t AntiAliasingModeFor(int32_t antiAlias)
{
    if (antiAlias <= 1)
    {
        return 0;
    }
    // Simple and line smoothing; from 5 on the full basic mode.
    return antiAlias <= 4 ? 5 : 15;
}

// A static inside the function is built on first use, so the hook can be installed even while
// other static objects are still being initialised.
EngineMaterialDefaultsHook& MaterialDefaultsHook()
{
    static EngineMaterialDefaultsHook hook;
    return hook;
}

} // namespace

// Each field is passed as the variable to overwrite, so what the record held before the call acts
// as the default. The attribute names must stay equal to those in Save, or a saved setting is not
// found again.
void GraphicsSettings::Load(const TiXmlElement& device)
{
    ReadWordAttribute(device, "drivertype", kDriverWords, driverType);
    ReadWordAttribute(device, "graphics_level", kLevelWords, graphicsLevel);
    ReadFloatAttribute(device, "far_clipping", farClipping);
    ReadBoolAttribute(device, "fullscreen", fullscreen);
    ReadBoolAttribute(device, "use_desktop_resolution", useDesktopResolution);
    ReadIntAttribute(device, "res_x", width);
    ReadIntAttribute(device, "res_y", height);
    ReadIntAttribute(device, "bitdepth", bitDepth);
    ReadDoubleAttribute(device, "ambientlvl", ambientLevel);
    ReadIntAttribute(device, "vsync", vsync);
    ReadBoolAttribute(device, "ddstextures", ddsTextures);
    ReadBoolAttribute(device, "preloadtextures", preloadTextures);
    ReadBoolAttribute(device, "lowqualitytexture", lowQualityTextures);
    ReadBoolAttribute(device, "lowqualitymodel", lowQualityModels);
    ReadBoolAttribute(device, "bi", bilinear);
    ReadBoolAttribute(device, "tri", trilinear);
    ReadBoolAttribute(device, "ani", anisotropic);
    ReadBoolAttribute(device, "gouraud", gouraud);
    ReadIntAttribute(device, "aa", antiAlias);
    ReadBoolAttribute(device, "mip", mipMapping);
    ReadBoolAttribute(device, "tex16", textures16Bit);
    ReadBoolAttribute(device, "tex32", textures32Bit);
    ReadBoolAttribute(device, "tex_qual", textureQuality);
    ReadBoolAttribute(device, "tex_speed", textureSpeed);
}

void GraphicsSettings::Save(TiXmlElement& device) const
{
    // A number without a word is written as the fallback word, so a driver type of 9 is saved as
    // "SOFTWARE" and loads back as 1. The record itself keeps its number, as Save is const.
    device.SetAttribute("drivertype", WordOf(driverType, kDriverWords, kDriverSoftware));
    device.SetAttribute("graphics_level", WordOf(graphicsLevel, kLevelWords, kGraphicsLow));
    WriteRealAttribute(device, "far_clipping", farClipping);
    // The flags go through the integer writer, like the real integers, and are read back with
    // ReadBoolAttribute.
    WriteIntAttribute(device, "fullscreen", fullscreen);
    WriteIntAttribute(device, "use_desktop_resolution", useDesktopResolution);
    WriteIntAttribute(device, "res_x", width);
    WriteIntAttribute(device, "res_y", height);
    WriteIntAttribute(device, "bitdepth", bitDepth);
    WriteRealAttribute(device, "ambientlvl", ambientLevel);
    WriteIntAttribute(device, "vsync", vsync);
    WriteIntAttribute(device, "ddstextures", ddsTextures);
    WriteIntAttribute(device, "preloadtextures", preloadTextures);
    WriteIntAttribute(device, "lowqualitytexture", lowQualityTextures);
    WriteIntAttribute(device, "lowqualitymodel", lowQualityModels);
    WriteIntAttribute(device, "bi", bilinear);
    WriteIntAttribute(device, "tri", trilinear);
    WriteIntAttribute(device, "ani", anisotropic);
    WriteIntAttribute(device, "gouraud", gouraud);
    WriteIntAttribute(device, "aa", antiAlias);
    WriteIntAttribute(device, "mip", mipMapping);
    WriteIntAttribute(device, "tex16", textures16Bit);
    WriteIntAttribute(device, "tex32", textures32Bit);
    WriteIntAttribute(device, "tex_qual", textureQuality);
    WriteIntAttribute(device, "tex_speed", textureSpeed);
}

// Builds the values without touching the engine. With anisotropic on and trilinear off, the result
// still has the trilinear filter on, together with anisotropy 16.
EngineMaterialDefaults MaterialDefaultsFor(const GraphicsSettings& settings, bool complete)
{
    EngineMaterialDefaults values;
    values.antiAliasingMode = AntiAliasingModeFor(settings.antiAlias);
    values.bilinearFilter = settings.bilinear;
    // Anisotropic filtering implies trilinear.
    values.trilinearFilter = settings.trilinear || settings.anisotropic;
    values.anisotropy = settings.anisotropic ? 16 : 0;
    // Without complete, both optionals stay empty, which lets the receiver tell "not given" from
    // false.
    if (complete)
    {
        values.gouraudShading = true;
        values.setBySettings = true;
    }
    return values;
}

// Replaces the hook installed before; passing an empty function removes it.
void SetEngineMaterialDefaultsHook(EngineMaterialDefaultsHook hook)
{
    MaterialDefaultsHook() = std::move(hook);
}

void ApplyEngineMaterialDefaults(const EngineMaterialDefaults& values)
{
    // Calling an empty std::function throws, so the test is needed as long as no hook is
    // installed. Values applied before then are not kept, and a hook installed later does not
    // receive them.
    if (MaterialDefaultsHook())
    {
        MaterialDefaultsHook()(values);
    }
}
