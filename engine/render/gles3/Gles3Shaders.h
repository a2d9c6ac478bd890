#pragma once
/*
 * GLSL ES 3.00 sources of the GLES backend and the helper that builds them.
 *
 * Used by Gles3Backend only. Every shader works in linear light; the scene
 * target is sRGB8 (the GPU encodes on write and decodes on read), and the
 * passes that write the 8-bit output (the scene copy and the UI) encode to
 * sRGB themselves.
 */
#include <string>

namespace engine::gles3 {

extern const char* const cLitVertex;
extern const char* const cLitFragment;
extern const char* const cShadowVertex;
extern const char* const cShadowFragment;
extern const char* const cFullscreenVertex;
extern const char* const cSkyFragment;
extern const char* const cCompositeFragment;
extern const char* const cBatchVertex;
extern const char* const cBatchFragment;
extern const char* const cLineVertex;
extern const char* const cLineFragment;

/// The source with "#define NAME" inserted after its #version line (shader variants: "SPLAT").
std::string WithDefine(const char* source, const char* define);

/// Compiles and links; 0 on failure after logging the program's name and the driver's message.
unsigned int BuildProgram(const std::string& name, const char* vertexSource, const char* fragmentSource);

}  // namespace engine::gles3
