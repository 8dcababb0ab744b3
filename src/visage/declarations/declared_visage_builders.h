// The builders of the ship and planet visages: the hull (static, animated or the combat animation) with
// its lit materials, texture layers, glow and caustics, the thrusters and the floating name tag; the planet's
// sphere with its shader look, rim, clouds and light points. They register themselves as the kinds'
// builders (RegisterDeclarationBuilders).
#pragma once

#include <cstdint>
#include <string>

namespace irr::scene
{
class ISceneManager;
class ISceneNode;
class ISceneNodeAnimator;
} // namespace irr::scene

class PlanetVisage;
class ShipDeclaration;
class ShipVisage;
class SpaceObject;
class Visage;
struct ShipNameTag;

// ShipVisage::CreateSceneNode: the graph handle, or no graph.
uint32_t BuildShipVisage(ShipVisage& visage, SpaceObject* sob, Visage* parentVisage, int32_t minimumLevel);
// The hull node with its materials and layers (sob may be a preview object or none); null without a
// declaration, mesh or node. Throws "Invalid parameters in: sobs/visage/shipvisage" for a record of the
// wrong class.
irr::scene::ISceneNode* BuildShipHullNode(ShipVisage& visage, SpaceObject* sob);
// The ship's name tag for the object, or false when the ship shows none.
bool ShipNameTagFor(const ShipVisage& visage, SpaceObject& sob, ShipNameTag& tag);

// PlanetVisage::CreateSceneNode: the graph handle, or no graph.
uint32_t BuildPlanetVisage(PlanetVisage& visage, SpaceObject* sob, Visage* parentVisage, int32_t minimumLevel);

// Keeps the planet's cloud shell one unit off the centre of the surface it hangs under, towards the active
// camera.
irr::scene::ISceneNodeAnimator* CreateAtmosphereAnimator();

// Registers both builders and the particle definitions' look-up.
void RegisterShipAndPlanetBuilders();
