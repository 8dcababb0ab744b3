// Bends the scene by the refraction normals (0.5 grey is no bending).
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
layout(binding = 1) uniform sampler2D Normals;

void main()
{
    vec2 bend = (texture2D(Normals, uv).rg - 0.5) * 0.08;
    gl_FragColor = vec4(texture2D(Scene, uv + bend).rgb, 1.0);
}
#endif
