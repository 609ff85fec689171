#include "parsing/name_normalizer.h"
