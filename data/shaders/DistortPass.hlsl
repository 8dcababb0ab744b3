// The scene shifted by the distortion target.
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
layout(binding = 1) uniform sampler2D Distortion;
layout(binding = 2) uniform sampler2D Bump;
uniform float GlobalTime;

void main()
{
    vec2 wobble = texture2D(Bump, uv * 6.0 + vec2(GlobalTime * 0.05, 0.0)).rg - 0.5;
    vec2 at = uv + wobble * texture2D(Distortion, uv).a * 0.1;
    vec3 scene = texture2D(Scene, at).rgb;
    gl_FragColor = vec4(scene, 1.0);
}
#endif
