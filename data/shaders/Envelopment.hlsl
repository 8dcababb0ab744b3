// Envelopment: a translucent shell glowing in its emissive colour everywhere, lit like any lit material
// (ambient, and up to two of the frame's lights for diffuse and specular), its cloud pattern modulating
// colour and alpha; the rim seen edge-on glows brighter and more opaque.
#ifdef VERTEX_STAGE
uniform vec3 CamPosition;
uniform mat4 WorldViewProj;
uniform mat4 World;
varying vec3 worldPosition;
varying vec3 worldNormal;
varying vec3 toCamera;
varying vec2 uv;

void main()
{
    gl_Position = WorldViewProj * gl_Vertex;
    vec4 position = World * gl_Vertex;
    worldPosition = position.xyz;
    worldNormal = (World * vec4(gl_Normal, 0.0)).xyz;
    toCamera = CamPosition - position.xyz;
    uv = gl_MultiTexCoord0.xy;
}
#endif

#ifdef PIXEL_STAGE
uniform vec4 MaterialAmbient;
uniform vec4 MaterialDiffuse;
uniform vec4 MaterialEmissive;
uniform float SpecularExponent;
uniform vec3 LightPositions[2];
uniform vec3 LightColors[2];
uniform vec3 SpecularColors[2];
uniform float LightAtts[2];
uniform sampler2D ShellMap;
varying vec3 worldPosition;
varying vec3 worldNormal;
varying vec3 toCamera;
varying vec2 uv;

void main()
{
    vec3 normal = normalize(worldNormal);
    vec3 view = normalize(toCamera);
    vec3 diffuse = vec3(0.0);
    vec3 specular = vec3(0.0);
    for (int i = 0; i < 2; ++i)
    {
        vec3 toLight = LightPositions[i] - worldPosition;
        float fade = 1.0 / (1.0 + LightAtts[i] * length(toLight));
        vec3 direction = normalize(toLight);
        diffuse += LightColors[i] * max(dot(normal, direction), 0.0) * fade;
        vec3 halfway = normalize(direction + view);
        specular += SpecularColors[i] * pow(max(dot(normal, halfway), 0.0), max(SpecularExponent, 1.0)) * fade;
    }
    float rim = pow(1.0 - abs(dot(normal, view)), 2.0);
    vec4 shell = texture2D(ShellMap, uv);
    vec3 lit = MaterialEmissive.rgb + MaterialAmbient.rgb + MaterialDiffuse.rgb * diffuse + specular;
    gl_FragColor = vec4(lit * shell.rgb + MaterialEmissive.rgb * rim, MaterialDiffuse.a * mix(shell.a, 1.0, rim));
}
#endif
