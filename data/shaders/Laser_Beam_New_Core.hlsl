// Beam core whose pulses run along the beam at the same speed whatever its length.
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
uniform float LaserLength;
uniform sampler2D CoreMap;
varying vec2 uv;
varying vec4 colour;

void main()
{
    float along = uv.x * LaserLength * 0.01;
    float pulse = 0.8 + 0.2 * sin(along * 6.2831853 - GlobalTime * 8.0);
    vec4 core = texture2D(CoreMap, uv) * colour;
    gl_FragColor = vec4(core.rgb * pulse, core.a);
}
#endif
