/* The public header compiles as strict C99 without a warning, and its declarations link from C. */
#include <zelvc/zelvc.h>

const char* ZelvcProcessorCodeFromC(void);

const char* ZelvcProcessorCodeFromC(void) { return zelvcGetLibVersion()->processorCode; }
