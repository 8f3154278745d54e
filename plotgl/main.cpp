// plotgl: draws a cell of a drawing on an HP-GL pen plotter or into a .PGL file.
#include "platform/command_tail.h"
#include "plotgl/driver.h"

int main(int argc, char** argv) { return plotgl::RunPlotgl(platform::CommandTail(argc, argv)); }
