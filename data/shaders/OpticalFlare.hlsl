// Optical flare: the flare texture in the vertex colour, scaled by the exposure.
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
uniform float Exposure;
uniform sampler2D FlareMap;
varying vec2 uv;
varying vec4 colour;

void main()
{
    vec4 flare = texture2D(FlareMap, uv) * colour;
    gl_FragColor = vec4(flare.rgb * Exposure, flare.a * clamp(Exposure, 0.0, 1.0));
}
#endif
