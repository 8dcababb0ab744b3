// The engine types the records name in their creating operations. The records' wire code needs no engine
// (the fuzz build has none), so their headers only declare these.
#pragma once

namespace irr
{
namespace core
{
template <class T> class dimension2d;
typedef dimension2d<float> dimension2df;
} // namespace core
namespace gui
{
class IGUIFont;
} // namespace gui
namespace video
{
class IVideoDriver;
} // namespace video
namespace scene
{
class ISceneManager;
class ISceneNode;
class ISceneNodeAnimator;
class ILightSceneNode;
class IBillboardTextSceneNode;
class IParticleSystemSceneNode;
class IParticleEmitter;
class IParticleAffector;
} // namespace scene
} // namespace irr
