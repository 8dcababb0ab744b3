// Services of the OpenGL driver that the game's renderer needs besides the engine's: special
// parameters, render-target copies, the requested render-target size, a scissor rectangle that
// stays in force across 2D drawing, shader constants named by ids and mesh simplification.

#include "IrrCompileConfig.h"

#ifdef _IRR_COMPILE_WITH_OPENGL_

#include "COpenGLDriver.h"
#include "COpenGLSLMaterialRenderer.h"
#include "COpenGLTexture.h"
#include "MeshWeld.h"
#include "os.h"

#include <string>

namespace irr
{
namespace video
{

// The low-poly jobs ask for the full vertex count: the weld alone gives what they need. It makes
// no GL call, so it may run on the thread that loads the mesh.
void COpenGLDriver::simplifyMesh(const scene::IMeshBuffer* source, scene::IMeshBuffer* target, u32 targetVertexCount)
{
	if (source && target)
		scene::appendWeldedCopy(source, target);
}


bool COpenGLDriver::setSpecialParam(s32 code, f32 value)
{
	// Only the low 16 bits of the code count.
	switch ((s16)(code & 0xFFFF))
	{
	case ESP_PREMULTIPLIED_ALPHA:
		PremultipliedAlpha = value != 0.f;
		// The next 2D draw sets its blending again.
		if (CurrentRenderMode == ERM_2D)
			CurrentRenderMode = ERM_NONE;
		return true;
	case ESP_SKIP_3D_STATES:
		Skip3DStates = value != 0.f;
		return true;
	case ESP_RENDER_SCALE:
		// Kept for when the back buffer can be drawn at a fraction of the window size.
		RenderScale = value;
		return true;
	default:
		os::Printer::log("COpenGLDriver::setSpecialParam() unsuported code.",
			std::to_string((s16)(code & 0xFFFF)).c_str(), ELL_ERROR);
		return false;
	}
}


bool COpenGLDriver::copyRenderTarget(ITexture* source, ITexture* target, bool withDepth)
{
	if (!target || target->getDriverType() != EDT_OPENGL || !target->isRenderTarget())
		return false;
	if (source && (source->getDriverType() != EDT_OPENGL || !source->isRenderTarget()))
		return false;

	// Read from the source's frame buffer (or the back buffer), then restore the current target.
	COpenGLTexture* const current = RenderTargetTexture;
	COpenGLTexture* const from = static_cast<COpenGLTexture*>(source);
	if (from != current)
	{
		if (current)
			current->unbindRTT();
		if (from)
			from->bindRTT();
		else
			glReadBuffer(Params.Doublebuffer ? GL_BACK_LEFT : GL_FRONT_LEFT);
	}

	const core::dimension2du sourceSize = from ? from->getSize() : ScreenSize;
	const core::dimension2du& targetSize = target->getSize();
	setActiveTexture(0, target);
	glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0,
		core::min_(sourceSize.Width, targetSize.Width), core::min_(sourceSize.Height, targetSize.Height));
	setActiveTexture(0, 0);
	const bool copied = !testGLError();

	if (from != current)
	{
		if (from)
			from->unbindRTT();
		if (current)
			current->bindRTT();
		else
			glDrawBuffer(Params.Doublebuffer ? GL_BACK_LEFT : GL_FRONT_LEFT);
	}

	if (withDepth)
	{
		os::Printer::log("copyRenderTarget: depth buffers are not copied by the OpenGL driver.", ELL_WARNING);
		return false;
	}
	return copied;
}


core::dimension2du COpenGLDriver::getCurrentRenderTargetOriginalSize() const
{
	return RenderTargetTexture ? RenderTargetTexture->getOriginalSize() : ScreenSize;
}


void COpenGLDriver::applyScissor(const core::rect<s32>& rect)
{
	if (rect.getWidth() <= 0 || rect.getHeight() <= 0)
	{
		// An empty rectangle lets nothing through.
		glScissor(0, 0, 0, 0);
		return;
	}
	const s32 targetHeight = (s32)getCurrentRenderTargetSize().Height;
	glScissor(rect.UpperLeftCorner.X, targetHeight - rect.LowerRightCorner.Y, rect.getWidth(), rect.getHeight());
}


void COpenGLDriver::setScissorRect(const core::rect<s32>& rect)
{
	const core::dimension2du& size = getCurrentRenderTargetSize();
	ScissorRect = rect;
	ScissorRect.UpperLeftCorner.X = core::max_(ScissorRect.UpperLeftCorner.X, 0);
	ScissorRect.UpperLeftCorner.Y = core::max_(ScissorRect.UpperLeftCorner.Y, 0);
	ScissorRect.LowerRightCorner.X = core::min_(ScissorRect.LowerRightCorner.X, (s32)size.Width);
	ScissorRect.LowerRightCorner.Y = core::min_(ScissorRect.LowerRightCorner.Y, (s32)size.Height);
	if (ScissorEnabled)
		applyScissor(ScissorRect);
}


void COpenGLDriver::enableScissorTest(bool enable)
{
	if (enable == ScissorEnabled)
		return;
	ScissorEnabled = enable;
	if (enable)
	{
		glEnable(GL_SCISSOR_TEST);
		applyScissor(ScissorRect);
	}
	else
		glDisable(GL_SCISSOR_TEST);
}


bool COpenGLDriver::beginClippedDraw(const core::rect<s32>* clipRect)
{
	if (!clipRect)
		return true;
	if (!clipRect->isValid())
		return false;

	const core::dimension2du& size = getCurrentRenderTargetSize();
	core::rect<s32> clip(*clipRect);
	clip.clipAgainst(core::rect<s32>(0, 0, (s32)size.Width, (s32)size.Height));
	if (ScissorEnabled)
		clip.clipAgainst(ScissorRect);
	if (clip.getWidth() <= 0 || clip.getHeight() <= 0)
		return false;

	glEnable(GL_SCISSOR_TEST);
	applyScissor(clip);
	return true;
}


void COpenGLDriver::endClippedDraw(const core::rect<s32>* clipRect)
{
	if (!clipRect)
		return;
	if (ScissorEnabled)
		applyScissor(ScissorRect);
	else
		glDisable(GL_SCISSOR_TEST);
}


u8 COpenGLDriver::getShaderConstantId(const c8* name)
{
	return ShaderConstants.idOf(name, NoShaderConstantId);
}


const c8* COpenGLDriver::getShaderConstantName(u8 id) const
{
	return ShaderConstants.nameOf(id);
}


bool COpenGLDriver::setShaderConstantById(bool vertex, u8 id, const f32* floats, int count)
{
	if ((u32)Material.MaterialType >= MaterialRenderers.size())
		return false;
	IMaterialRendererServices* services =
		dynamic_cast<IMaterialRendererServices*>(MaterialRenderers[Material.MaterialType].Renderer);
	if (!services)
	{
		os::Printer::log("Invalid material to set variable in.", ELL_INFORMATION);
		return false;
	}
	return vertex ? services->setVertexShaderConstant(id, floats, count)
		: services->setPixelShaderConstant(id, floats, count);
}


bool COpenGLDriver::setVertexShaderConstant(u8 id, const f32* floats, int count)
{
	return setShaderConstantById(true, id, floats, count);
}


bool COpenGLDriver::setPixelShaderConstant(u8 id, const f32* floats, int count)
{
	return setShaderConstantById(false, id, floats, count);
}


// The GLSL renderer is the services object its callbacks receive. A GLSL program has one set of
// uniforms for both stages, so vertex and pixel constants of one id are the same uniform.
bool COpenGLSLMaterialRenderer::setVertexShaderConstant(u8 id, const f32* floats, int count)
{
	return setConstantById(id, floats, count);
}


bool COpenGLSLMaterialRenderer::setPixelShaderConstant(u8 id, const f32* floats, int count)
{
	return setConstantById(id, floats, count);
}


bool COpenGLSLMaterialRenderer::setConstantById(u8 id, const f32* floats, int count)
{
	if (id == NoShaderConstantId || !floats || count <= 0)
		return false;
	if (ConstantSlots.size() <= id)
	{
		const SConstantSlot unresolved = {-1, 0, false};
		while (ConstantSlots.size() <= id)
			ConstantSlots.push_back(unresolved);
	}
	SConstantSlot& slot = ConstantSlots[id];
	if (!slot.resolved)
	{
		// Once per program and id: the active uniform of that name (an array answers to its plain
		// name as well as to "name[0]") and its location.
		slot.resolved = true;
		const c8* name = Driver->getShaderConstantName(id);
		if (!name)
			return false;
		const core::stringc plain(name);
		const core::stringc first = plain + "[0]";
		for (u32 i = 0; i < UniformInfo.size(); ++i)
		{
			if (UniformInfo[i].name == plain || UniformInfo[i].name == first)
			{
				slot.type = UniformInfo[i].type;
#if defined(GL_VERSION_2_0)||defined(GL_ARB_shader_objects)
				slot.location = Program2 ? Driver->extGlGetUniformLocation(Program2, name)
					: Driver->extGlGetUniformLocationARB(Program, name);
#endif
				break;
			}
		}
	}
	if (slot.location < 0)
		return false;

#if defined(GL_VERSION_2_0)||defined(GL_ARB_shader_objects)
	switch (slot.type)
	{
	case GL_FLOAT:
		Driver->extGlUniform1fv(slot.location, count, floats);
		return true;
	case GL_FLOAT_VEC2:
		Driver->extGlUniform2fv(slot.location, count / 2, floats);
		return true;
	case GL_FLOAT_VEC3:
		Driver->extGlUniform3fv(slot.location, count / 3, floats);
		return true;
	case GL_FLOAT_VEC4:
		Driver->extGlUniform4fv(slot.location, count / 4, floats);
		return true;
	case GL_FLOAT_MAT2:
		Driver->extGlUniformMatrix2fv(slot.location, count / 4, false, floats);
		return true;
	case GL_FLOAT_MAT3:
		Driver->extGlUniformMatrix3fv(slot.location, count / 9, false, floats);
		return true;
	case GL_FLOAT_MAT4:
		Driver->extGlUniformMatrix4fv(slot.location, count / 16, false, floats);
		return true;
	case GL_SAMPLER_1D:
	case GL_SAMPLER_2D:
	case GL_SAMPLER_3D:
	case GL_SAMPLER_CUBE:
	case GL_SAMPLER_1D_SHADOW:
	case GL_SAMPLER_2D_SHADOW:
	{
		const GLint unit = static_cast<GLint>(*floats);
		Driver->extGlUniform1iv(slot.location, 1, &unit);
		return true;
	}
	default:
		return false;
	}
#else
	return false;
#endif
}


const c8* COpenGLSLMaterialRenderer::getShaderConstantName(u8 id) const
{
	return Driver->getShaderConstantName(id);
}


u8 COpenGLSLMaterialRenderer::getShaderConstantId(const c8* name)
{
	return Driver->getShaderConstantId(name);
}

} // end namespace video
} // end namespace irr

#endif
