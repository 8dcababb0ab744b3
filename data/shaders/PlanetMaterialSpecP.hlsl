// Planet surface lit by up to eight of the frame's lights, with its rim and specular highlights.
#extension GL_ARB_shading_language_420pack : require
#ifdef VERTEX_STAGE
uniform mat4 mWorld;
uniform mat4 mWorldViewProj;
uniform mat4 mWorldInverseTranspose;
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
    uv = gl_MultiTexCoord0.xy;
}
#endif

#ifdef PIXEL_STAGE
uniform vec3 AmbientColor;
uniform vec3 LightPositions[8];
uniform vec3 LightColors[8];
uniform vec4 RimColor;
uniform vec3 SpecularColors[8];
uniform float LightAtts[8];
uniform float LCount;
uniform float Visibility;
uniform float UseNormalMap;
layout(binding = 0) uniform sampler2D SurfaceMap;
layout(binding = 1) uniform sampler2D NormalMap;
varying vec3 worldPosition;
varying vec3 worldNormal;
varying vec3 toCamera;
varying vec2 uv;

void main()
{
    vec3 bump = texture2D(NormalMap, uv).xyz * 2.0 - 1.0;
    vec3 normal = normalize(worldNormal);
    normal = normalize(mix(normal, normalize(normal + vec3(bump.xy, 0.0)), UseNormalMap));
    vec3 view = normalize(toCamera);
    vec4 surface = texture2D(SurfaceMap, uv);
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
        highlight += SpecularColors[i] * pow(max(dot(normal, halfway), 0.0), 24.0) * fade * (1.0 - surface.a);
    }
    float rim = pow(1.0 - max(dot(normalize(worldNormal), view), 0.0), 3.0);
    vec3 colour = surface.rgb * diffuse + highlight + RimColor.rgb * RimColor.a * rim;
    gl_FragColor = vec4(colour, Visibility);
}
#endif
