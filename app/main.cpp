#include "app/desktop.h"

int main(int argc, char** argv) { return tolvane::RunDesktop(argc, argv); }
