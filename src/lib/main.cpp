// start_process: the process entry.
#include "lib/run.h"

int main(int argc, char** argv) { return app::start_application(argc, argv); }
