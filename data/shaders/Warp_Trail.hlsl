// Warp trail: the trail texture scrolling back along the trail.
#ifdef VERTEX_STAGE
uniform mat4 WorldViewProjection;
varying vec2 uv;
varying vec4 colour;

void main()
{
    gl_Position = WorldViewProjection * gl_Vertex;
    uv = gl_MultiTexCoord0.xy;
    colour = gl_Color;
}
#endif

#ifdef PIXEL_STAGE
uniform float GlobalTime;
uniform sampler2D TrailMap;
varying vec2 uv;
varying vec4 colour;

void main()
{
    vec4 trail = texture2D(TrailMap, vec2(uv.x + GlobalTime * 0.75, uv.y)) * colour;
    gl_FragColor = vec4(trail.rgb, trail.a * (1.0 - uv.x));
}
#endif
