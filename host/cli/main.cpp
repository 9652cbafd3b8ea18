#include "CliProgram.h"

int main(int argc, char* argv[]) {
    return brevix::cli::RunCli(argc, argv);
}
