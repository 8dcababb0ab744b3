#include "MeshNodeDrawing.h"

#include "IMaterialRenderer.h"
#include "IMesh.h"
#include "ISceneManager.h"
#include "ISceneNode.h"
#include "IVideoDriver.h"

namespace irr
{
namespace scene
{

LowPolyData::LowPolyData(IMesh* mesh, u32 level) : LevelMesh(mesh), Level(level)
{
	if (LevelMesh)
		LevelMesh->grab();
}

// Delegates to the constructor above so that the copy takes its own reference.
LowPolyData::LowPolyData(const LowPolyData& other) : LowPolyData(other.LevelMesh, other.Level) {}

LowPolyData& LowPolyData::operator=(const LowPolyData& other)
{
	replaceHeldMesh(LevelMesh, other.LevelMesh);
	Level = other.Level;
	return *this;
}

LowPolyData::~LowPolyData()
{
	if (LevelMesh)
		LevelMesh->drop();
}

// The walk stops at the first entry whose level is not higher, which is either the one to replace
// or the place to insert. With levels 2 and 0 stored, level 1 goes in at index 1.
void LowPolyLevelMeshes::set(IMesh* mesh, u32 level)
{
	u32 i = 0;
	while (i < Entries.size() && Entries[i].Level > level)
		++i;
	if (i < Entries.size() && Entries[i].Level == level)
		Entries[i] = LowPolyData(mesh, level);
	else
		Entries.insert(LowPolyData(mesh, level), i);
}

// With levels 2 and 0 stored, asking for 1 reaches level 0 at index 1 and returns the mesh of
// level 2. With only level 0 or only level 2 stored, asking for 1 gives null.
IMesh* LowPolyLevelMeshes::find(u32 level) const
{
	for (u32 i = 0; i < Entries.size(); ++i)
	{
		if (Entries[i].Level == level)
			return Entries[i].LevelMesh;
		// A lower level as the first entry gives no answer; the walk goes on.
		if (Entries[i].Level < level && i > 0)
			return Entries[i - 1].LevelMesh;
	}
	return 0;
}

void LowPolyLevelMeshes::clear()
{
	Entries.clear();
}

void replaceHeldMesh(IMesh*& held, IMesh* mesh)
{
	// Grab first: the old mesh may be the same one, held only here.
	if (mesh)
		mesh->grab();
	if (held)
		held->drop();
	held = mesh;
}

bool isUsableMesh(const IMesh* mesh)
{
	return mesh && mesh->getMeshBufferCount() > 0;
}

namespace
{

// The stand-ins after the level meshes.
IMesh* chooseOtherStandIn(IMesh* replacement, IMesh* attachedLowPoly)
{
	if (isUsableMesh(replacement))
		return replacement;
	if (isUsableMesh(attachedLowPoly))
		return attachedLowPoly;
	return 0;
}

} // namespace

IMesh* chooseStandInMesh(f32 lowPolyLevel, const LowPolyLevelMeshes& levels, IMesh* replacement,
	IMesh* attachedLowPoly)
{
	// Higher levels ask for less detail; level mesh 0 is the lightest.
	const f32 thresholds[] = {1.5f, 0.5f, 0.1f};
	// A level of 1.0 skips mesh 0, tries mesh 1 and, if that is missing or has no buffers, mesh 2.
	// At 0.1 or less no level mesh is considered.
	for (u32 level = 0; level < 3; ++level)
	{
		if (lowPolyLevel > thresholds[level])
		{
			IMesh* mesh = levels.find(level);
			if (isUsableMesh(mesh))
				return mesh;
		}
	}
	return chooseOtherStandIn(replacement, attachedLowPoly);
}

IMesh* chooseStandInMeshAtLevelOf(const ISceneManager* manager, const LowPolyLevelMeshes& levels,
	IMesh* replacement, IMesh* attachedLowPoly)
{
	if (levels.size() != 0)
		return chooseStandInMesh(manager->getLowPolyLevel(), levels, replacement, attachedLowPoly);
	return chooseOtherStandIn(replacement, attachedLowPoly);
}

// A material type without a renderer counts as solid.
bool isTransparentMaterial(video::IVideoDriver* driver, const video::SMaterial& material)
{
	video::IMaterialRenderer* renderer = driver->getMaterialRenderer(material.MaterialType);
	return renderer && renderer->isTransparent();
}

// A node with both kinds is registered twice, once for each pass.
void registerForMaterialKinds(ISceneNode* node, const MaterialKinds& kinds, f32 sortBias)
{
	ISceneManager* manager = node->getSceneManager();
	if (kinds.Solid)
		manager->registerNodeForRendering(node, ESNRP_SOLID, sortBias);
	if (kinds.Transparent)
		manager->registerNodeForRendering(node, ESNRP_TRANSPARENT, sortBias);
}

} // end namespace scene
} // end namespace irr
