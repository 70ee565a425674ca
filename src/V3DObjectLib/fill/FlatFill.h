#pragma once

#include <vector>

class HoleLoop;
class StlObject;
class StlShell;
class StlTriangle;

// The flat fill of one loop in its owner's mesh: its nodes judged again, then ear steps on
// a queue of the loop and the loops split off it, each emptied loop destroyed (the loop is
// consumed). The result lists may be null: new triangles, shells made for free triangles,
// shells merged away (without that list they are destroyed).
void flatFill(HoleLoop *loop, std::vector<StlTriangle *> *triangles, std::vector<StlShell *> *newShells,
              std::vector<StlShell *> *removedShells);

// A loop of three nodes becomes one triangle in node order; a loop of three nodes or fewer
// is destroyed (true). Larger loops are left alone (false). The lists as for flatFill.
bool closeSmallLoop(StlObject &object, HoleLoop *loop, std::vector<StlTriangle *> *triangles,
                    std::vector<StlShell *> *newShells, std::vector<StlShell *> *removedShells);
