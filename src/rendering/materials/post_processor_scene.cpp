/*
 * Keeps one pointer for the whole process to the current post processor, which it neither owns nor
 * deletes, and derives from it the scene that shaders read.
 */
#include "rendering/materials/post_processor_scene.h"

#include "rendering/graph_services.h"

namespace rendering
{

namespace
{
PostProcessorScene* postProcessorScene = nullptr;
}

PostProcessorScene* GetPostProcessorScene()
{
    return postProcessorScene;
}

void SetPostProcessorScene(PostProcessorScene* postProcessor)
{
    postProcessorScene = postProcessor;
}

irr::scene::ISceneManager* ShaderSceneManager()
{
    // A post processor whose scene is null falls back as well.
    irr::scene::ISceneManager* scene =
        postProcessorScene != nullptr ? postProcessorScene->GetSceneManager() : nullptr;
    return scene != nullptr ? scene : GraphSceneManager();
}

} // namespace rendering
