// Beam core: the core texture in the core colour, brightest along the middle.
#ifdef VERTEX_STAGE
uniform mat4 WorldViewProjection;
uniform vec4 MaterialDiffuse;
varying vec2 uv;
varying vec4 colour;

void main()
{
    gl_Position = WorldViewProjection * gl_Vertex;
    uv = gl_MultiTexCoord0.xy;
    colour = gl_Color * MaterialDiffuse;
}
#endif

#ifdef PIXEL_STAGE
uniform sampler2D CoreMap;
varying vec2 uv;
varying vec4 colour;

void main()
{
    float middle = 1.0 - abs(uv.y * 2.0 - 1.0);
    vec4 core = texture2D(CoreMap, uv) * colour;
    gl_FragColor = vec4(core.rgb * (0.5 + middle), core.a);
}
#endif
