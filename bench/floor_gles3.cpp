// The GLES3 floor (floor_gles3.h).
#include "floor_gles3.h"

#include <GLES3/gl3.h>

namespace bench {
namespace {

// Draws line segments in one flat colour from objects it owns: a shader program, a vertex array
// and a buffer. The calls go start, upload, draw for each frame, then stop, all with the same
// context current. Uniform values and vertex layout persist in those objects, so draw has only to
// bind them.
const char* const kVertexShader =
    "#version 300 es\n"
    "uniform mat4 viewProj;\n"
    "layout(location = 0) in vec3 position;\n"
    "void main() { gl_Position = viewProj * vec4(position, 1.0); }\n";
const char* const kFragmentShader =
    "#version 300 es\n"
    "precision mediump float;\n"
    "uniform vec4 color;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = color; }\n";

// Returns 0 when the source does not compile, with the shader already deleted; otherwise the
// caller must delete it.
GLuint compile(GLenum kind, const char* source) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

bool FloorGles3::start(const char** error) {
  GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
  GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
  // One shader may have compiled though the other failed, so each is checked before it is deleted.
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    *error = "the floor's shaders do not compile";
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  // Attached shaders are only marked for deletion here and go when the program does.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    stop();
    *error = "the floor's shaders do not link";
    return false;
  }
  viewProjAt_ = glGetUniformLocation(program_, "viewProj");
  colorAt_ = glGetUniformLocation(program_, "color");
  glGenVertexArrays(1, &vertexArray_);
  glGenBuffers(1, &buffer_);
  return true;
}

void FloorGles3::upload(const float* points, size_t lines, const float viewProj[16]) {
  GLint oldProgram = 0, oldArray = 0, oldBuffer = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &oldProgram);
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &oldArray);
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &oldBuffer);
  // glUniform calls write to the program in use, so this must come before them.
  glUseProgram(program_);
  glUniformMatrix4fv(viewProjAt_, 1, GL_FALSE, viewProj);
  glUniform4f(colorAt_, 0.8f, 0.8f, 0.8f, 1.0f);  // the grey of the GL1 floor
  glBindVertexArray(vertexArray_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  // Six floats a line: 300 lines take 7200 bytes.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lines * 6 * sizeof(float)), points,
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  // Records the buffer bound now in the vertex array, which is why draw never binds it. Stride 0
  // means tightly packed points.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  glBindVertexArray(static_cast<GLuint>(oldArray));
  // The array buffer binding is not vertex array state, so it is restored separately.
  glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(oldBuffer));
  glUseProgram(static_cast<GLuint>(oldProgram));
  vertices_ = static_cast<GLsizei>(2 * lines);
}

void FloorGles3::draw() const {
  // The engine keeps its own record of what is bound: the floor puts back what it changes.
  GLint oldProgram = 0, oldArray = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &oldProgram);
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &oldArray);
  glUseProgram(program_);
  glBindVertexArray(vertexArray_);
  glDrawArrays(GL_LINES, 0, vertices_);
  glBindVertexArray(static_cast<GLuint>(oldArray));
  glUseProgram(static_cast<GLuint>(oldProgram));
}

void FloorGles3::stop() {
  if (buffer_) glDeleteBuffers(1, &buffer_);
  if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
  if (program_) glDeleteProgram(program_);
  // Zeroed names make a second stop delete nothing.
  buffer_ = vertexArray_ = program_ = 0;
  vertices_ = 0;
}

}  // namespace bench
