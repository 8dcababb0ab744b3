// Ship hull, lit by up to 2 of the frame's lights.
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
uniform vec3 LightPositions[2];
uniform vec3 LightColors[2];
uniform vec3 SpecularColors[2];
uniform float LightAtts[2];
uniform float SpecularExponent;
uniform float DoSphereMapping;
layout(binding = 0) uniform sampler2D DiffuseMap;
layout(binding = 2) uniform sampler2D SphereMap;
varying vec3 worldPosition;
varying vec3 worldNormal;
varying vec3 toCamera;
varying vec2 uv;

void main()
{
    vec3 normal = normalize(worldNormal);
    vec3 view = normalize(toCamera);
    vec4 base = texture2D(DiffuseMap, uv) * DiffuseTint;
    float shine = 0.25;
    vec3 diffuse = AmbientColor;
    vec3 highlight = vec3(0.0);
    for (int i = 0; i < 2; ++i)
    {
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
