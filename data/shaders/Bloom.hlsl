// Bloom of the scene and the bright pass.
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
layout(binding = 1) uniform sampler2D Bright;
layout(binding = 2) uniform sampler2D BrightCopy;
uniform float ZoomLevel;

void main()
{
    vec2 at = uv;
    vec3 scene = texture2D(Scene, at).rgb;
    // The glow: the bright pass and its wider neighbourhood.
    vec3 glow = texture2D(Bright, at).rgb;
    vec2 spread = vec2(0.004, 0.005) * ZoomLevel;
    // Eight taps on a ring and eight on a wider one: a soft halo for sixteen reads.
    vec3 inner = vec3(0.0);
    vec3 outer = vec3(0.0);
    for (int i = 0; i < 8; ++i)
    {
        vec2 ring = vec2(cos(float(i) * 0.785398), sin(float(i) * 0.785398)) * spread;
        inner += texture2D(BrightCopy, at + ring * 1.5).rgb;
        outer += texture2D(BrightCopy, at + ring * 3.5).rgb;
    }
    glow += inner * 0.08 + outer * 0.04;
    vec3 colour = scene + glow;
    gl_FragColor = vec4(colour, 1.0);
}
#endif
