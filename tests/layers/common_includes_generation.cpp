// Must not compile: common/ lies below generation/, so it cannot see its headers.
#include "generation/PasswordOptions.h"
