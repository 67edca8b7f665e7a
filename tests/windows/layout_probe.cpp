// Prints the emulation's layout line (LayoutLine.h) for the comparison with the one walk_check.exe prints under wine.
#include "LayoutLine.h"

int main()
{
    printLayoutLine();
    return 0;
}
