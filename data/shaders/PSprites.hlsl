// Point sprites: particles drawn as screen-facing squares whose size in pixels is the point size times the
// render target's height, shrinking with distance; the glow texture times the vertex colour.
#ifdef VERTEX_STAGE
uniform mat4 mWorldViewProj;
uniform float PSize;
varying vec4 colour;

void main()
{
    gl_Position = mWorldViewProj * gl_Vertex;
    gl_PointSize = PSize / max(gl_Position.w, 0.0001);
    colour = gl_Color;
}
#endif

#ifdef PIXEL_STAGE
uniform sampler2D SpriteMap;
varying vec4 colour;

void main()
{
    gl_FragColor = texture2D(SpriteMap, gl_PointCoord) * colour;
}
#endif
