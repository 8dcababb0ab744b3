// The sun's surface: its texture stirred by two drifting layers of noise and lit by the sun's colour; in the
// bright pass the surface glows in the second colour.
#ifdef VERTEX_STAGE
uniform mat4 mWorldViewProj;
varying vec2 uv;

void main()
{
    gl_Position = mWorldViewProj * gl_Vertex;
    uv = gl_MultiTexCoord0.xy;
}
#endif

#ifdef PIXEL_STAGE
uniform sampler2D SurfaceMap;
uniform vec4 EColor;
uniform float Time;
uniform float BrightPass;
varying vec2 uv;

float Hash(vec2 p)
{
    return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}

float Noise(vec2 p)
{
    vec2 cell = floor(p);
    vec2 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    float a = Hash(cell);
    float b = Hash(cell + vec2(1.0, 0.0));
    float c = Hash(cell + vec2(0.0, 1.0));
    float d = Hash(cell + vec2(1.0, 1.0));
    return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
}

void main()
{
    float stir = Noise(uv * 12.0 + vec2(Time, -Time * 0.7)) * 0.5 + Noise(uv * 24.0 - vec2(Time * 0.5, Time)) * 0.5;
    vec4 surface = texture2D(SurfaceMap, uv + (stir - 0.5) * 0.02);
    vec3 lit = surface.rgb * EColor.rgb * (0.75 + 0.5 * stir);
    vec3 glow = EColor.rgb * stir;
    gl_FragColor = vec4(mix(lit, glow, clamp(BrightPass, 0.0, 1.0)), 1.0);
}
#endif
