// Horizontal Gaussian blur of layer 0.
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
layout(binding = 0) uniform sampler2D Source;
uniform float Texture0W;

void main()
{
    float texel = 1.0 / max(Texture0W, 1.0);
    vec4 sum = texture2D(Source, uv) * 0.2270270;
    const float offsets[4] = float[4](1.3846153, 3.2307692, 5.0, 7.0);
    const float weights[4] = float[4](0.3162162, 0.0702702, 0.02, 0.005);
    for (int i = 0; i < 4; ++i)
    {
        vec2 step = vec2(1.0, 0.0) * offsets[i] * texel;
        sum += (texture2D(Source, uv + step) + texture2D(Source, uv - step)) * weights[i];
    }
    gl_FragColor = sum;
}
#endif
