// strmin: converts a Calma stream file into PXF text cells, one a structure.
#include "strmin/driver.h"

int main() { return strmin::RunStrmin(); }
