#include "shell/assets.h"

const SndEntry sndTable[] = {{nullptr, 0, 0, nullptr}};
const ImgEntry imgTable[] = {{nullptr, 0, nullptr}};
