// Refraction bubble: the bubble texture's two channels bend the picture behind it; drawn at the
// bubble's alpha.
#ifdef VERTEX_STAGE
uniform mat4 mWorldViewProj;
varying vec2 uv;
varying vec4 colour;

void main()
{
    gl_Position = mWorldViewProj * gl_Vertex;
    uv = gl_MultiTexCoord0.xy;
    colour = gl_Color;
}
#endif

#ifdef PIXEL_STAGE
uniform float BubbleAlpha;
uniform sampler2D BubbleMap;
varying vec2 uv;
varying vec4 colour;

void main()
{
    vec4 bubble = texture2D(BubbleMap, uv);
    vec2 centred = uv * 2.0 - 1.0;
    float edge = clamp(1.0 - dot(centred, centred), 0.0, 1.0);
    gl_FragColor = vec4(bubble.rg * 0.5 + 0.5, 1.0, bubble.a * edge * BubbleAlpha) * colour;
}
#endif
