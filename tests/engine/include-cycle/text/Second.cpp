#include "engine/sqlite/text/First.h"
