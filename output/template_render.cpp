#include "output/template_render.h"
