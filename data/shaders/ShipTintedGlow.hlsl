// The glow of a tinted ship: the glow texture's three channels are the three tint layers.
#ifdef VERTEX_STAGE
varying vec2 uv;
varying vec4 colour;

void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    uv = gl_MultiTexCoord0.xy;
    colour = gl_Color;
}
#endif

#ifdef PIXEL_STAGE
uniform vec3 TintLayer1;
uniform vec3 TintLayer2;
uniform vec3 TintLayer3;
uniform sampler2D GlowMap;
varying vec2 uv;
varying vec4 colour;

void main()
{
    vec4 glow = texture2D(GlowMap, uv);
    vec3 tinted = TintLayer1 * glow.r + TintLayer2 * glow.g + TintLayer3 * glow.b;
    gl_FragColor = vec4(tinted * colour.rgb, glow.a * colour.a);
}
#endif
