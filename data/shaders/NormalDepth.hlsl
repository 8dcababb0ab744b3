// Normals (view space, 0 to 1) in colour and depth in alpha, for the ambient occlusion.
#extension GL_ARB_shading_language_420pack : require
#ifdef VERTEX_STAGE
uniform mat4 Projection;
uniform mat4 View;
uniform mat4 World;

varying vec3 normal;
varying float depth;
varying vec2 texCoord;

void main()
{
    vec4 viewPosition = View * World * gl_Vertex;
    gl_Position = Projection * viewPosition;
    normal = normalize((View * World * vec4(gl_Normal, 0.0)).xyz);
    depth = clamp(-viewPosition.z / 5000.0, 0.0, 1.0);
    texCoord = gl_MultiTexCoord0.xy;
}
#endif

#ifdef PIXEL_STAGE

varying vec3 normal;
varying float depth;
varying vec2 texCoord;

void main()
{
    vec3 n = normalize(normal);
    gl_FragColor = vec4(n * 0.5 + 0.5, max(depth, 0.0001));
}
#endif
