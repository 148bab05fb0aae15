#include "CDataPair.h"
