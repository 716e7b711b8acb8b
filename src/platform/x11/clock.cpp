#include "platform/x11/clock.h"
