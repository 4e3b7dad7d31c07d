#include "constants.h"

QPalette stylePalette;

const CFixedString25 tableClassName("QTableWidget");
