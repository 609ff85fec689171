#include "output/name_format.h"
