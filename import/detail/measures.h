// The measure readers of the body import are the shared ones of util/.
#pragma once

#include "util/measures.h"
