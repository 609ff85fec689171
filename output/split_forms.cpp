#include "output/split_forms.h"
