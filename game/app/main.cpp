/*
 * Hands the command line to RunVelrun, whose result becomes the exit status.
 */
#include "game/app/velrun_app.h"

int main(int argc, char** argv) { return Velrun::RunVelrun(argc, argv); }
