// Scene luminance: measured down to one pixel (init, iterate, finish) and adapted over time.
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
layout(binding = 1) uniform sampler2D Previous;
uniform float Texture0W;
uniform float Texture0H;
uniform float TimeDiff;

// Averages the 3 x 3 source texels under the pixel.
float Average(bool logarithm)
{
    vec2 texel = 1.0 / vec2(max(Texture0W, 1.0), max(Texture0H, 1.0));
    float sum = 0.0;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
        {
            vec3 colour = texture2D(Source, uv + vec2(i, j) * texel).rgb;
            float value = logarithm ? log(dot(colour, vec3(0.299, 0.587, 0.114)) + 0.0001) : colour.r;
            sum += value;
        }
    return sum / 9.0;
}

void main()
{
#if defined(ENTRY_pixelMainInit)
    gl_FragColor = vec4(vec3(Average(true)), 1.0);
#elif defined(ENTRY_pixelMainIterate)
    gl_FragColor = vec4(vec3(Average(false)), 1.0);
#elif defined(ENTRY_pixelMainFinish)
    gl_FragColor = vec4(vec3(exp(Average(false))), 1.0);
#else
    float measured = texture2D(Source, vec2(0.5)).r;
    float previous = texture2D(Previous, vec2(0.5)).r;
    // The first frame (nothing adapted yet) takes the measured value at once.
    float adapted = previous <= 0.0001 ? measured : previous + (measured - previous) * (1.0 - exp(-TimeDiff * 1.5));
    gl_FragColor = vec4(vec3(adapted), 1.0);
#endif
}
#endif
