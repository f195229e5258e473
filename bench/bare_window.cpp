// The least a program can do to show a picture with the backend's GL: open an SDL window with a
// context of its kind (desktop GL, or OpenGL ES 3.0 for GLES3), clear it, draw one flat white
// triangle, present it once, and quit. Start-up and peak memory of the game are measured
// against this.
//
// Why the triangle: a picture with anything on it takes a draw, and a software driver (Mesa's
// llvmpipe, where the benchmarks run) compiles its drawing code at the first draw, not when the
// context opens: some 16 MB of memory on desktop GL and 20 MB with OpenGL ES 3.0, whose least
// draw also compiles a shader pair; a window that is only cleared never pays it. One triangle
// in one colour, from no vertex buffer (GL 1's immediate mode; on ES 3.0 the corners made from
// the vertex's index), is as little as a draw can be. With `clear` as its argument the program
// only clears, as it did before, for the figure without the first draw.
#include <SDL.h>
#ifdef QE_GRAPHICS_GLES3
#include <GLES3/gl3.h>
#else
#include <SDL_opengl.h>
#endif

#include <cstdio>
#include <cstring>

namespace {

#ifdef QE_GRAPHICS_GLES3
GLuint shader(GLenum kind, const char* source) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  return s;
}

bool drawTriangle() {
  GLuint program = glCreateProgram();
  GLuint vs = shader(GL_VERTEX_SHADER,
                     "#version 300 es\n"
                     "void main() {\n"
                     "  gl_Position = vec4(float(gl_VertexID & 1) - 0.5,\n"
                     "                     float(gl_VertexID >> 1) - 0.5, 0.0, 1.0);\n"
                     "}\n");
  GLuint fs = shader(GL_FRAGMENT_SHADER,
                     "#version 300 es\n"
                     "precision mediump float;\n"
                     "out vec4 color;\n"
                     "void main() { color = vec4(1.0); }\n");
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) return false;
  glUseProgram(program);
  GLuint vertexArray = 0;  // ES 3.0 draws from a vertex array object, even one with nothing in it
  glGenVertexArrays(1, &vertexArray);
  glBindVertexArray(vertexArray);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  return true;
}
#else
bool drawTriangle() {
  glColor3f(1.0f, 1.0f, 1.0f);
  glBegin(GL_TRIANGLES);
  glVertex2f(-0.5f, -0.5f);
  glVertex2f(0.5f, -0.5f);
  glVertex2f(-0.5f, 0.5f);
  glEnd();
  return true;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  bool draw = !(argc > 1 && std::strcmp(argv[1], "clear") == 0);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
#ifdef QE_GRAPHICS_GLES3
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                   1024, 768, SDL_WINDOW_OPENGL);
  SDL_GLContext c = w ? SDL_GL_CreateContext(w) : nullptr;
  if (!c) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (draw && !drawTriangle()) {
    std::fprintf(stderr, "bare_window: the triangle's shaders do not link\n");
    SDL_GL_DeleteContext(c);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 1;
  }
  SDL_GL_SwapWindow(w);
  SDL_GL_DeleteContext(c);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
