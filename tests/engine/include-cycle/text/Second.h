#pragma once

#include "engine/sqlite/sql/Third.h"
