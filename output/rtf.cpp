#include "output/rtf.h"
