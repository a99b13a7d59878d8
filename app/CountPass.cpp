#include "app/CountPass.h"
