// Beam core: the ribbon in its vertex colours (core along the middle, glow at the sides, black at the
// edges), drawn untextured and added to the picture.
#ifdef VERTEX_STAGE
uniform mat4 WorldViewProjection;
uniform vec4 MaterialDiffuse;
varying vec4 colour;

void main()
{
    gl_Position = WorldViewProjection * gl_Vertex;
    colour = gl_Color * MaterialDiffuse;
}
#endif

#ifdef PIXEL_STAGE
varying vec4 colour;

void main()
{
    gl_FragColor = colour;
}
#endif
