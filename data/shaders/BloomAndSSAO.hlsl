// Bloom of the scene and the bright pass, darkened by the ambient occlusion.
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
layout(binding = 3) uniform sampler2D Occlusion;
uniform float ZoomLevel;

void main()
{
    vec2 at = uv;
    vec3 scene = texture2D(Scene, at).rgb;
    // The glow: the bright pass and its wider neighbourhood.
    vec3 glow = texture2D(Bright, at).rgb;
    vec2 spread = vec2(0.004, 0.005) * ZoomLevel;
    for (int i = -3; i <= 3; ++i)
        for (int j = -3; j <= 3; ++j)
            glow += texture2D(BrightCopy, at + vec2(i, j) * spread).rgb * 0.03;
    scene *= texture2D(Occlusion, uv).r;
    vec3 colour = scene + glow;
    gl_FragColor = vec4(colour, 1.0);
}
#endif
