// Ship hull with a specular map, lit by up to 8 of the frame's lights, with its normal map when it has one.
#extension GL_ARB_shading_language_420pack : require
#ifdef VERTEX_STAGE
uniform mat4 mWorld;
uniform mat4 mWorldViewProj;
uniform mat4 mWorldInverseTranspose;
uniform vec2 TextureOffset;
uniform vec3 CamPosition;
varying vec3 worldPosition;
varying vec3 worldNormal;
varying vec3 toCamera;
varying vec2 uv;

void main()
{
    gl_Position = mWorldViewProj * gl_Vertex;
    vec4 position = mWorld * gl_Vertex;
    worldPosition = position.xyz;
    worldNormal = (mWorldInverseTranspose * vec4(gl_Normal, 0.0)).xyz;
    toCamera = CamPosition - position.xyz;
    uv = gl_MultiTexCoord0.xy + TextureOffset;
}
#endif

#ifdef PIXEL_STAGE
uniform vec3 AmbientColor;
uniform vec4 DiffuseTint;
uniform vec3 LightPositions[8];
uniform vec3 LightColors[8];
uniform vec3 SpecularColors[8];
uniform float LightAtts[8];
uniform float SpecularExponent;
uniform float DoSphereMapping;
uniform float UseNormalMap;
uniform float LCount;
layout(binding = 0) uniform sampler2D DiffuseMap;
layout(binding = 1) uniform sampler2D NormalMap;
layout(binding = 2) uniform sampler2D SphereMap;
layout(binding = 3) uniform sampler2D SpecularMap;
varying vec3 worldPosition;
varying vec3 worldNormal;
varying vec3 toCamera;
varying vec2 uv;

void main()
{
    vec3 normal = normalize(worldNormal);
    // The normal map leans the normal; without one the surface normal stays.
    vec3 bump = texture2D(NormalMap, uv).xyz * 2.0 - 1.0;
    normal = normalize(mix(normal, normalize(normal + vec3(bump.xy, 0.0)), UseNormalMap));
    vec3 view = normalize(toCamera);
    vec4 base = texture2D(DiffuseMap, uv) * DiffuseTint;
    float shine = texture2D(SpecularMap, uv).r;
    vec3 diffuse = AmbientColor;
    vec3 highlight = vec3(0.0);
    for (int i = 0; i < 8; ++i)
    {
        if (float(i) >= LCount)
            break;
        vec3 toLight = LightPositions[i] - worldPosition;
        float fade = 1.0 / (1.0 + LightAtts[i] * length(toLight));
        vec3 direction = normalize(toLight);
        diffuse += LightColors[i] * max(dot(normal, direction), 0.0) * fade;
        vec3 halfway = normalize(direction + view);
        highlight += SpecularColors[i] * pow(max(dot(normal, halfway), 0.0), max(SpecularExponent, 1.0)) * fade;
    }
    vec3 reflected = reflect(-view, normal);
    vec2 sphere = reflected.xy * 0.5 + 0.5;
    vec3 environment = texture2D(SphereMap, sphere).rgb * DoSphereMapping * 0.35;
    vec3 colour = base.rgb * diffuse + highlight * shine + environment;
    gl_FragColor = vec4(colour, base.a);
}
#endif
