// Screen interference: noisy scan lines tinted by MiscColor at MiscFactor.
#extension GL_ARB_shading_language_420pack : require
#ifdef VERTEX_STAGE
varying vec2 uv;

void main()
{
    gl_Position = vec4(gl_Vertex.xy, 0.0, 1.0);
    // Render targets hold their rows bottom up.
    uv = vec2(gl_MultiTexCoord0.x, 1.0 - gl_MultiTexCoord0.y);
}
#endif

#ifdef PIXEL_STAGE
varying vec2 uv;
layout(binding = 0) uniform sampler2D Scene;
uniform float MiscFactor;
uniform vec4 MiscColor;
uniform float GlobalTime;

void main()
{
    float line = fract(sin(dot(vec2(floor(uv.y * 240.0), GlobalTime), vec2(12.9898, 78.233))) * 43758.5453);
    gl_FragColor = vec4(MiscColor.rgb * line, MiscFactor * 0.3 * MiscColor.a);
}
#endif
