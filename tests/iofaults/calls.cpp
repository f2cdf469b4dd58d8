// The C library's file calls, as the I/O-fault loop fails them: defined here
// once for the whole test program.
#define IOFAULTS_CALLS
#include "support/iofaults.h"
