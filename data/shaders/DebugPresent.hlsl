// Shows the scene target with a faint grid over it, for looking at the chain.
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

void main()
{
    vec2 cell = fract(uv * 16.0);
    float line = step(cell.x, 0.02) + step(cell.y, 0.02);
    gl_FragColor = vec4(texture2D(Scene, uv).rgb + vec3(0.1) * min(line, 1.0), 1.0);
}
#endif
