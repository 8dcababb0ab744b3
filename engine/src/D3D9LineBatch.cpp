// The Direct3D 9 driver's 2D line batch: lines queued by draw2DLineBatched and the polygons of
// draw2DPolygonBatched are drawn with one call per 5000 lines.

#include "IrrCompileConfig.h"

#ifdef _IRR_COMPILE_WITH_DIRECT3D_9_

#include "CD3D9Driver.h"

#include <cmath>

namespace irr
{
namespace video
{

// Line n takes elements 2n and 2n+1 of LineBatch, both in the same colour; nothing reaches the
// device until a flush.
void CD3D9Driver::queue2DLine(const core::position2df& start, const core::position2df& end, SColor color)
{
	// A full batch is drawn first, since the pair written next would otherwise start at
	// LINE_BATCH_SIZE * 2, past the last slot.
	if (LineBatchCount == LINE_BATCH_SIZE)
		flush2DLineBatch();
	S3DVertex* vertices = &LineBatch[LineBatchCount * 2];
	vertices[0] = S3DVertex(start.X, start.Y, 0.f, 0.f, 0.f, 0.f, color, 0.f, 0.f);
	vertices[1] = S3DVertex(end.X, end.Y, 0.f, 0.f, 0.f, 0.f, color, 0.f, 0.f);
	++LineBatchCount;
}


void CD3D9Driver::draw2DLineBatched(const core::position2d<s32>& start, const core::position2d<s32>& end,
		SColor color)
{
	queue2DLine(core::position2df((f32)start.X, (f32)start.Y), core::position2df((f32)end.X, (f32)end.Y), color);
}


void CD3D9Driver::flush2DLineBatch()
{
	// With nothing queued, no render state is touched.
	if (LineBatchCount == 0)
		return;
	// The lines are opaque whatever their colours' alpha.
	setRenderStates2DMode(false, false, false);
	unbindTextureStage(0);
	if (AntiAliasSamples != 0 && Material.AntiAliasing != EAAM_OFF)
	{
		if (Material.AntiAliasing & (EAAM_SIMPLE | EAAM_QUALITY))
			DeviceManager->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, TRUE);
		if (Material.AntiAliasing & EAAM_LINE_SMOOTH)
			DeviceManager->SetRenderState(D3DRS_ANTIALIASEDLINEENABLE, TRUE);
	}
	setVertexShader(EVT_STANDARD);
	DeviceManager->DrawPrimitiveUP(D3DPT_LINELIST, LineBatchCount, LineBatch.const_pointer(), sizeof(S3DVertex));
	// DrawPrimitiveUP has taken its copy of the vertices by the time it returns, so the array can
	// be refilled from the start at once.
	LineBatchCount = 0;
}


void CD3D9Driver::draw2DPolygon(core::position2d<s32> center, f32 radius, SColor color, s32 vertexCount)
{
	if (vertexCount < 8)
	{
		CNullDriver::draw2DPolygon(center, radius, color, vertexCount);
		return;
	}
	// Lines queued earlier are drawn before the polygon, and the second flush puts the polygon
	// itself on the device before returning.
	flush2DLineBatch();
	draw2DPolygonBatched(center, radius, color, vertexCount);
	flush2DLineBatch();
}


void CD3D9Driver::draw2DPolygonBatched(core::position2d<s32> center, f32 radius, SColor color, s32 vertexCount)
{
	if (vertexCount < 2)
		return;
	const f32 step = 1.f / vertexCount;
	core::position2df first, previous;
	for (s32 i = 0; i < vertexCount; ++i)
	{
		// Points start at +Y and turn towards +X. With 8 vertices, radius 10 and centre (100,
		// 100), point 0 is (99.5, 109.5); point 2 has angle 0.25 * 6.2831855, about 1.571, and
		// lands at (109.5, 99.5).
		const f32 angle = i * step * 6.2831855f;
		const core::position2df point(center.X + std::sin(angle) * radius - 0.5f,
				center.Y + std::cos(angle) * radius - 0.5f);
		// Point 0 is only remembered. A later point that coincides with its predecessor queues no
		// line, so a zero radius leaves just the closing one.
		if (i == 0)
			first = point;
		else if (std::fabs(point.X - previous.X) > 0.000001f || std::fabs(point.Y - previous.Y) > 0.000001f)
			queue2DLine(previous, point, color);
		previous = point;
	}
	queue2DLine(previous, first, color);
}

} // end namespace video
} // end namespace irr

#endif // _IRR_COMPILE_WITH_DIRECT3D_9_
