/*
 * Implements a camera node whose orthographic view widens as the camera moves back along its
 * tilted axis. The lens setters store their value and rebuild the projection at once from
 * position, pitch and aspect ratio. The view matrix is built only in render(), which then derives
 * the view volume from both matrices and hands them to the driver. A new position or pitch
 * therefore waits for the next projection rebuild, while a new target, up vector or affector shows
 * at the next render().
 */
#include "rendering/orthographic_camera.h"

#include <IAttributes.h>
#include <ISceneManager.h>
#include <ISceneNodeAnimator.h>
#include <IVideoDriver.h>

#include <cmath>

namespace irr::scene
{

namespace
{
constexpr double kDegreesToRadians = 0.017453292519943295;
// Up vectors this close to the view direction are nudged.
constexpr f32 kParallelLow = 0.999999f;
// The upper bound lies above 1 because rounding can lift the dot product of two unit vectors
// slightly past 1.
constexpr f32 kParallelHigh = 1.000001f;
constexpr f32 kUntiltedDegrees = 0.01f;
} // namespace

COrthCameraSceneNode::COrthCameraSceneNode(ISceneNode* parent, ISceneManager* manager, s32 id,
                                           const core::vector3df& position, const core::vector3df& lookAt)
    : ICameraSceneNode(parent, manager, id, position), Target(lookAt)
{
    IsOrthogonal = true;
    if (const video::IVideoDriver* driver = manager != nullptr ? manager->getVideoDriver() : nullptr)
    {
        // Without a driver, or with a zero screen height, the default 4:3 ratio stays. The casts
        // precede the division so that the fraction survives: 1920 by 1080 gives about 1.78.
        const core::dimension2du size = driver->getScreenSize();
        if (size.Height != 0)
            Aspect = static_cast<f32>(size.Width) / static_cast<f32>(size.Height);
    }
    // The projection comes first because the view volume is computed from it.
    recalculateProjectionMatrix();
    recalculateViewArea();
}

void COrthCameraSceneNode::recalculateProjectionMatrix()
{
    const double pitch = -static_cast<double>(Pitch) * kDegreesToRadians;
    const core::vector3df& at = getPosition();
    // Projects the position, taken relative to the parent, onto the tilted view axis. With Pitch 0
    // and Z = 100 the view is 82.35 units high and, at 4:3, 109.8 wide. With Pitch 30, Y = -50 and
    // Z = 86.6 the sum is 75 + 25 = 100, so the height is the same.
    const f32 height = static_cast<f32>(std::cos(pitch) * at.Z + std::sin(pitch) * at.Y) * kHeightFactor;
    const f32 width = Aspect * height;
    core::matrix4 ortho;
    ortho.buildProjectionMatrixOrthoLH(width, height, ZNear, ZFar);
    core::matrix4 offset;
    offset.setTranslation(ProjectionOffset);
    // The right-hand matrix acts first, so the offset shifts the already projected picture. It
    // counts in the -1 to 1 view range: an X offset of 1 moves the picture by half the view's
    // width.
    ViewArea.getTransform(video::ETS_PROJECTION) = offset * ortho;
}

void COrthCameraSceneNode::recalculateViewArea()
{
    ViewArea.cameraPosition = getAbsolutePosition();
    // Left uninitialised because the product below overwrites every element.
    core::matrix4 product(core::matrix4::EM4CONST_NOTHING);
    product.setbyproduct_nocheck(ViewArea.getTransform(video::ETS_PROJECTION),
                                 ViewArea.getTransform(video::ETS_VIEW));
    ViewArea.setFrom(product);
}

void COrthCameraSceneNode::OnRegisterSceneNode()
{
    // Only the active camera joins the camera pass, so an inactive one cannot overwrite the
    // driver's matrices. The base call still lets its children register.
    if (SceneManager->getActiveCamera() == this)
        SceneManager->registerNodeForRendering(this, ESNRP_CAMERA, 0.f);
    ISceneNode::OnRegisterSceneNode();
}

void COrthCameraSceneNode::render()
{
    const core::vector3df position = getAbsolutePosition();
    core::vector3df direction = Target - position;
    direction.normalize();
    core::vector3df up = UpVector;
    up.normalize();
    // An up vector parallel to the view direction gives no sideways axis for the look-at matrix.
    // With up (0, 1, 0) and a view straight along y, the value is 1 and up becomes (0.5, 1, 0).
    // Only the local copy changes, not UpVector.
    const f32 along = std::fabs(direction.dotProduct(up));
    if (along >= kParallelLow && along <= kParallelHigh)
        up.X += 0.5f;

    core::matrix4& view = ViewArea.getTransform(video::ETS_VIEW);
    view.buildCameraLookAtMatrixLH(position, Target, up);
    // The affector acts on world positions before the look-at matrix does. The view volume must be
    // recomputed after this step to include it.
    view *= Affector;
    recalculateViewArea();

    if (video::IVideoDriver* driver = SceneManager->getVideoDriver())
    {
        driver->setTransform(video::ETS_PROJECTION, ViewArea.getTransform(video::ETS_PROJECTION));
        driver->setTransform(video::ETS_VIEW, view);
    }
}

const core::aabbox3d<f32>& COrthCameraSceneNode::getBoundingBox() const
{
    return ViewArea.getBoundingBox();
}

void COrthCameraSceneNode::setRotation(const core::vector3df& rotation)
{
    // When bound, the target moves to a point one unit ahead of the camera in the new direction,
    // so its former distance is lost.
    if (TargetAndRotationAreBound)
        Target = getAbsolutePosition() + rotation.rotationToDirection();
    ISceneNode::setRotation(rotation);
}

ISceneNode* COrthCameraSceneNode::clone(ISceneNode* newParent, ISceneManager* newManager)
{
    ISceneNode* parent = newParent != nullptr ? newParent : Parent;
    ISceneManager* manager = newManager != nullptr ? newManager : SceneManager;
    auto* copy = new COrthCameraSceneNode(parent, manager, ID, RelativeTranslation, Target);
    copy->ISceneNode::cloneMembers(this, manager);
    // A given parent holds its own reference, so the creation reference is dropped here. Without
    // one, the copy hangs under this camera's parent and the creation reference passes to the
    // caller.
    if (newParent != nullptr)
        copy->drop();
    return copy;
}

void COrthCameraSceneNode::serializeAttributes(io::IAttributes* out,
                                               io::SAttributeReadWriteOptions* options) const
{
    ICameraSceneNode::serializeAttributes(out, options);
    if (out == nullptr)
        return;
    out->addVector3d("Target", Target);
    out->addVector3d("UpVector", UpVector);
    out->addFloat("Fovy", Fovy);
    out->addFloat("Aspect", Aspect);
    out->addFloat("ZNear", ZNear);
    out->addFloat("ZFar", ZFar);
    out->addBool("Binding", TargetAndRotationAreBound);
}

void COrthCameraSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    ICameraSceneNode::deserializeAttributes(in, options);
    if (in == nullptr)
        return;
    // The attribute names must match those written by serializeAttributes.
    Target = in->getAttributeAsVector3d("Target");
    UpVector = in->getAttributeAsVector3d("UpVector");
    Fovy = in->getAttributeAsFloat("Fovy");
    Aspect = in->getAttributeAsFloat("Aspect");
    ZNear = in->getAttributeAsFloat("ZNear");
    ZFar = in->getAttributeAsFloat("ZFar");
    TargetAndRotationAreBound = in->getAttributeAsBool("Binding");
    // Aspect, ZNear and ZFar feed the projection, so it is rebuilt before the view volume that
    // depends on it.
    recalculateProjectionMatrix();
    recalculateViewArea();
}

void COrthCameraSceneNode::setProjectionMatrix(const core::matrix4& projection, bool isOrthogonal)
{
    IsOrthogonal = isOrthogonal;
    // The given matrix holds only until a setter such as setAspectRatio or setNearValue rebuilds
    // the projection over it.
    ViewArea.getTransform(video::ETS_PROJECTION) = projection;
}

const core::matrix4& COrthCameraSceneNode::getProjectionMatrix() const
{
    return ViewArea.getTransform(video::ETS_PROJECTION);
}

const core::matrix4& COrthCameraSceneNode::getViewMatrix() const
{
    return ViewArea.getTransform(video::ETS_VIEW);
}

void COrthCameraSceneNode::setViewMatrixAffector(const core::matrix4& affector)
{
    Affector = affector;
}

const core::matrix4& COrthCameraSceneNode::getViewMatrixAffector() const
{
    return Affector;
}

bool COrthCameraSceneNode::OnEvent(const SEvent& event)
{
    if (!InputReceiverEnabled)
        return false;
    // Animators are asked in list order, and the first that consumes the event ends the search.
    for (ISceneNodeAnimator* animator : Animators)
        if (animator->isEventReceiverEnabled() && animator->OnEvent(event))
            return true;
    return false;
}

void COrthCameraSceneNode::setTarget(const core::vector3df& position)
{
    Target = position;
    // Calls the base version on purpose: this class's setRotation would replace the target just
    // stored with a point one unit away.
    if (TargetAndRotationAreBound)
        ISceneNode::setRotation((Target - getAbsolutePosition()).getHorizontalAngle());
}

const core::vector3df& COrthCameraSceneNode::getTarget() const
{
    return Target;
}

void COrthCameraSceneNode::setUpVector(const core::vector3df& up)
{
    UpVector = up;
}

const core::vector3df& COrthCameraSceneNode::getUpVector() const
{
    return UpVector;
}

void COrthCameraSceneNode::setProjectionOffset(const core::vector3df& offset)
{
    ProjectionOffset = offset;
    recalculateProjectionMatrix();
}

void COrthCameraSceneNode::setNearValue(f32 zn)
{
    ZNear = zn;
    recalculateProjectionMatrix();
}

void COrthCameraSceneNode::setFarValue(f32 zf)
{
    ZFar = zf;
    recalculateProjectionMatrix();
}

void COrthCameraSceneNode::setAspectRatio(f32 aspect)
{
    Aspect = aspect;
    recalculateProjectionMatrix();
}

void COrthCameraSceneNode::setFOV(f32 fovy)
{
    Fovy = fovy;
    recalculateProjectionMatrix();
}

bool COrthCameraSceneNode::isUntilted() const
{
    // Accepts a tilt of up to 0.01 degrees either way. canCullByBox relies on this, so a wider
    // tolerance would also allow box culling for a visibly tilted volume.
    return std::fabs(Pitch) <= kUntiltedDegrees;
}

} // namespace irr::scene
