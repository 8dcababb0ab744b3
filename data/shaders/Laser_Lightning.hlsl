// Lightning bolt: the bolt texture in the core colour.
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
uniform sampler2D BoltMap;
varying vec2 uv;
varying vec4 colour;

void main()
{
    gl_FragColor = texture2D(BoltMap, uv) * colour;
}
#endif
