// The scene manager's draw passes: each draws its list in the order the game chooses, drives the
// light manager, brackets nodes that need the game's alternate perspective, counts what it drew and,
// for the costly passes, reports profile markers through the engine hooks.

#include "CSceneManager.h"
#include "EngineHooks.h"
#include "ICameraSceneNode.h"
#include "IVideoDriver.h"
#include "os.h"

namespace irr
{
namespace scene
{

namespace
{

void mark(const c8* label, bool start)
{
	hooks::Hooks.NarrowMarker(label, start);
}

bool profiling()
{
	return hooks::Hooks.ProfileEnabled();
}

//! Before an end marker: while profiling, queued commands go to the device first so that the
//! step's time includes them.
void flushIfProfiling(video::IVideoDriver* driver)
{
	if (profiling())
		driver->flushCommands();
}

ISceneNode* nodeOf(ISceneNode* node)
{
	return node;
}

template <class T>
ISceneNode* nodeOf(const T& entry)
{
	return entry.Node;
}

//! Asks for what drawing reads of the nodes a draw loop reaches in a few steps (SceneNodePrefetch.h).
template <class T>
void prefetchDrawnAhead(const core::array<T>& list, u32 i)
{
	const u32 count = list.size();
	if (i + NODE_LINES_AHEAD < count)
		nodeOf(list[i + NODE_LINES_AHEAD])->prefetchFrameLines();
	if (i + FRAME_DATA_AHEAD < count)
		nodeOf(list[i + FRAME_DATA_AHEAD])->prefetchFrameData();
}

video::ITexture* firstTexture(ISceneNode* node)
{
	return node->getMaterialCount() ? node->getMaterial(0).getTexture(0) : 0;
}

//! Restores the game's own projection however the drawing of a whole-perspective pass ends.
struct PerspectiveScope
{
	PerspectiveScope() { hooks::Hooks.DoPerspective(true); }
	~PerspectiveScope() { hooks::Hooks.DoPerspective(false); }
	PerspectiveScope(const PerspectiveScope&) = delete;
	PerspectiveScope& operator=(const PerspectiveScope&) = delete;
};

//! The labels of a transparent pass with markers, all beginning with the pass's prefix.
struct TransparentLabels
{
	const c8* Pass;
	const c8* Sort;
	const c8* Draw;
	const c8* Nodes;
	const c8* PassPreRender;
	const c8* NodePreRender;
	const c8* NodeDraw;
	const c8* NodePostRender;
	const c8* Finish;
	const c8* NodePrefix;
};

#define QV_TRANSPARENT_LABELS(prefix) \
	{ prefix "->1", prefix "->1.1", prefix "->1.2", prefix "->1.2.1", prefix "->1.2.1.0", \
		prefix "->1.2.1.1", prefix "->1.2.1.2", prefix "->1.2.1.3", prefix "->1.3", prefix "->1.2.1.2->" }

const TransparentLabels TransparentFBLabels = QV_TRANSPARENT_LABELS("1.8(drawTransparentFBPass)");
const TransparentLabels TransparentFBFilteredLabels = QV_TRANSPARENT_LABELS("1.8(drawTransparentFBAMPass)");
const TransparentLabels TransparentLabelsPlain = QV_TRANSPARENT_LABELS("1.8(drawTransparentPass)");
const TransparentLabels TransparentFilteredLabels = QV_TRANSPARENT_LABELS("1.8(drawTransparentAMPass)");

#undef QV_TRANSPARENT_LABELS

#define QV_SOLID_LABEL(step) "1.6(drawSolidPass)" step

} // end anonymous namespace


void CSceneManager::beginPass(E_SCENE_NODE_RENDER_PASS pass)
{
	CurrentRendertime = pass;
	video::SOverrideMaterial& override = Driver->getOverrideMaterial();
	override.Enabled = (override.EnablePasses & pass) != 0;
}


void CSceneManager::drawNode(ISceneNode* node, MaterialFilter filter)
{
	// the flag is asked again after drawing: a node that changed it gets the matching call
	if (node->getPerspectiveFlag())
		hooks::Hooks.DoPerspective(true);
	if (filter)
		node->renderFiltered(filter);
	else
		node->render();
	if (node->getPerspectiveFlag())
		hooks::Hooks.DoPerspective(false);
}


template <class T>
void CSceneManager::drawListNodes(core::array<T>& list, MaterialFilter filter, bool nodePreRender,
	bool nodePerspective)
{
	for (u32 i = 0; i < list.size(); ++i)
	{
		prefetchDrawnAhead(list, i);
		ISceneNode* node = nodeOf(list[i]);
		if (LightManager && nodePreRender)
			LightManager->OnNodePreRender(node);
		if (nodePerspective)
			drawNode(node, filter);
		else
			node->render();
		if (LightManager)
			LightManager->OnNodePostRender(node);
	}
}


template <class T>
u32 CSceneManager::drawNodeList(core::array<T>& list, E_SCENE_NODE_RENDER_PASS pass,
	MaterialFilter filter, bool clear, bool nodePreRender, s32* counter)
{
	beginPass(pass);
	list.sort(); // only when registration cleared the sorted mark
	if (LightManager)
		LightManager->OnRenderPassPreRender(pass);

	const u32 count = list.size();
	drawListNodes(list, filter, nodePreRender, true);

	if (counter)
		*counter = (s32)count;
	if (clear)
		releaseList(list, pass);
	if (LightManager)
		LightManager->OnRenderPassPostRender(pass);
	return count;
}


u32 CSceneManager::drawCameraPass(bool clear)
{
	beginPass(ESNRP_CAMERA);
	if (LightManager)
		LightManager->OnRenderPassPreRender(ESNRP_CAMERA);
	const u32 count = CameraList.size();
	for (u32 i = 0; i < count; ++i)
		CameraList[i]->render();
	if (clear)
		releaseList(CameraList, ESNRP_CAMERA);
	if (LightManager)
		LightManager->OnRenderPassPostRender(ESNRP_CAMERA);
	return count;
}


u32 CSceneManager::drawLightPass()
{
	beginPass(ESNRP_LIGHT);
	if (LightManager)
		LightManager->OnRenderPassPreRender(ESNRP_LIGHT);
	else
	{
		// nearest first, so that the driver's few dynamic lights are the ones that matter most
		core::vector3df from(0, 0, 0);
		if (ActiveCamera)
			from = ActiveCamera->getAbsolutePosition();
		core::array<DistanceNodeEntry> sorted;
		sorted.reallocate(LightList.size());
		for (u32 i = 0; i < LightList.size(); ++i)
			sorted.push_back(DistanceNodeEntry(LightList[i], from));
		sorted.sort();
		for (u32 i = 0; i < LightList.size(); ++i)
			LightList[i] = sorted[i].Node;
	}

	Driver->deleteAllDynamicLights();
	Driver->setAmbientLight(AmbientLight);

	u32 count = LightList.size();
	if (!LightManager)
		count = core::min_(Driver->getMaximalDynamicLightAmount(), count);
	for (u32 i = 0; i < count; ++i)
		LightList[i]->render();

	if (LightManager)
		LightManager->OnRenderPassPostRender(ESNRP_LIGHT);
	return count;
}


u32 CSceneManager::drawWholePerspectivePass(core::array<ISceneNode*>& list, E_SCENE_NODE_RENDER_PASS pass,
	bool clear)
{
	if (list.empty())
		return 0;

	beginPass(pass);
	// the whole pass is drawn with the alternate perspective, not node by node
	PerspectiveScope perspective;
	if (LightManager)
		LightManager->OnRenderPassPreRender(pass);
	const u32 count = list.size();
	drawListNodes(list, 0, true, false);
	if (clear)
		releaseList(list, pass);
	if (LightManager)
		LightManager->OnRenderPassPostRender(pass);
	return count;
}


u32 CSceneManager::drawSolidPass(MaterialFilter filter, bool clear)
{
	flushIfProfiling(Driver);
	mark(QV_SOLID_LABEL("->1"), true);
	mark(QV_SOLID_LABEL("->1.1"), true);
	beginPass(ESNRP_SOLID);
	SolidNodeList.sort();
	mark(QV_SOLID_LABEL("->1.1"), false);

	const u32 count = SolidNodeList.size();
	if (LightManager)
	{
		mark(QV_SOLID_LABEL("->1.2"), true);
		mark(QV_SOLID_LABEL("->1.2.1"), true);
		LightManager->OnRenderPassPreRender(ESNRP_SOLID);
		flushIfProfiling(Driver);
		mark(QV_SOLID_LABEL("->1.2.1"), false);
		mark(QV_SOLID_LABEL("->1.2.2"), true);
		mark(QV_SOLID_LABEL("->1.2.2"), false);
		mark(QV_SOLID_LABEL("->1.2.3"), true);
		// the solid pass tells the light manager only when a node is done
		for (u32 i = 0; i < count; ++i)
		{
			prefetchDrawnAhead(SolidNodeList, i);
			ISceneNode* node = SolidNodeList[i].Node;
			drawNode(node, filter);
			LightManager->OnNodePostRender(node);
		}
		flushIfProfiling(Driver);
		mark(QV_SOLID_LABEL("->1.2.3"), false);
		mark(QV_SOLID_LABEL("->1.2"), false);
	}
	else
	{
		mark(QV_SOLID_LABEL("->1.3"), true);
		for (u32 i = 0; i < count; ++i)
		{
			prefetchDrawnAhead(SolidNodeList, i);
			drawNode(SolidNodeList[i].Node, filter);
		}
		flushIfProfiling(Driver);
		mark(QV_SOLID_LABEL("->1.3"), false);
	}

	mark(QV_SOLID_LABEL("->1.4"), true);
	Counters.DrawnSolid = (s32)count;
	if (clear)
		releaseList(SolidNodeList, ESNRP_SOLID);
	if (LightManager)
		LightManager->OnRenderPassPostRender(ESNRP_SOLID);
	flushIfProfiling(Driver);
	mark(QV_SOLID_LABEL("->1.4"), false);
	mark(QV_SOLID_LABEL("->1"), false);
	return count;
}


template <class T>
u32 CSceneManager::drawProfiledTransparentPass(core::array<T>& list, E_SCENE_NODE_RENDER_PASS pass,
	MaterialFilter filter, bool clear)
{
	const bool farthestFirst = pass == ESNRP_TRANSPARENT;
	const TransparentLabels& labels = farthestFirst
		? (filter ? TransparentFilteredLabels : TransparentLabelsPlain)
		: (filter ? TransparentFBFilteredLabels : TransparentFBLabels);
	// only the plain back-to-front pass times the light manager's preparation and names parents
	const bool plainFarthestFirst = farthestFirst && !filter;

	flushIfProfiling(Driver);
	mark(labels.Pass, true);
	mark(labels.Sort, true);
	beginPass(pass);
	list.sort();
	flushIfProfiling(Driver);
	mark(labels.Sort, false);
	mark(labels.Draw, true);

	const u32 count = list.size();
	if (LightManager)
	{
		mark(labels.Nodes, true);
		if (plainFarthestFirst)
			mark(labels.PassPreRender, true);
		LightManager->OnRenderPassPreRender(pass);
		if (plainFarthestFirst)
			mark(labels.PassPreRender, false);

		core::stringc nodeLabel;
		for (u32 i = 0; i < count; ++i)
		{
			prefetchDrawnAhead(list, i);
			ISceneNode* node = list[i].Node;
			mark(labels.NodePreRender, true);
			LightManager->OnNodePreRender(node);

			// the per-node label costs a string: built only while profiling
			const bool labelled = profiling();
			if (labelled)
			{
				nodeLabel = labels.NodePrefix;
				nodeLabel += node->getName();
				if (plainFarthestFirst && node->getParent())
				{
					nodeLabel += "--";
					nodeLabel += node->getParent()->getName();
				}
				Driver->flushCommands();
				mark(labels.NodePreRender, false);
				mark(labels.NodeDraw, true);
				mark(nodeLabel.c_str(), true);
			}

			drawNode(node, filter);

			if (profiling())
			{
				Driver->flushCommands();
				mark(labels.NodeDraw, false);
				if (labelled)
					mark(nodeLabel.c_str(), false);
				mark(labels.NodePostRender, true);
			}
			LightManager->OnNodePostRender(node);
			if (profiling())
			{
				Driver->flushCommands();
				mark(labels.NodePostRender, false);
			}
		}
		if (profiling())
		{
			Driver->flushCommands();
			mark(labels.Nodes, false);
		}
	}
	else
	{
		for (u32 i = 0; i < count; ++i)
		{
			prefetchDrawnAhead(list, i);
			drawNode(list[i].Node, filter);
		}
	}

	if (profiling())
	{
		Driver->flushCommands();
		mark(labels.Draw, false);
		mark(labels.Finish, true);
	}

	if (farthestFirst)
		Counters.DrawnTransparent = (s32)count;
	else if (filter)
		Counters.DrawnTransparentFBAM = (s32)count;
	else
		Counters.DrawnTransparentFB = (s32)count;
	if (clear)
		releaseList(list, pass);
	if (LightManager)
		LightManager->OnRenderPassPostRender(pass);

	if (profiling())
	{
		Driver->flushCommands();
		mark(labels.Finish, false);
		mark(labels.Pass, false);
	}
	return count;
}


u32 CSceneManager::drawShadowPass(MaterialFilter filter, bool clear)
{
	beginPass(ESNRP_SHADOW);
	if (LightManager)
		LightManager->OnRenderPassPreRender(ESNRP_SHADOW);
	const u32 count = ShadowNodeList.size();
	drawListNodes(ShadowNodeList, filter, true, true);
	if (count)
		Driver->drawStencilShadow(true, ShadowColor, ShadowColor, ShadowColor, ShadowColor);
	if (clear)
		releaseList(ShadowNodeList, ESNRP_SHADOW);
	if (LightManager)
		LightManager->OnRenderPassPostRender(ESNRP_SHADOW);
	return count;
}


u32 CSceneManager::drawSpecialStatePass(core::array<DefaultNodeEntry>& list, E_SCENE_NODE_RENDER_PASS pass,
	MaterialFilter filter, bool clear)
{
	// Nodes of these passes share their 3D states: the driver may skip setting them again, except
	// where a node brings a texture of its own.
	const s32 skipStates = video::ESP_SKIP_3D_STATES;
	beginPass(pass);
	list.sort();
	Driver->setSpecialParam(skipStates, 0.f);

	const u32 count = list.size();
	if (LightManager)
	{
		LightManager->OnRenderPassPreRender(pass);
		video::ITexture* lastTexture = 0;
		for (u32 i = 0; i < count; ++i)
		{
			prefetchDrawnAhead(list, i);
			ISceneNode* node = list[i].Node;
			LightManager->OnNodePreRender(node);
			video::ITexture* texture = firstTexture(node);
			if (texture != lastTexture)
			{
				Driver->setSpecialParam(skipStates, 0.f);
				lastTexture = texture;
			}
			drawNode(node, filter);
			LightManager->OnNodePostRender(node);
		}
	}
	else
	{
		for (u32 i = 0; i < count; ++i)
		{
			prefetchDrawnAhead(list, i);
			ISceneNode* node = list[i].Node;
			if (firstTexture(node))
				Driver->setSpecialParam(skipStates, 0.f);
			drawNode(node, filter);
			Driver->setSpecialParam(skipStates, 1.f);
		}
	}
	Driver->setSpecialParam(skipStates, 0.f);

	Counters.DrawnTransparent = (s32)count;
	if (clear)
		releaseList(list, pass);
	if (LightManager)
		LightManager->OnRenderPassPostRender(pass);
	return count;
}


u32 CSceneManager::drawPassList(E_SCENE_NODE_RENDER_PASS pass, MaterialFilter filter, bool clear)
{
	// every way of drawing a list (drawPass, drawPassFiltered, drawAll) takes it from its worker first
	waitForSortJobs(pass);
	switch (pass)
	{
	case ESNRP_CAMERA: return drawCameraPass(clear);
	case ESNRP_LIGHT: return drawLightPass();
	case ESNRP_SKY_BOX: return drawWholePerspectivePass(SkyBoxList, pass, clear);
	case ESNRP_PERSPECTIVE: return drawWholePerspectivePass(PerspectiveNodeList, pass, clear);
	case ESNRP_SOLID: return drawSolidPass(filter, clear);
	case ESNRP_TRANSPARENT_FB: return drawProfiledTransparentPass(TransparentFBNodeList, pass, filter, clear);
	case ESNRP_TRANSPARENT: return drawProfiledTransparentPass(TransparentNodeList, pass, filter, clear);
	case ESNRP_TRANSPARENT_OVERLAY_FB:
		return drawNodeList(TransparentOverlayFBNodeList, pass, filter, clear, true,
			&Counters.DrawnTransparentOverlayFB);
	case ESNRP_TRANSPARENT_OVERLAY:
		return drawNodeList(TransparentOverlayNodeList, pass, filter, clear, true,
			&Counters.DrawnTransparentOverlay);
	case ESNRP_TRANSPARENT_EFFECT_FB:
		return drawNodeList(TransparentEffectFBNodeList, pass, filter, clear, true,
			&Counters.DrawnTransparentEffectFB);
	case ESNRP_TRANSPARENT_EFFECT:
		return drawNodeList(TransparentEffectNodeList, pass, filter, clear, true,
			&Counters.DrawnTransparentEffect);
	case ESNRP_SHADOW: return drawShadowPass(filter, clear);
	case ESNRP_PROJECTILES: return drawSpecialStatePass(ProjectilesNodeList, pass, filter, clear);
	case ESNRP_PARTICLES: return drawSpecialStatePass(ParticlesNodeList, pass, filter, clear);
	default: return 0;
	}
}


u32 CSceneManager::drawPass(E_SCENE_NODE_RENDER_PASS pass, bool clear)
{
	sortLists(false, pass);
	return drawPassList(pass, 0, clear);
}


u32 CSceneManager::drawPassFiltered(E_SCENE_NODE_RENDER_PASS pass, MaterialFilter filter, bool clear)
{
	// the passes without materials of their own are not drawn through a filter, nor is any
	// pass without one
	switch (pass)
	{
	case ESNRP_CAMERA:
	case ESNRP_LIGHT:
	case ESNRP_SKY_BOX:
	case ESNRP_PERSPECTIVE:
		return 0;
	default:
		return filter ? drawPassList(pass, filter, clear) : 0;
	}
}


void CSceneManager::drawAll()
{
	if (!Driver)
		return;

	const s32 filteredCount = Counters.DrawnTransparentFBAM;
	Counters = SPassCounters();
	Counters.DrawnTransparentFBAM = filteredCount;

	Driver->setMaterial(video::SMaterial());
	Driver->setTransform(video::ETS_PROJECTION, core::IdentityMatrix);
	Driver->setTransform(video::ETS_VIEW, core::IdentityMatrix);
	Driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
	for (s32 i = video::ETS_COUNT - 1; i >= video::ETS_TEXTURE_0; --i)
		Driver->setTransform((video::E_TRANSFORMATION_STATE)i, core::IdentityMatrix);
	Driver->setAllowZWriteOnTransparent(Parameters.getAttributeAsBool(ALLOW_ZWRITE_ON_TRANSPARENT));

	OnAnimate(os::Timer::getTime());

	// the camera's view decides culling and the distances of the transparent lists
	camWorldPos.set(0, 0, 0);
	if (ActiveCamera)
	{
		ActiveCamera->render();
		camWorldPos = ActiveCamera->getAbsolutePosition();
	}

	OnRegisterSceneNode();

	if (LightManager)
		LightManager->OnPreRender(LightList);

	const E_SCENE_NODE_RENDER_PASS order[] = { ESNRP_CAMERA, ESNRP_LIGHT, ESNRP_SKY_BOX, ESNRP_SOLID,
		ESNRP_SHADOW, ESNRP_TRANSPARENT_FB, ESNRP_TRANSPARENT, ESNRP_TRANSPARENT_OVERLAY_FB,
		ESNRP_TRANSPARENT_OVERLAY, ESNRP_TRANSPARENT_EFFECT_FB, ESNRP_TRANSPARENT_EFFECT,
		ESNRP_PROJECTILES };
	for (E_SCENE_NODE_RENDER_PASS pass : order)
		drawPassList(pass, 0, true);

	if (LightManager)
		LightManager->OnPostRender();

	// drawAll does not draw the perspective and particle lists, yet empties them with the rest so
	// that none grows frame by frame; a list its pass released already keeps the size it held then
	clearLists(0xFFFFFFFF);
	clearDeletionList();
	CurrentRendertime = ESNRP_NONE;
}

} // end namespace scene
} // end namespace irr
