/*
 * Holds the GLSL sources of the passes and turns a vertex and fragment pair into a linked program.
 * Lighting is computed in linear colour; conversion to sRGB is written out only in the composite
 * shader and, behind a flag, in the batch shader. WithDefine derives a variant from an existing
 * source, and BuildProgram compiles both stages through Compile, links them and returns 0 after
 * logging a failure. Attribute locations and uniform names inside the strings are a contract with
 * Gles3Resources.cpp: it looks uniforms up by name, and a name that no longer matches yields -1,
 * whose updates GL ignores without an error.
 */
#include "engine/render/gles3/Gles3Shaders.h"

#include <GLES3/gl3.h>

#include <vector>

#include "engine/core/Log.h"

namespace engine::gles3 {

// Vertex layout shared by every mesh: 0 position, 1 normal, 2 uv, 3 colour.
const char* const cLitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform vec4 uUvTransform;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorldPos = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv * uUvTransform.xy + uUvTransform.zw;
  vColor = aColor;
  gl_Position = uViewProjection * world;
}
)";

// Blinn-Phong with an energy-normalised lobe ((n + 8) / 8), a hemisphere
// ambient from the sky colours, one shadowed sun, up to 8 point/spot lights
// and distance fog.
const char* const cLitFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uMainTex;
uniform sampler2D uEmissionMap;
uniform sampler2DShadow uShadowMap;
#ifdef SPLAT
uniform sampler2D uSplatControl;
uniform sampler2D uSplatLayer0;
uniform sampler2D uSplatLayer1;
uniform sampler2D uSplatLayer2;
uniform sampler2D uSplatLayer3;
uniform vec2 uSplatScale[4];
#endif
uniform vec4 uBaseColor;
uniform vec3 uEmission;
uniform vec4 uSurface;          // metallic, smoothness, unlit, receive shadows
uniform vec3 uCameraPos;
uniform vec3 uSunDir;           // direction the light travels
uniform vec3 uSunColor;         // colour x intensity; zero without a sun
uniform mat4 uShadowMatrix;
uniform vec4 uShadowParams;     // on, strength, texel size, depth bias
uniform vec3 uSkyZenith;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;
uniform float uAmbient;
uniform int uLightCount;
uniform vec4 uLightPosRange[8]; // position, range
uniform vec4 uLightColor[8];    // colour x intensity, is-spot
uniform vec4 uLightSpot[8];     // spot direction, unused
uniform vec4 uLightCone[8];     // cos outer, cos inner
uniform vec4 uFogColor;
uniform vec4 uFogParams;        // mode, density, start, end
out vec4 oColor;

vec3 Hemisphere(vec3 n) {
  return n.y >= 0.0 ? mix(uSkyHorizon, uSkyZenith, n.y) : mix(uSkyHorizon, uSkyGround, -n.y);
}

float SunShadow(vec3 n) {
  if (uShadowParams.x < 0.5 || uSurface.w < 0.5) return 1.0;
  // Normal offset of about two texels keeps lit slopes free of acne.
  vec4 lp = uShadowMatrix * vec4(vWorldPos + n * uShadowParams.z * 2.0, 1.0);
  vec3 p = lp.xyz / lp.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float texel = 1.0 / float(textureSize(uShadowMap, 0).x);
  float z = p.z - uShadowParams.w;
  float sum = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x)
      sum += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * texel, z));
  return mix(1.0, sum / 9.0, uShadowParams.y);
}

void main() {
#ifdef SPLAT
  // Painted layers: weights from the control map, normalised so partly painted cells keep their brightness.
  vec4 w = texture(uSplatControl, vUv);
  w /= max(w.r + w.g + w.b + w.a, 1e-3);
  vec3 layers = texture(uSplatLayer0, vUv * uSplatScale[0]).rgb * w.r +
                texture(uSplatLayer1, vUv * uSplatScale[1]).rgb * w.g +
                texture(uSplatLayer2, vUv * uSplatScale[2]).rgb * w.b +
                texture(uSplatLayer3, vUv * uSplatScale[3]).rgb * w.a;
  vec4 albedo = vec4(layers, 1.0) * uBaseColor * vColor;
#else
  vec4 albedo = texture(uMainTex, vUv) * uBaseColor * vColor;
#endif
  vec3 emission = uEmission * texture(uEmissionMap, vUv).rgb;
  vec3 color;
  if (uSurface.z > 0.5) {
    color = albedo.rgb + emission;
  } else {
    vec3 n = normalize(vNormal) * (gl_FrontFacing ? 1.0 : -1.0);
    vec3 v = normalize(uCameraPos - vWorldPos);
    float metallic = clamp(uSurface.x, 0.0, 1.0);
    float shininess = exp2(1.0 + 10.0 * clamp(uSurface.y, 0.0, 1.0));
    float lobe = (shininess + 8.0) / 8.0;
    vec3 diffuse = albedo.rgb * (1.0 - metallic);
    vec3 specular = mix(vec3(0.04), albedo.rgb, metallic);

    color = Hemisphere(n) * uAmbient * (diffuse + specular * 0.25);

    vec3 l = -uSunDir;
    float ndl = max(dot(n, l), 0.0);
    if (ndl > 0.0) {
      vec3 h = normalize(l + v);
      float s = pow(max(dot(n, h), 0.0), shininess) * lobe;
      color += (diffuse + specular * s) * uSunColor * ndl * SunShadow(n);
    }
    for (int i = 0; i < 8; ++i) {
      if (i >= uLightCount) break;
      vec3 toLight = uLightPosRange[i].xyz - vWorldPos;
      float d = length(toLight);
      float range = uLightPosRange[i].w;
      if (d >= range) continue;
      vec3 ld = toLight / max(d, 1e-4);
      // Inverse-square-like falloff 1 / (1 + 25 x^2), windowed to reach 0 at the range (x = d / range).
      float x = d / range;
      float window = clamp(1.0 - x * x * x * x, 0.0, 1.0);
      float att = window * window / (1.0 + 25.0 * x * x);
      if (uLightColor[i].w > 0.5) {
        float c = dot(-ld, uLightSpot[i].xyz);
        att *= smoothstep(uLightCone[i].x, uLightCone[i].y, c);
      }
      float ndl2 = max(dot(n, ld), 0.0);
      vec3 h = normalize(ld + v);
      float s = pow(max(dot(n, h), 0.0), shininess) * lobe;
      color += (diffuse + specular * s) * uLightColor[i].rgb * ndl2 * att;
    }
    color += emission;
  }
  if (uFogParams.x > 0.5) {
    float dist = length(uCameraPos - vWorldPos);
    float f;
    if (uFogParams.x < 1.5) f = clamp((uFogParams.w - dist) / max(uFogParams.w - uFogParams.z, 1e-3), 0.0, 1.0);
    else if (uFogParams.x < 2.5) f = exp(-uFogParams.y * dist);
    else f = exp(-(uFogParams.y * dist) * (uFogParams.y * dist));
    color = mix(uFogColor.rgb, color, f);
  }
  oColor = vec4(color, albedo.a);
}
)";

// Reads attribute 0 only, so the mesh VAOs of the lit pass fit here too. uLightMvp has to equal
// the lit shader's uShadowMatrix times the model matrix, or the stored depths would not line up
// with the ones SunShadow compares.
const char* const cShadowVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
uniform mat4 uLightMvp;
void main() { gl_Position = uLightMvp * vec4(aPosition, 1.0); }
)";

// Depth is written by the fixed part of the pipeline, so there is nothing to output. The empty
// stage is still needed, because OpenGL ES 3.0 does not link a program without a fragment shader.
const char* const cShadowFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// One triangle covering the viewport; vNdc is the clip-space position.
const char* const cFullscreenVertex = R"(#version 300 es
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Each pixel is unprojected at the far plane and taken relative to the camera to get a view ray,
// so uInverseViewProjection and uCameraPos must belong to the same camera. Above the horizon, sqrt
// speeds up the blend: d.y = 0.25 is already halfway to the zenith colour. Below it, the factor 6
// reaches the ground colour at d.y = -1/6. The glow needs a unit-length uSunDir and drops to about
// 0.6 of its peak at a cosine of 0.999.
const char* const cSkyFragment = R"(#version 300 es
precision highp float;
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPos;
uniform vec3 uSkyZenith;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
out vec4 oColor;
void main() {
  vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
  vec3 d = normalize(far.xyz / far.w - uCameraPos);
  vec3 c;
  if (d.y >= 0.0) c = mix(uSkyHorizon, uSkyZenith, sqrt(d.y));
  else c = mix(uSkyHorizon, uSkyGround, clamp(-d.y * 6.0, 0.0, 1.0));
  // A soft sun glow: cos^512 of the angle to the sun.
  float s = max(dot(d, -uSunDir), 0.0);
  c += uSunColor * 0.25 * pow(s, 512.0);
  oColor = vec4(c, 1.0);
}
)";

// Exact sRGB encoding (IEC 61966-2-1), shared by the passes writing the 8-bit output.
#define ROVAN_SRGB_ENCODE                                                   \
  "vec3 EncodeSrgb(vec3 c) {\n"                                             \
  "  c = clamp(c, 0.0, 1.0);\n"                                             \
  "  vec3 lo = c * 12.92;\n"                                                \
  "  vec3 hi = 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055;\n"                  \
  "  return mix(hi, lo, vec3(lessThanEqual(c, vec3(0.0031308))));\n"        \
  "}\n"

// Maps vNdc from -1..1 to texture coordinates 0..1 and encodes for an output that does no
// conversion of its own. Linear 0.5 uses the power curve and becomes about 0.735; 0.002 is under
// the threshold and becomes 0.02584 through the factor 12.92. Values above 1 are clamped. Ordinary
// literals are used because a macro is not expanded inside a raw string.
const char* const cCompositeFragment = "#version 300 es\n"
                                       "precision highp float;\n"
                                       "in vec2 vNdc;\n"
                                       "uniform sampler2D uScene;\n"
                                       "out vec4 oColor;\n" ROVAN_SRGB_ENCODE
                                       "void main() {\n"
                                       "  vec3 c = texture(uScene, vNdc * 0.5 + 0.5).rgb;\n"
                                       "  oColor = vec4(EncodeSrgb(c), 1.0);\n"
                                       "}\n";

// There is no model matrix, so positions must already be in the space that uViewProjection takes.
// The locations match the pointers set on batchVao.
const char* const cBatchVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// uEncodeSrgb has to be 0 for an sRGB target, which encodes on write, and non-zero for the plain
// 8-bit output; encoding twice would make colours too bright. Alpha is not encoded, and the
// conversion runs on the tinted texel, before blending.
const char* const cBatchFragment = "#version 300 es\n"
                                   "precision mediump float;\n"
                                   "in vec2 vUv;\n"
                                   "in vec4 vColor;\n"
                                   "uniform sampler2D uTexture;\n"
                                   "uniform int uEncodeSrgb;\n"
                                   "out vec4 oColor;\n" ROVAN_SRGB_ENCODE
                                   "void main() {\n"
                                   "  vec4 c = texture(uTexture, vUv) * vColor;\n"
                                   "  if (uEncodeSrgb != 0) c.rgb = EncodeSrgb(c.rgb);\n"
                                   "  oColor = c;\n"
                                   "}\n";

const char* const cLineVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Unlike the batch shader this has no encoding switch: the colour goes to the target as given, and
// any sRGB conversion depends on the target's format.
const char* const cLineFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)";

// The caller must keep the returned string alive while its c_str() is in use. The added line
// shifts line numbers in this variant's compile errors up by one.
std::string WithDefine(const char* source, const char* define) {
  // "#version" must stay the first line; the define goes right after it.
  std::string s(source);
  const size_t eol = s.find('\n');
  // Inserting at eol + 1 keeps the newline on the version line. With SPLAT, "#version 300 es" is
  // followed by "#define SPLAT" and then by the old second line.
  s.insert(eol == std::string::npos ? s.size() : eol + 1, std::string("#define ") + define + "\n");
  return s;
}

namespace {

GLuint Compile(const std::string& name, GLenum type, const char* source) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminating zero and is 0 when there is no log. The minimum
    // of one zeroed byte keeps log.data() a valid empty string in that case.
    std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    Log::Error("Shader {0} ({1}): {2}", name, type == GL_VERTEX_SHADER ? "vertex" : "fragment", log.data());
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

// The caller owns the program and frees it with glDeleteProgram, as the backend's destructor does.
// Both stages are compiled before the check, so one run logs the errors of both. Attributes need
// no binding before the link, as the sources fix their locations.
unsigned int BuildProgram(const std::string& name, const char* vertexSource, const char* fragmentSource) {
  const GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource);
  const GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Attached shaders are only marked for deletion here and go away with the program, so this can
  // run before the link result is known and covers the failure path as well.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  // Two stages that compile can still fail to link, for example when a fragment input has no
  // matching vertex output.
  if (!ok) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1), '\0');
    glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    Log::Error("Shader {0}: link failed: {1}", name, log.data());
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

}  // namespace engine::gles3
