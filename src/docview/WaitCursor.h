// The documents' wait cursor is the text engine's: one class for both halves.
#pragma once

#include "richedit/view/WaitCursor.h"
