// start_process: the process entry.
#include "host/updater/start_proof.h"
#include "lib/run.h"

int main(int argc, char** argv) {
    // An update proving this file as the next version: getting here is the
    // proof, so nothing else of the program runs.
    if (auto proved = host::updater::answer_start_proof(argc, argv)) return *proved;
    return app::start_application(argc, argv);
}
