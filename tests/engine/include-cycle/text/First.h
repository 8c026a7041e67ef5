#pragma once

#include "engine/sqlite/text/Second.h"
