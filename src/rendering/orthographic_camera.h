// The camera of the main view when the view is orthographic: it looks like the engine's camera node in
// everything that concerns the view, but projects orthographically, and the visible area grows with the
// camera's height measured along its tilted view axis. Whoever moves or tilts it recomputes the projection
// (the game view does so every frame by setting the aspect ratio). Main thread only.
#pragma once

#include <ICameraSceneNode.h>
#include <SViewFrustum.h>

namespace irr::scene
{

class COrthCameraSceneNode : public ICameraSceneNode
{
public:
    // The orthographic view's height is the camera's height along the view axis times this.
    static constexpr f32 kHeightFactor = 0.8235294f;

    COrthCameraSceneNode(ISceneNode* parent, ISceneManager* manager, s32 id,
                         const core::vector3df& position = core::vector3df(0, 0, 0),
                         const core::vector3df& lookAt = core::vector3df(0, 0, 100));

    void OnRegisterSceneNode() override;
    void render() override;
    const core::aabbox3d<f32>& getBoundingBox() const override;
    void setRotation(const core::vector3df& rotation) override;
    ESCENE_NODE_TYPE getType() const override { return ESNT_CAMERA; }
    ISceneNode* clone(ISceneNode* newParent = 0, ISceneManager* newManager = 0) override;
    void serializeAttributes(io::IAttributes* out,
                             io::SAttributeReadWriteOptions* options = 0) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = 0) override;

    void setProjectionMatrix(const core::matrix4& projection, bool isOrthogonal = false) override;
    const core::matrix4& getProjectionMatrix() const override;
    const core::matrix4& getViewMatrix() const override;
    void setViewMatrixAffector(const core::matrix4& affector) override;
    const core::matrix4& getViewMatrixAffector() const override;
    bool OnEvent(const SEvent& event) override;
    void setTarget(const core::vector3df& position) override;
    const core::vector3df& getTarget() const override;
    void setUpVector(const core::vector3df& up) override;
    const core::vector3df& getUpVector() const override;
    f32 getNearValue() const override { return ZNear; }
    f32 getFarValue() const override { return ZFar; }
    f32 getAspectRatio() const override { return Aspect; }
    f32 getFOV() const override { return Fovy; }
    core::vector3df getProjectionOffset() const override { return ProjectionOffset; }
    void setProjectionOffset(const core::vector3df& offset) override;
    void setNearValue(f32 zn) override;
    void setFarValue(f32 zf) override;
    void setAspectRatio(f32 aspect) override;
    void setFOV(f32 fovy) override;
    const SViewFrustum* getViewFrustum() const override { return &ViewArea; }
    void setInputReceiverEnabled(bool enabled) override { InputReceiverEnabled = enabled; }
    bool isInputReceiverEnabled() const override { return InputReceiverEnabled; }
    void bindTargetAndRotation(bool bound) override { TargetAndRotationAreBound = bound; }
    bool getTargetAndRotationBinding() const override { return TargetAndRotationAreBound; }
    // Box against box is exact while the view volume is an upright box.
    bool canCullByBox() const override { return isUntilted(); }
    bool isUntilted() const override;

    // The tilt about the x axis in degrees; the projection follows at its next recomputation.
    f32 getPitch() const { return Pitch; }
    void setPitch(f32 degrees) { Pitch = degrees; }

private:
    void recalculateProjectionMatrix();
    void recalculateViewArea();

    f32 Pitch = 0.f;
    core::vector3df Target;
    core::vector3df UpVector{0.f, 1.f, 0.f};
    core::vector3df ProjectionOffset;
    f32 Fovy = 1.2566371f;
    f32 Aspect = 4.f / 3.f;
    f32 ZNear = 1.f;
    f32 ZFar = 3000.f;
    SViewFrustum ViewArea;
    core::matrix4 Affector;
    bool InputReceiverEnabled = true;
    bool TargetAndRotationAreBound = false;
};

} // namespace irr::scene
