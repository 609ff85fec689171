#include "parsing/line_parser.h"
