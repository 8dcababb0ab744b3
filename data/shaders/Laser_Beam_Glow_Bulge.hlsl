// Beam glow and its bulge, one entry point each.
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
uniform sampler2D GlowMap;
varying vec2 uv;
varying vec4 colour;

#ifdef ENTRY_laser_glow_fragment
// The glow along the beam, breathing slowly.
void main()
{
    float breath = 0.85 + 0.15 * sin(GlobalTime * 5.0);
    vec4 glow = texture2D(GlowMap, uv) * colour;
    gl_FragColor = vec4(glow.rgb * vec3(1.0) * breath, glow.a);
}
#endif

#ifdef ENTRY_laser_bulge_fragment
// The bulge where the beam leaves the muzzle: a swelling ring that runs outward.
void main()
{
    vec2 centred = uv * 2.0 - 1.0;
    float ring = fract(length(centred) - GlobalTime * 0.5 * 5.0);
    vec4 glow = texture2D(GlowMap, uv) * colour;
    gl_FragColor = vec4(glow.rgb * vec3(1.0) * (0.6 + 0.4 * ring), glow.a * (1.0 - ring * 0.5));
}
#endif
#endif
