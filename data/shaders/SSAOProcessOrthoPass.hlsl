// Ambient occlusion from the normal-and-depth target under the orthographic camera.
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
layout(binding = 0) uniform sampler2D NormalDepth;
layout(binding = 1) uniform sampler2D Noise;

void main()
{
    vec4 centre = texture2D(NormalDepth, uv);
    if (centre.a <= 0.0)
    {
        gl_FragColor = vec4(1.0);
        return;
    }
    vec3 normal = centre.xyz * 2.0 - 1.0;
    vec2 noise = texture2D(Noise, uv * 64.0).rg * 2.0 - 1.0;
    float radius = 0.01;
    float occlusion = 0.0;
    for (int i = 0; i < 8; ++i)
    {
        float angle = float(i) * 0.785398 + noise.x * 3.14159;
        vec2 offset = vec2(cos(angle), sin(angle)) * radius * (0.5 + 0.5 * float(i) / 8.0);
        vec4 sample = texture2D(NormalDepth, uv + offset);
        float nearer = centre.a - sample.a;
        occlusion += sample.a > 0.0 && nearer > 0.001 && nearer < 0.05 ? 1.0 : 0.0;
    }
    gl_FragColor = vec4(vec3(1.0 - occlusion / 8.0 * 0.6), 1.0);
}
#endif
