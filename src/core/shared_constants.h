// Tables and constants that several subsystems read. Colours are 32-bit ARGB values.
#pragma once

#include <array>
#include <cstdint>

// ---- Radar: the mesh shown for each space-object type (0 to 32).
inline constexpr int kRadarModelCount = 33;
// An entry that reads this gets the radar's own sphere mesh instead of a mesh file.
inline constexpr const char* kRadarSphere = "sphere";
inline constexpr const char* kRadarSphereMeshName = "radar_sphere";
inline constexpr float kRadarSphereRadius = 1.0f;
inline constexpr int kRadarSphereSegmentsAround = 12;
inline constexpr int kRadarSphereSegmentsUp = 8;

inline constexpr std::array<const char*, kRadarModelCount> kRadarModels = []
{
    std::array<const char*, kRadarModelCount> models{};
    models.fill(kRadarSphere);
    models[4] = "Models/UI/radarShip.obj"; // spaceship
    models[9] = "Models/UI/cube.obj";      // space base
    models[15] = "Models/UI/cube.obj";     // user base
    models[16] = "Models/UI/cube.obj";     // pillbox
    return models;
}();

// ---- Dialog names the window managers look their dialogs up by.
inline constexpr const wchar_t* kNeuroWorkshopDialog = L"neuroWorkshopDialog";
inline constexpr const wchar_t* kNeuroWorkshopOptionsDialog = L"neuroWorkshopOptionsDialog";
inline constexpr const wchar_t* kSquadDialog = L"squadDialog";

// ---- Chat.
// The chat model's system, channel and formatted lines: no colour of their own.
inline constexpr uint32_t kChatNoColour = 0x00000000;
inline constexpr uint32_t kChatInfoColour = 0xFFC0C0C0;
inline constexpr uint32_t kChatErrorColour = 0xFFE64C4C;
// Whispers, wherever they are shown or sent from.
inline constexpr uint32_t kWhisperColour = 0xFFF74DD5;
inline constexpr uint32_t kChatPlayerColour = 0xFFFFFFFF;
inline constexpr std::array<uint32_t, 2> kChatElementColours = {0x00000000, 0xFFCBFF70};
inline constexpr uint32_t kTextMessageColour = 0x00000000;

// ---- The view.
inline constexpr std::array<uint32_t, 2> kDragBoxColours = {0x8023C0CF, 0x20C0F8FD};
inline constexpr std::array<uint32_t, 2> kCustomMaterialDrawColours = {0x30FFFF00, 0x300000FF};
inline constexpr std::array<uint32_t, 2> kRoundedOverlayColours = {0x8000C000, 0x20008F00};
// Scaled by the configured ambient level.
inline constexpr uint32_t kAmbientColour = 0xFFA0A0A0;
inline constexpr uint32_t kTranswarpColour = 0xFFB7F9FF;
inline constexpr std::array<float, 2> kTranswarpScale = {0.51f, 0.51f};
// The main loop and the star field.
inline constexpr uint32_t kWhite = 0xFFFFFFFF;
// Red, green, blue, alpha: the notification widget and the screen-interference shader ("MiscColor").
inline constexpr std::array<float, 4> kMiscColour = {1.0f, 1.0f, 1.0f, 1.0f};

// ---- The centred unit quad of billboards, grid-repeat nodes and sprites.
inline constexpr std::array<float, 3> kQuadHalfX = {0.5f, 0.0f, 0.0f};
inline constexpr std::array<float, 3> kQuadHalfY = {0.0f, 0.5f, 0.0f};
inline constexpr std::array<std::array<float, 3>, 4> kUnitQuadCorners = {{
    {0.5f, 0.5f, 0.0f},
    {0.5f, -0.5f, 0.0f},
    {-0.5f, -0.5f, 0.0f},
    {-0.5f, 0.5f, 0.0f},
}};
