// The hyperspace warp: the scene pulled towards the centre by MiscFactor.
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

void main()
{
    vec2 centred = uv - 0.5;
    float pull = MiscFactor * dot(centred, centred);
    gl_FragColor = vec4(texture2D(Scene, 0.5 + centred * (1.0 - pull)).rgb, 1.0);
}
#endif
