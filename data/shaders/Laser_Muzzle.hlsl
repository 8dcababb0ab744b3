// Muzzle flash: the flash texture turning slowly about its centre.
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
uniform sampler2D FlashMap;
varying vec2 uv;
varying vec4 colour;

void main()
{
    float angle = GlobalTime * 2.0;
    vec2 centred = uv - 0.5;
    vec2 turned = vec2(centred.x * cos(angle) - centred.y * sin(angle), centred.x * sin(angle) + centred.y * cos(angle));
    gl_FragColor = texture2D(FlashMap, turned + 0.5) * colour;
}
#endif
