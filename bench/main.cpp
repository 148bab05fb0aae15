/*
 * Forwards the arguments to CBenchRatios::RunAll and returns its exit code.
 */
#include "CBenchRatios.h"

int main(int argc, char** argv) { return CBenchRatios::RunAll(argc, argv); }
