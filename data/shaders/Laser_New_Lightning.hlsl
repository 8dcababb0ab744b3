// Lightning bolt with a flickering core inside its glow, faded as a whole.
#ifdef VERTEX_STAGE
uniform mat4 WorldViewProjection;
varying vec2 uv;
varying vec4 colour;

void main()
{
    gl_Position = WorldViewProjection * gl_Vertex;
    uv = gl_MultiTexCoord0.xy;
    colour = gl_Color;
}
#endif

#ifdef PIXEL_STAGE
uniform float GlobalTime;
uniform float Fade;
uniform vec4 CoreColor;
uniform vec4 GlowColor;
uniform sampler2D BoltMap;
varying vec2 uv;
varying vec4 colour;

void main()
{
    float bolt = texture2D(BoltMap, uv).a;
    float flicker = 0.75 + 0.25 * sin(GlobalTime * 40.0 + uv.x * 12.0);
    float core = smoothstep(0.6, 1.0, bolt) * flicker;
    vec4 lit = mix(GlowColor * bolt, CoreColor, core);
    gl_FragColor = vec4(lit.rgb * colour.rgb, lit.a * colour.a * Fade);
}
#endif
