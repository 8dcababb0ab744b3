// What the shader callbacks need of the post processor: the scene it draws, whose camera and lights
// light the objects.
#pragma once

namespace irr::scene
{
class ISceneManager;
}

namespace rendering
{

class PostProcessorScene
{
public:
    virtual ~PostProcessorScene() = default;
    virtual irr::scene::ISceneManager* GetSceneManager() const = 0;
};

// The post processor while one exists: it sets itself when made and null when it goes.
PostProcessorScene* GetPostProcessorScene();
void SetPostProcessorScene(PostProcessorScene* postProcessor);

// The post processor's scene, or the engine's when there is no post processor (the graphics level was
// lowered while the client runs).
irr::scene::ISceneManager* ShaderSceneManager();

} // namespace rendering
