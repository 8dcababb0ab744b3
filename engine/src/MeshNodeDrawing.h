// What the mesh and animated-mesh nodes share: their level meshes, the rule that picks a lighter
// mesh to draw when the scene asks for less detail, and their choice of the solid and transparent
// passes from their materials.

#ifndef __QV_MESH_NODE_DRAWING_H_INCLUDED__
#define __QV_MESH_NODE_DRAWING_H_INCLUDED__

#include "SMaterial.h"
#include "SceneNodePrefetch.h"
#include "irrArray.h"
#include "irrTypes.h"

namespace irr
{
namespace video
{
class IVideoDriver;
} // end namespace video

namespace scene
{

class IMesh;
class ISceneManager;
class ISceneNode;

//! A mesh that stands in for a node's mesh at one low-poly level; the entry holds a reference on it.
struct LowPolyData
{
	LowPolyData(IMesh* mesh = 0, u32 level = 0);
	LowPolyData(const LowPolyData& other);
	LowPolyData& operator=(const LowPolyData& other);
	~LowPolyData();

	IMesh* LevelMesh;
	u32 Level;
};

//! A node's level meshes, one per level, kept in strictly descending level order.
class LowPolyLevelMeshes
{
public:
	//! Stores the mesh for the level, replacing the one held for it; a null mesh may be stored.
	void set(IMesh* mesh, u32 level);

	//! The mesh stored for the level. For a missing level, the mesh of the entry in front of the
	//! first lower level that is not the first entry; null when there is none.
	IMesh* find(u32 level) const;

	//! Drops every level mesh and releases the storage.
	void clear();

	u32 size() const { return Entries.size(); }
	const LowPolyData& operator[](u32 index) const { return Entries[index]; }

private:
	core::array<LowPolyData> Entries;
};

//! Makes held hold the mesh instead (either may be null), grabbing it before dropping the old one.
void replaceHeldMesh(IMesh*& held, IMesh* mesh);

//! A mesh that can stand in for another: it exists and has at least one buffer.
bool isUsableMesh(const IMesh* mesh);

//! The lighter mesh to draw for the scene's low-poly level: the level meshes 0, 1 and 2 as the
//! level passes 1.5, 0.5 and 0.1 (strictly), then the replacement mesh, then the low-poly mesh
//! attached to the node's mesh. Null when none of them is usable.
IMesh* chooseStandInMesh(f32 lowPolyLevel, const LowPolyLevelMeshes& levels, IMesh* replacement,
	IMesh* attachedLowPoly);

//! The same choice for the scene manager's low-poly level. The manager is asked for its level only
//! when there are level meshes: they are all that the level picks among.
IMesh* chooseStandInMeshAtLevelOf(const ISceneManager* manager, const LowPolyLevelMeshes& levels,
	IMesh* replacement, IMesh* attachedLowPoly);

//! That choice, answered inline for a node with no stand-in at all. Nodes choose when they are
//! culled and again when they draw, every frame, and most have nothing to choose from.
inline IMesh* chooseStandInMesh(const ISceneManager* manager, const LowPolyLevelMeshes& levels,
	IMesh* replacement, IMesh* attachedLowPoly)
{
	if (levels.size() == 0 && !replacement && !attachedLowPoly)
		return 0;
	return chooseStandInMeshAtLevelOf(manager, levels, replacement, attachedLowPoly);
}

//! Whether the driver draws the material with a transparent renderer.
bool isTransparentMaterial(video::IVideoDriver* driver, const video::SMaterial& material);

//! The materials a walk will read of a node a few steps ahead (ISceneNode::prefetchFrameData): the
//! first one's first texture (the node's name may come from it) and the type of the first few,
//! which the passes the node joins and draws in depend on.
inline void prefetchMaterials(const core::array<video::SMaterial>& materials)
{
	const u32 typed = materials.size() < 4 ? materials.size() : 4;
	if (typed > 0)
		prefetchLine(&materials[0].TextureLayer[0].Texture);
	for (u32 i = 0; i < typed; ++i)
		prefetchLine(&materials[i].MaterialType);
}

//! Which kinds of material a node draws with.
struct MaterialKinds
{
	bool Solid;
	bool Transparent;
};

//! The kinds of the materials given by materialAt(0 .. count-1), looking a renderer up only when
//! the material type changes, and stopping once both kinds were seen. materialAt may return null
//! for a missing material, which counts as solid.
template <class MaterialAt>
MaterialKinds findMaterialKinds(video::IVideoDriver* driver, u32 count, MaterialAt materialAt)
{
	MaterialKinds kinds = {false, false};
	s32 previousType = -1;
	bool previousTransparent = false;
	for (u32 i = 0; i < count && !(kinds.Solid && kinds.Transparent); ++i)
	{
		const video::SMaterial* material = materialAt(i);
		bool transparent = false;
		if (material)
		{
			if ((s32)material->MaterialType != previousType)
			{
				previousType = material->MaterialType;
				previousTransparent = isTransparentMaterial(driver, *material);
			}
			transparent = previousTransparent;
		}
		(transparent ? kinds.Transparent : kinds.Solid) = true;
	}
	return kinds;
}

//! Registers the node for the solid pass when it has a solid material and for the transparent pass
//! when it has a transparent one, each with the bias.
void registerForMaterialKinds(ISceneNode* node, const MaterialKinds& kinds, f32 sortBias);

} // end namespace scene
} // end namespace irr

#endif
