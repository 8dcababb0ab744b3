// The rim of a planet alone: a glow at the edge seen from the camera.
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
uniform vec3 RimColor;
uniform float Visibility;
varying vec3 worldPosition;
varying vec3 worldNormal;
varying vec3 toCamera;
varying vec2 uv;

void main()
{
    float rim = pow(1.0 - max(dot(normalize(worldNormal), normalize(toCamera)), 0.0), 3.0);
    gl_FragColor = vec4(RimColor * rim, rim * Visibility);
}
#endif
