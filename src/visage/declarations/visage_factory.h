// The one process-wide store of the visage declarations of the data folder's game_data files and of the
// particle-system definitions. Filled at start-up, read by the visage builders on the main thread; only
// LoadParticles changes it again. Declarations are never freed or changed once read, and definitions that
// a reload replaced stay alive, so what a caller was given stays valid.
#pragma once

#include "visage/declarations/object_declarations.h"
#include "visage/declarations/particle_system_definition.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TiXmlDocument;

class VisageFactory
{
public:
    // Shows a modal box with one OK button (caption, text).
    using ShowBox = std::function<void(const std::string& caption, const std::string& text)>;

    // Without a box of its own the factory shows the system's message box.
    explicit VisageFactory(ShowBox showBox = {});
    ~VisageFactory();
    VisageFactory(const VisageFactory&) = delete;
    VisageFactory& operator=(const VisageFactory&) = delete;

    // Reads the particle systems, then the object declarations, from folder + "game_data/" (folder: the
    // mounted data folder, ending in '/'). A missing or malformed object file is logged and leaves its
    // table empty.
    void LoadDeclarations(const std::string& folder);
    // (Re)reads particles.xml from the folder of the last LoadDeclarations. False when the file did not
    // parse (a "Visage Factory" box) or a value did not convert (logged; the systems read before it stay).
    bool LoadParticles();

    const ShipDeclaration* FindShipDeclaration(int32_t index) const;
    const PlanetDeclaration* FindPlanetDeclaration(int32_t index) const;
    const DroneDeclaration* FindAiBaseDeclaration(int32_t index) const;
    const DroneDeclaration* FindUserBaseDeclaration(int32_t index) const;
    const DroneDeclaration* FindDroneDeclaration(int32_t index) const;
    const DroneDeclaration* FindNamedDroneDeclaration(const std::string& name) const;
    const SunDeclaration* FindSunDeclaration(int32_t index) const;
    const WormholeDeclaration* FindWormholeDeclaration(int32_t index) const;
    // The particle-system definition registered under the name, or null.
    const ParticleSystemDefinition* FindDeclaration(const std::string& name) const;

    // The tables, walked in key order.
    const std::map<int32_t, ShipDeclaration>& Ships() const { return ships_; }
    const std::map<int32_t, PlanetDeclaration>& Planets() const { return planets_; }
    const std::map<int32_t, DroneDeclaration>& AiBases() const { return aiBases_; }
    const std::map<int32_t, DroneDeclaration>& UserBases() const { return userBases_; }
    const std::map<int32_t, DroneDeclaration>& Drones() const { return drones_; }
    const std::map<std::string, DroneDeclaration>& NamedDrones() const { return namedDrones_; }
    const std::map<int32_t, SunDeclaration>& Suns() const { return suns_; }
    const std::map<int32_t, WormholeDeclaration>& Wormholes() const { return wormholes_; }
    const std::map<std::string, int32_t>& ParticleSystemIds() const { return particleIds_; }

private:
    // The document of game_data/<file>, kept for the factory's life; null when it is missing or malformed.
    const TiXmlElement* OpenRoot(const std::string& file, const char* rootName);
    void RegisterParticleSystem(ParticleSystemDefinition definition);

    ShowBox showBox_;
    std::string folder_;
    std::map<int32_t, ShipDeclaration> ships_;
    std::map<int32_t, PlanetDeclaration> planets_;
    std::map<int32_t, DroneDeclaration> aiBases_;
    std::map<int32_t, DroneDeclaration> userBases_;
    std::map<int32_t, DroneDeclaration> drones_;
    std::map<std::string, DroneDeclaration> namedDrones_;
    std::map<int32_t, SunDeclaration> suns_;
    std::map<int32_t, WormholeDeclaration> wormholes_;
    std::map<std::string, int32_t> particleIds_;
    std::map<int32_t, const ParticleSystemDefinition*> particleSystems_;
    // Every definition and document ever read, so that nothing handed out dangles after a reload.
    std::deque<ParticleSystemDefinition> allDefinitions_;
    std::vector<std::unique_ptr<TiXmlDocument>> documents_;
};

// The process-wide factory (made by the start-up; null before).
VisageFactory* GetVisageFactory();
void SetVisageFactory(VisageFactory* factory);

// The textures of the ship, planet, AI-station, player-base, drone and named-drone declarations of the
// process-wide factory, in key order and without repeats, as paths below the data folder, for which the
// texture regeneration prepares normal and specular maps.
void ListDeclarationTextures(std::vector<std::string>& names);
